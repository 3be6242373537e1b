#!/usr/bin/env python3
"""Writes the guide's sections "SearchEngine" and "TvColumn" into data/define.ini
(or the file named as the argument); the other sections stay as they are.
"""
from define_ini import update_sections

# Positional records: caption, address prefix, address suffix, start-page image, shortcut.
# The title is appended to the prefix percent-encoded as Shift-JIS, hence the
# engines' Shift-JIS input parameters.
SEARCH_ENGINES = [
    ["Google で検索(&G)", "https://www.google.co.jp/search?ie=Shift_JIS&oe=UTF-8&hl=ja&q=", "",
     "search_google.gif", "Ctrl+G"],
    ["Google 画像検索(&I)", "https://www.google.co.jp/search?tbm=isch&ie=Shift_JIS&hl=ja&q=", "",
     "search_google.gif", "Ctrl+I"],
    ["Yahoo! JAPAN で検索(&Y)", "https://search.yahoo.co.jp/search?ei=SJIS&p=", "",
     "search_yahoo.gif", "Ctrl+Y"],
    ["goo で検索(&O)", "https://search.goo.ne.jp/web.jsp?IE=Shift_JIS&MT=", "",
     "search_goo.gif", "Ctrl+O"],
]

# Positional records: comment, caption, mode, width. Every column kind 0..10 is
# offered once; this is also the catalogue the display-items dialog picks from.
TV_COLUMNS = [
    ["予約済みの番組に録画機のマークを表示します", "予約", 0, 36],
    ["延長の可能性がある番組に「延」を表示します", "延", 1, 24],
    ["放送日と曜日", "日付", 2, 64],
    ["放送開始時刻", "開始", 3, 44],
    ["放送時間の長さ（分）", "長さ", 4, 52],
    ["放送局名", "放送局", 5, 100],
    ["新番組・最終回・再放送などの属性", "属性", 6, 64],
    ["番組名", "番組名", 7, 300],
    ["第何話か", "話数", 8, 36],
    ["全何話か", "全話数", 9, 44],
    ["番組表のジャンル", "ジャンル", 10, 100],
]


def encode_field(text):
    return text.replace("&", "&a").replace(",", "&c").replace("\r\n", "&d")


def record_line(fields):
    return ",".join(encode_field(str(f)) for f in fields)


def main():
    update_sections({
        "SearchEngine": [record_line(e) for e in SEARCH_ENGINES],
        "TvColumn": [record_line(c) for c in TV_COLUMNS],
    })


if __name__ == "__main__":
    main()
