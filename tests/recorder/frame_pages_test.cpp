// The frame-page models' page parsers and entry form, on small captured-style pages.

#include "recorder/frame_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "net/page_scanning.h"
#include "records/recorder_models.h"
#include "records/reservation.h"
#include "text_support.h"

namespace {

// Builds a RecorderModel with only the four fields these tests vary; the two flags are stored as 0
// or 1, and ex5 is what listPage reads to switch to upper-case tags.
RecorderModel model(int version, int encoders = 1, bool ex5 = false, bool secondStyle = false) {
    RecorderModel m;
    m.netNaviVersion = version;
    m.encoderMax = encoders;
    m.ex5 = ex5 ? 1 : 0;
    m.netNaviSelectStyle = secondStyle ? 1 : 0;
    return m;
}

// One row of a list page as the recorder would send it; every text is written into the cell as
// given, so markup such as "<br>" in a title or channel reaches the parser.
struct Row {
    int number;
    std::string check;  // "on" / "off"
    std::string title;
    int encoder;  // 0: no encoder column
    std::string channel, date, time, medium, rate, audio;
};

// Builds one table row. The number cell carries only the last two digits, as frameListRowMarker
// expects, so row 123 reads "23". The title link's query is the row number minus one. With ex5 the
// title and channel cells use upper-case TD and A tags while the other cells stay lower case.
std::string rowHtml(const Row& r, bool ex5) {
    std::string td = ex5 ? "<TD" : "<td";
    std::string number = std::to_string(r.number);
    // For example, 125 becomes "125".substr(1), which is "25"; numbers of one or two digits are
    // kept whole.
    if (number.size() > 2) number = number.substr(number.size() - 2);
    std::string s =
        "<tr>\r\n<td valign=\"middle\" width=\"18\" class=\"text\">" + number + "</td>\r\n";
    s += "<td><img src=\"/img/parts/check_" + r.check + ".gif\"></td>\r\n";
    s += td + " class=\"text\">" + (ex5 ? "<A" : "<a") + " href=\"/program/1234/b_proginfo.htm?" +
         std::to_string(r.number - 1) + "\">" + r.title + (ex5 ? "</A></TD>" : "</a></td>") +
         "\r\n";
    // The encoder image act_R<n>.gif is written only for a nonzero encoder, so encoder 0 leaves
    // the row without that column.
    if (r.encoder)
        s += "<td><img src=\"/img/parts/act_R" + std::to_string(r.encoder) + ".gif\"></td>\r\n";
    s += td + " class=\"text\">" + r.channel + "</td>\r\n";
    // Date, time, medium, rate and audio always follow the channel cell in this order, each in a
    // lower-case td.
    for (const std::string* cell : {&r.date, &r.time, &r.medium, &r.rate, &r.audio})
        s += "<td class=\"text\">" + *cell + "</td>\r\n";
    return s + "</tr>\r\n";
}

// Wraps the rows in one table and passes the page through s() to get the SjisString that
// parseFrameList takes.
SjisString listPage(const std::vector<Row>& rows, bool ex5) {
    std::string page = "<html><body><table>\r\n";
    for (const Row& r : rows) page += rowHtml(r, ex5);
    return s(page + "</table></body></html>");
}

// Three filled rows and a fourth slot of "---" cells, which the parser must treat as the end of
// the list. With encoder 0 no row has an encoder column; otherwise rows one and three get the
// given encoder and row two gets 2. Row two's "<BR>" in the title and row one's "<br>" in the
// channel must be dropped by the parser.
std::vector<Row> threeRowsAndASlot(int encoder) {
    return {
        {1, "on", "ニュース", encoder, "NHK<br>総合", "毎日", "19:00-19:30", "HDD", "SP4.4/4.6",
         "M1"},
        {2, "on", "ドラマ<BR>前編", encoder ? 2 : 0, "TBS", "2004/05/01(土)", "21:00-22:54", "DVD",
         "ｼﾞｬｽﾄ", "L-PCM"},
        {3, "off", "映画", encoder, "BS1", "毎月～金", "23:30-01:10", "HDD", "MN9.2", "D2"},
        {4, "off", "---", encoder, "---", "---", "---", "---", "---", "---"},
    };
}

// The number is read from the main frame's path, "/program/4711/program.htm"; an error page or an
// empty page yields 0.
TEST(FramePages, FrameNumber) {
    const SjisString frame = s(
        "<html><frameset rows=\"64,*\">\r\n"
        "<frame src=\"/program/b_title.htm\" name=\"title\" scrolling=\"no\">\r\n"
        "<frameset cols=\"160,*\" name=\"sub\">\r\n"
        "<frame src=\"/program/4711/program.htm\" name=\"main\">\r\n</frameset></frameset></html>");
    EXPECT_EQ(parseFrameNumber(frame), 4711);
    EXPECT_EQ(parseFrameNumber("<html><body>401 Unauthorized</body></html>"), 0);
    EXPECT_EQ(parseFrameNumber(""), 0);
}

// 123 shows as "23", the same marker row 23 has.
TEST(FramePages, RowMarkerShowsTheLastTwoDigits) {
    EXPECT_EQ(frameListRowMarker(7), "valign=\"middle\" width=\"18\" class=\"text\">7</td>");
    EXPECT_EQ(frameListRowMarker(123), "valign=\"middle\" width=\"18\" class=\"text\">23</td>");
}

// The same page is parsed for a one-encoder model without an encoder column, a two-encoder model
// whose images act_R1 and act_R2 read as encoders 0 and 1, and an ex5 model with upper-case tags.
// The expected fields are the same in all three cases.
TEST(FramePages, ListUpToTheEmptySlot) {
    struct Case {
        const char* name;
        RecorderModel model;
        int encoderColumn;
        std::vector<int> encoders;
    };
    const Case cases[] = {
        {"one encoder", model(1), 0, {0, 0, 0}},
        {"two encoders", model(2, 2), 1, {0, 1, 0}},
        {"upper-case tags", model(1, 1, true), 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReservationList items;
        // A stale entry placed before parsing shows that parseFrameList replaces the list's
        // contents rather than appending to them.
        items.add();  // replaced by the list
        parseFrameList(listPage(threeRowsAndASlot(c.encoderColumn), c.model.ex5), c.model, items);
        // Three, not four: the "---" slot ends the list.
        ASSERT_EQ(items.count(), 3);
        EXPECT_TRUE(items[0].execution);
        EXPECT_FALSE(items[2].execution);
        EXPECT_EQ(u(items[0].title), "ニュース");
        EXPECT_EQ(u(items[1].title), "ドラマ前編");
        EXPECT_EQ(u(items[0].channelText), "NHK総合");
        // "毎日" gives mode 8, a plain date gives mode 0 with the date's day, and "毎月～金" gives mode
        // 10. The "21:00-22:54" stop stays on the start's day 1.
        EXPECT_EQ(items[0].dateTimeStart.mode, 8);
        EXPECT_EQ(items[1].dateTimeStart.mode, 0);
        EXPECT_EQ(items[1].dateTimeStart.day, 1);
        EXPECT_EQ(items[1].dateTimeStop.day, 1);
        EXPECT_EQ(items[2].dateTimeStart.mode, 10);
        EXPECT_EQ(items[1].dateTimeStop.hour, 22);
        EXPECT_EQ(items[1].dateTimeStop.minute, 54);
        // Per the rows above, DVD gives medium 1, "ｼﾞｬｽﾄ" rate 2, "MN9.2" rate 44, "L-PCM" audio 2
        // and "D2" audio 1.
        EXPECT_EQ(items[1].medium, 1);
        EXPECT_EQ(items[1].rate, 2);
        EXPECT_EQ(items[2].rate, 44);
        EXPECT_EQ(items[1].audio, 2);
        EXPECT_EQ(items[2].audio, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(items[i].encoder, c.encoders[static_cast<size_t>(i)]) << i;
    }
}

// Past a hundred the row markers repeat: row 123 shows "23" like row 23. The parser must still
// read all 125 rows in order and stop only at the "---" slot.
TEST(FramePages, RowNumbersBeyondAHundred) {
    std::vector<Row> rows;
    for (int n = 1; n <= 125; ++n)
        rows.push_back({n, "on", "T" + std::to_string(n), 0, "NHK", "毎日", "01:00-02:00", "HDD",
                        "SP4.4/4.6", "M1"});
    rows.push_back({126, "off", "---", 0, "---", "---", "---", "---", "---", "---"});
    ReservationList items;
    parseFrameList(listPage(rows, false), model(1), items);
    ASSERT_EQ(items.count(), 125);
    EXPECT_EQ(items[122].title, "T123");
    EXPECT_EQ(items[124].title, "T125");
}

// Pages from a broken or hostile recorder: the list ends at the first row that is not
// whole, and numbers are taken into range instead of overflowing.
TEST(FramePages, HostileListPages) {
    // Replaces only the first occurrence of `from`, and returns the page unchanged when it is
    // absent; the ASSERT_NE below catches such a case.
    auto replaced = [](SjisString page, const std::string& from, const std::string& to) {
        const size_t at = page.find(s(from));
        if (at != SjisString::npos) page.replace(at, s(from).size(), s(to));
        return page;
    };
    // The base page has the encoder column: rows one and three show act_R1 and row two shows
    // act_R2.
    const SjisString page = listPage(threeRowsAndASlot(1), false);
    const std::string rowTwo = "class=\"text\">2</td>";
    struct Case {
        const char* name;
        SjisString page;
        std::vector<int> encoders;  // of the rows read
    };
    // A damaged row two leaves only row one. For the encoder image, the int limit reads as the
    // last of the two encoders (1), while zero, a negative value or digits that do not fit an int
    // read as 0.
    const Case cases[] = {
        {"row two numbered 1", replaced(page, rowTwo, "class=\"text\">1</td>"), {0}},
        {"row two without its title's end", replaced(page, "前編</a></td>", "前編</a>"), {0}},
        {"row two without its check image",
         replaced(page,
                  "check_on.gif\"></td>\r\n<td "
                  "class=\"text\"><a href=\"/program/"
                  "1234/b_proginfo.htm?1",
                  "x"),
         {0}},
        {"encoder below int", replaced(page, "act_R2.gif", "act_R-2147483648.gif"), {0, 0, 0}},
        {"encoder at the int limit",
         replaced(page, "act_R2.gif", "act_R2147483647.gif"),
         {0, 1, 0}},
        {"encoder beyond int", replaced(page, "act_R2.gif", "act_R99999999999.gif"), {0, 0, 0}},
        {"encoder zero", replaced(page, "act_R2.gif", "act_R0.gif"), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards against a case whose replacement text was not found, which would test the
        // untouched page.
        ASSERT_NE(c.page, page);
        ReservationList items;
        parseFrameList(c.page, model(2, 2), items);
        ASSERT_EQ(items.count(), static_cast<int>(c.encoders.size()));
        EXPECT_EQ(u(items[0].title), "ニュース");
        for (int i = 0; i < items.count(); ++i)
            EXPECT_EQ(items[i].encoder, c.encoders[static_cast<size_t>(i)]) << i;
    }
}

// The same list is parsed twice; neither page has a row marker, so it stays empty.
TEST(FramePages, ListWithoutRowsIsEmpty) {
    ReservationList items;
    parseFrameList("<html><body>Not Found</body></html>", model(1), items);
    EXPECT_EQ(items.count(), 0);
    parseFrameList("", model(1), items);
    EXPECT_EQ(items.count(), 0);
}

// A detail form page of the generation given, the channel select's options as given.
SjisString detailPage(int version, const std::string& channelOptions, bool secondStyle = false) {
    const bool quoted = version < 2;
    std::string p =
        "<html><head><script>\r\nfunction setFolder(code){\r\nif (code==\"0\"){\r\n"
        "f.folder.options[0].text=\"ルート\";f.folder.options[0].value=\"ルート\";\r\n"
        "f.folder.options[1].text=\"ドラマ フォルダ\";f.folder.options[1].value=\"D1\";\r\n"
        "}\r\nif "
        "(code==\"1\"){\r\nf.folder.options[0].text=\"ルート\";f.folder.options[0].value="
        "\"ルート\";\r\n}\r\n}\r\n"
        "function onLoadFolder(){\r\nif (f.folder.options[i].value==\"D1\") "
        "f.folder.selectedIndex=i;\r\n}\r\n"
        "</script></head><body><form>\r\n";
    p += quoted ? "<select name=\"genre\">" : "<select name=genre>";
    p += "<option value=\"0\">映画</option><option value=\"1\">音楽</option>"
         "<option value=\"2\" selected>ドラマ</option><option "
         "value=\"3\">アニメ</option></select>\r\n";
    p += quoted ? "<select name=\"channel\">" : "<select name=channel>";
    p += channelOptions + "</select>\r\n";
    // The second select style writes the later selects with unquoted names, and from
    // bAudioAutoChapter on with upper-case SELECT and OPTION tags and unquoted values.
    if (secondStyle) {
        p += "<select name=dvdr><option value=\"1\">切り</option><option value=\"5\" "
             "selected>副音声</option></select>\r\n"
             "<select name=aspect><option value=\"1\">4:3</option><option value=\"2\" "
             "selected>16:9</option></select>\r\n"
             "<SELECT name=bAudioAutoChapter><OPTION value=0>切り</OPTION><OPTION value=1 "
             "selected>入り</OPTION></SELECT>\r\n"
             "<SELECT name=lVoice><OPTION value=1>ステレオ</OPTION><OPTION value=4 "
             "selected>主＋副</OPTION></SELECT>\r\n"
             "<SELECT name=bDvdAutoChapter><OPTION value=0>切</OPTION><OPTION value=8 "
             "selected>１０分</OPTION></SELECT>\r\n";
    } else {
        p += quoted ? "<select name=\"dvdr\">" : "<select name=dvdr>";
        p += "<option value=\"1\">切り</option><option value=\"5\" "
             "selected>副音声</option></select>\r\n"
             "<select name=\"aspect\"><option value=\"1\">4:3</option><option value=\"2\" "
             "selected>16:9</option></select>\r\n"
             "<select name=\"bAudioAutoChapter\"><option value=\"0\">切り</option><option "
             "value=\"1\" selected>入り</option></select>\r\n"
             "<select name=\"lVoice\"><option value=\"1\">ステレオ</option><option value=\"4\" "
             "selected>主＋副</option></select>\r\n"
             "<select name=\"bDvdAutoChapter\"><option value=\"0\">切</option><option value=\"8\" "
             "selected>１０分</option></select>\r\n";
    }
    if (version == 0)
        p += "<p><textarea name=\"detail\" rows=3>第１話 前編</textarea></p>\r\n";
    else
        p += "<p><textarea name=detail rows=3><SCRIPT>x();</SCRIPT>\r\n第１話 "
             "前編</textarea></p>\r\n";
    return s(p + "</form></body></html>");
}

// Every generation and style must yield the same fields, so quoting, tag case and where the
// selected channel sits among the options do not change the result.
TEST(FramePages, DetailOfEveryGeneration) {
    struct Case {
        const char* name;
        int version;
        bool secondStyle;
        std::string options;
    };
    const Case cases[] = {
        {"quoted", 0, false,
         "<option value=\"8\">フジ</option><option value=\"12\" selected>NHK</option>"},
        {"first generation", 1, false,
         "<option value=\"12\" selected>NHK</option><option value=\"8\">フジ</option>"},
        {"unquoted", 2, false,
         "<option value=8>フジ</option><option value=12 selected>NHK</option>"},
        {"second style", 2, true, "<option value=12 selected>NHK</option>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reservation item;
        EXPECT_TRUE(parseFrameDetail(detailPage(c.version, c.options, c.secondStyle),
                                     model(c.version, 1, false, c.secondStyle), item));
        EXPECT_TRUE(item.hasDetail);
        // The channel is kept as the selected option's value, not its caption.
        EXPECT_EQ(item.channelValue, "12");
        EXPECT_EQ(item.folder, "D1");
        EXPECT_EQ(item.genre, 2);
        EXPECT_EQ(item.dvdCompatibility, 2);
        EXPECT_EQ(item.aspect, 1);
        EXPECT_EQ(item.audioAutoChapter, 1);
        EXPECT_EQ(item.audioLine, 3);
        EXPECT_EQ(item.dvdChChapter, 2);
        EXPECT_EQ(u(item.comment), "第１話 前編");
    }
}

// parseFrameDetail reports failure when no channel option is selected, yet it still reads the rest
// of the form: hasDetail is set and channelValue stays empty.
TEST(FramePages, DetailWithoutASelectedChannel) {
    Reservation item;
    EXPECT_FALSE(
        parseFrameDetail(detailPage(1, "<option value=\"12\">NHK</option>"), model(1), item));
    EXPECT_TRUE(item.hasDetail);
    EXPECT_EQ(item.channelValue, "");
}

// The arguments after the name are the quoted and second-style flags. The "no such select" case
// shows the search is bounded to the named select. Second style accepts tags of either case and
// values with or without quotes.
TEST(FramePages, SelectedValueOfBothStyles) {
    struct Case {
        const char* name;
        std::string page;
        bool quoted;
        bool second;
        const char* expected;
    };
    const std::string genre =
        "<select name=\"genre\"><option value=\"3\" selected>x</option></select>";
    const Case cases[] = {
        {"quoted",
         genre + "<select name=\"dvdr\"><option value=\"1\">a</option><option value=\"4\" "
                 "selected>b</option></select>",
         true, false, "4"},
        {"unquoted name", "<select name=dvdr><option value=\"5\" selected>b</option></select>",
         false, false, "5"},
        {"nothing selected", "<select name=\"dvdr\"><option value=\"1\">a</option></select>", true,
         false, ""},
        // Without the select, nothing is chosen (not the genre's selection).
        {"no such select", genre, true, false, ""},
        {"second style, lower case",
         "<select name=genre><option value=\"3\" selected>x</option></select>"
         "<select name=dvdr><option value=\"1\">a</option><option value=\"4\" "
         "selected>b</option></select>",
         true, true, "4"},
        {"second style, upper case",
         genre + "<SELECT name=dvdr><OPTION value=1>a</OPTION><OPTION value=5 "
                 "selected>b</OPTION></SELECT>",
         true, true, "5"},
        {"second style, first option",
         "<select name=dvdr><option value=\"1\" selected>a</option></select>", false, true, "1"},
        {"second style, nothing selected", "<SELECT name=dvdr><OPTION value=1>a</OPTION></SELECT>",
         false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectedValue(c.page, "dvdr", c.quoted, c.second), c.expected);
    }
}

// parseFrameOptions fills the folder, genre and channel lists and gives each reservation the value
// of the channel option whose caption equals its channelText. A reservation without such a caption
// keeps its number (77).
TEST(FramePages, OptionListsAndChannelNumbers) {
    ReservationList items;
    items.add().channelText = "NHK";
    items.add().channelText = s("フジ");
    items.add().channelText = "BS1";
    items.add().channelText = "CS";  // not among the options
    items[3].channelNumber = 77;
    const std::string options =
        "<option value=\"8\">フジ</option><option value=\"12\" selected>NHK</option>"
        "<option value=\"101\">BS 1</option>";
    parseFrameOptions(detailPage(1, options), model(1), items);
    // Only the options of the script's first setFolder branch (code "0") are listed; the "ルート" of
    // the code "1" branch is not added again.
    EXPECT_EQ(items.folderTexts, (std::vector<SjisString>{s("ルート"), s("ドラマ フォルダ")}));
    EXPECT_EQ(items.folderValues, (std::vector<SjisString>{s("ルート"), "D1"}));
    EXPECT_EQ(items.genreValues, (std::vector<SjisString>{"0", "1", "2", "3"}));
    EXPECT_EQ(u(items.genreTexts[3]), "アニメ");
    EXPECT_EQ(items.channelValues, (std::vector<SjisString>{"8", "12", "101"}));
    // The option caption "BS 1" is listed as "BS1", and the reservation whose channelText is "BS1"
    // gets its value, 101.
    EXPECT_EQ(items.channelTexts, (std::vector<SjisString>{s("フジ"), "NHK", "BS1"}));
    EXPECT_EQ(items[0].channelNumber, 12);
    EXPECT_EQ(items[1].channelNumber, 8);
    EXPECT_EQ(items[2].channelNumber, 101);
    EXPECT_EQ(items[3].channelNumber, 77);

    // Unquoted markers of the later generations.
    ReservationList later;
    parseFrameOptions(
        detailPage(2, "<option value=8>フジ</option><option value=12 selected>NHK</option>"),
        model(2), later);
    EXPECT_EQ(later.genreValues.size(), 4u);
    EXPECT_EQ(later.channelValues, (std::vector<SjisString>{"8", "12"}));
}

TEST(FramePages, FormValuesKeepTheirFields) {
    // Only &, =, % and + are percent-encoded, as %26, %3D, %25 and %2B; spaces stay as they are.
    EXPECT_EQ(formValue("a&b=c%d+e f"), "a%26b%3Dc%25d%2Be f");
    const SjisString japanese = s("録画＆予約");
    // Full-width text, including "＆", passes through unchanged.
    EXPECT_EQ(formValue(japanese), japanese);
}

// One reservation, with genre values 10 to 13 so that a genre index can be told from the value
// posted for it. lines() converts each form field back to UTF-8 for comparison.
struct FormFixture {
    ReservationList lists;
    Reservation item;
    FormFixture() {
        lists.genreValues = {"10", "11", "12", "13"};
        item.execution = true;
        item.title = s("ニュース");
        item.channelValue = "12";
        item.dateTimeStart = ReservationTime(2004, 5, 1, 21, 0);
        item.dateTimeStop = ReservationTime(2004, 5, 1, 22, 54);
        item.comment = s("説明");
    }
    // Builds the form anew on each call, so changes to item between calls are seen.
    std::vector<std::string> lines(const RecorderModel& model) const {
        std::vector<std::string> lines;
        for (const SjisString& line : frameEntryForm(item, model, lists)) lines.push_back(u(line));
        return lines;
    }
};

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A one-encoder model gives these 25 fields in this order. genre=10 is the first listed value, so
// the default genre posts as index 0. A mode-0 start posts its date with the weekday.
TEST(FramePages, EntryFormFieldByField) {
    FormFixture f;
    EXPECT_EQ(f.lines(model(1)), (std::vector<std::string>{
                                     "Decode=S",          "bExec=ON",       "title_name=ニュース",
                                     "genre=10",          "channel=12",     "date=2004/05/01(土)",
                                     "start_hour=21",     "start_minute=0", "end_hour=22",
                                     "end_minute=54",     "disc=0",         "vrate=1",
                                     "amode=1",           "gcode_name=",    "dvdr=1",
                                     "aspect=1",          "bVPerform=0",    "bAutoChapter=0",
                                     "bDvdAutoChapter=0", "lVoice=1",       "detail=説明",
                                     "dtv_sid=0",         "dtv_nid=0",      "net_link=0",
                                     "end_form=0"}));

    // Two encoders, options of a model with folders and audio chapters.
    f.item.execution = false;
    f.item.genre = 3;
    f.item.encoder = 1;
    f.item.silentCut = true;
    f.item.rate = 3;
    f.item.medium = 2;
    f.item.audioAutoChapter = 1;
    RecorderModel rich = model(2, 2);
    rich.folder = 1;
    rich.audioAutoChapter = 1;
    const auto lines = f.lines(rich);
    // Encoder 1 posts as enc_type=2, genre 3 as the fourth listed value 13, silentCut as
    // bAutoChapter=2, rate 3 as vrate=1000, and medium 2 as disc=2.
    for (const char* expected :
         {"bExec=OFF", "genre=13", "enc_type=2", "end_hour=22", "end_minute=54", "bAutoChapter=2",
          "vrate=1000", "disc=2", "bAudioAutoChapter=1", "folder=ルート"})
        EXPECT_TRUE(has(lines, expected)) << expected;
    // 25 fields plus enc_type, bAudioAutoChapter and folder, which the richer model adds.
    EXPECT_EQ(lines.size(), 28u);
    // enc_type sits between the start and the stop time.
    EXPECT_EQ(lines[8], "enc_type=2");
}

// An encoder number from a damaged file is posted as the nearest encoder the model has.
TEST(FramePages, EntryFormEncoderInRange) {
    // Each encoder is brought into 0..encoderMax-1 and posted plus one: INT_MAX gives 1+1 and
    // INT_MIN gives 0+1, with no overflow.
    const std::pair<int, std::string> cases[] = {
        {INT_MAX, "enc_type=2"}, {INT_MIN, "enc_type=1"}, {-1, "enc_type=1"}, {1, "enc_type=2"}};
    for (const auto& [encoder, line] : cases) {
        FormFixture f;
        f.item.encoder = encoder;
        EXPECT_TRUE(has(f.lines(model(2, 2)), line)) << encoder;
    }
}

// One fixture is reused, but every case sets both the mode and the genre, so no case depends on
// the one before.
TEST(FramePages, EntryFormDatesAndGenres) {
    FormFixture f;
    struct Case {
        int mode;
        int genre;
        const char* date;
        const char* genreLine;
    };
    // A repeating mode posts a number in place of the date: mode 2 posts "2" and mode 8 posts
    // "11".
    const Case cases[] = {
        {2, 0, "date=2", "genre=10"},
        {8, 4, "date=11", "genre=4"},                // beyond the list: the number itself
        {0, -1, "date=2004/05/01(土)", "genre=-1"},  // no mapping found: never an index
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        f.item.dateTimeStart.setMode(c.mode);
        f.item.genre = c.genre;
        const auto lines = f.lines(model(1));
        EXPECT_TRUE(has(lines, c.date));
        EXPECT_TRUE(has(lines, c.genreLine));
        // A one-encoder model never posts enc_type.
        EXPECT_FALSE(has(lines, "enc_type=1"));
    }
}

// "&", "=", "%" and "+" in texts stay inside their field.
TEST(FramePages, EntryFormCannotBeInjected) {
    FormFixture f;
    f.item.title = "A&bExec=OFF";
    f.item.comment = "100%+1";
    // joinQuery joins the fields with "&". Each found field ending in "&" shows that the encoded
    // text did not end the field early.
    const SjisString body = joinQuery(frameEntryForm(f.item, model(1), f.lists));
    EXPECT_NE(body.find("title_name=A%26bExec%3DOFF&"), SjisString::npos);
    EXPECT_NE(body.find("detail=100%25%2B1&"), SjisString::npos);
    size_t fields = 1;
    for (char c : body) fields += c == '&';
    // 24 separators give 25 fields, the same count as the plain form, so the title and comment
    // added none.
    EXPECT_EQ(fields, 25u);
}

}  // namespace
