#!/usr/bin/env python3
"""Writes the guide's sections "SearchEngine" and "TvColumn" into data/define.ini.

define.ini is CP932 with CR LF and other sections belong to other parts of the
program, so the file is decoded, only these two sections are added or replaced,
and everything else is written back unchanged.
"""
import os
import re
import sys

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


def is_header(line):
    return len(line) > 2 and line[0] == "["


def replace_sections(lines, sections):
    """lines: the file's lines; sections: ordered {name: [body lines]}."""
    out = []
    done = set()
    skipping = False
    for line in lines:
        if is_header(line):
            name = line[1:-1]
            key = next((s for s in sections if s.lower() == name.lower()), None)
            if key is not None:
                skipping = True
                if key not in done:
                    out.append("[" + key + "]")
                    out.extend(sections[key])
                    done.add(key)
                continue
            skipping = False
        if not skipping:
            out.append(line)
    for key, body in sections.items():
        if key not in done:
            out.append("[" + key + "]")
            out.extend(body)
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "define.ini")
    lines = []
    if os.path.exists(path):
        with open(path, "rb") as f:
            text = f.read().decode("cp932")
        lines = re.split(r"\r\n|\r|\n", text)
        if lines and lines[-1] == "":
            lines.pop()
    sections = {
        "SearchEngine": [record_line(e) for e in SEARCH_ENGINES],
        "TvColumn": [record_line(c) for c in TV_COLUMNS],
    }
    out = replace_sections(lines, sections)
    data = "".join(line + "\r\n" for line in out).encode("cp932")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


if __name__ == "__main__":
    main()
