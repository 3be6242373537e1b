// The script-page models' page parsers and entry form.

#include "recorder/script_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/page_scanning.h"
#include "recorder/frame_pages.h"
#include "records/reservation.h"
#include "text_support.h"

namespace {

// Builds one list row as the recorder script writes it: eight assignments c1 to c8, all with the
// same index, each value quoted and the row ended by ";\r\n". For example, listEntry(2, "3", "1",
// ...) begins with c1[2]="3";c2[2]="1";.
std::string listEntry(int i, const std::string& number, const std::string& exec,
                      const std::string& title, const std::string& encoder,
                      const std::string& channel, const std::string& date, const std::string& start,
                      const std::string& stop) {
    // The shared suffix "[i]=\"" carries the row index into every field. Each closing quote is
    // written together with the next field's prefix.
    const std::string at = "[" + std::to_string(i) + "]=\"";
    return "c1" + at + number + "\";c2" + at + exec + "\";c3" + at + title + "\";c4" + at +
           encoder + "\";c5" + at + channel + "\";c6" + at + date + "\";c7" + at + start + "\";c8" +
           at + stop + "\";\r\n";
}

// The entries sit between the "<DIV ID=\"DrawArea\">" start marker and the DrawData function.
// drawData=false leaves that end marker out, so the list region never closes.
SjisString listPage(const std::string& entries, bool drawData = true) {
    return s(
        "<html><head><script>var c1 = new Array();</script></head><body>\r\n"
        "<DIV ID=\"DrawArea\"><script>\r\n" +
        entries + (drawData ? "function\tDrawData(){\r\n}\r\n" : "") +
        "</script></DIV></body></html>");
}

// The number is taken from a frame path of the form /reserve/<n>/reserve.htm. The first page puts
// the menu frame ahead of the wanted frame.
TEST(ScriptPages, FrameNumberOfBothLayouts) {
    EXPECT_EQ(parseScriptFrameNumber(
                  "<html><frameset><frame src=\"/reserve/b_menu.htm\" name=\"menu\">"
                  "<frame src=\"/reserve/4711/reserve.htm\" name=\"main\"></frameset></html>"),
              4711);
    // The wanted frame first.
    EXPECT_EQ(
        parseScriptFrameNumber("<frame src=\"/reserve/815/reserve.htm\" name=\"main\"></html>"),
        815);
    // A reply with no frame at all, such as an authorization error page, gives 0.
    EXPECT_EQ(parseScriptFrameNumber("<html><body>401 Unauthorized</body></html>"), 0);
}

TEST(ScriptPages, ListOfThree) {
    const std::string entries =
        listEntry(0, "12", "1", "ニュース", "0", "NHK総合", "毎日", "19:00", "19:30") +
        listEntry(1, "15", "0", "ドラマ<br>前編", "1", "BS日テレ", "2004/05/01(土)", "21:00",
                  "22:54") +
        listEntry(2, "3", "1", "映画", "0", "CS333", "毎月曜日", "23:30", "01:10");
    // The entry added here is not counted after parsing, so parseScriptList replaces the list's
    // contents rather than appending to them.
    ReservationList items;
    items.add();
    parseScriptList(listPage(entries), items);
    ASSERT_EQ(items.count(), 3);
    EXPECT_EQ(items[0].recorderNumber, 12);
    EXPECT_EQ(items[1].recorderNumber, 15);
    EXPECT_TRUE(items[0].execution);
    EXPECT_FALSE(items[1].execution);
    // Markup inside a value is dropped, so "ドラマ<br>前編" becomes "ドラマ前編".
    EXPECT_EQ(u(items[1].title), "ドラマ前編");
    EXPECT_EQ(items[1].encoder, 1);
    EXPECT_EQ(u(items[1].channelText), "BS日テレ");
    // The date text picks the mode: "毎日" gives 8, a full date gives 0 and fills the year, and
    // "毎月曜日" gives 2.
    EXPECT_EQ(items[0].dateTimeStart.mode, 8);
    EXPECT_EQ(items[1].dateTimeStart.mode, 0);
    EXPECT_EQ(items[1].dateTimeStart.year, 2004);
    EXPECT_EQ(items[2].dateTimeStart.mode, 2);
    EXPECT_EQ(items[1].dateTimeStop.hour, 22);
    EXPECT_EQ(items[1].dateTimeStop.minute, 54);
    // A stop at 01:10 after a 23:30 start is kept as hour 1; no day rollover shows in the parsed
    // time.
    EXPECT_EQ(items[2].dateTimeStop.hour, 1);
}

TEST(ScriptPages, ListWithoutDrawDataIsEmpty) {
    ReservationList items;
    parseScriptList(
        listPage(listEntry(0, "1", "1", "x", "0", "c", "毎日", "01:00", "02:00"), false), items);
    // The entry is present, but without the DrawData end marker nothing is read.
    EXPECT_EQ(items.count(), 0);
}

// "c1[1]" never reads the entry of item 10: the marker includes "]=\"".
TEST(ScriptPages, ElevenEntries) {
    std::string entries;
    for (int i = 0; i < 11; ++i)
        entries += listEntry(i, std::to_string(100 + i), "1", "T" + std::to_string(i), "0", "c",
                             "毎日", "01:00", "02:00");
    ReservationList items;
    parseScriptList(listPage(entries), items);
    ASSERT_EQ(items.count(), 11);
    EXPECT_EQ(items[1].recorderNumber, 101);
    EXPECT_EQ(items[1].title, "T1");
    // Index 10 is found through its own "c1[10]=\"" marker, so both single-digit and two-digit
    // indexes resolve.
    EXPECT_EQ(items[10].recorderNumber, 110);
}

// The list read the plain way: every value searched from the start of the region.
std::vector<std::vector<SjisString>> naiveList(std::string_view page) {
    std::string_view rest = page;
    // takeBetween cuts out the DrawArea region. If either marker is missing, the region is empty
    // and the loop below never runs.
    const SjisString region = takeBetween("<DIV ID=\"DrawArea\">", "function\tDrawData(){", rest);
    std::vector<std::vector<SjisString>> rows;
    // peekBetween does not consume, so every field search starts again from the beginning of the
    // region and finds the first match.
    for (int i = 0; !region.empty(); ++i) {
        std::vector<SjisString> row;
        for (int k = 1; k <= 8; ++k)
            row.push_back(peekBetween("c" + std::to_string(k) + "[" + std::to_string(i) + "]=\"",
                                      "\"", region));
        // An empty or absent c1 ends the list, even when higher indexes follow in the page.
        if (row[0].empty()) break;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Out of order, repeated, zero-padded and embedded markers, and a value without its end.
TEST(ScriptPages, ListReadsTheFirstOfEachMarker) {
    // Trace of this page. "xc1[0]" still contains the "c1[0]=\"" marker and gives 10. "c1[01]"
    // never matches index 1. c1[3]="" stops the list at three items, so c1[4]="40" is never
    // reached. The unterminated c8[2] runs into the DrawData marker.
    const SjisString page = listPage(
        "c1[1]=\"20\";c3[1]=\"second\";c3[1]=\"again\";xc1[0]=\"10\";c1[01]=\"99\";"
        "c5[0]=\"NHK\";c7[0]=\"01:02\";c3[0]=\"first\";c1[2]=\"30\";c1[3]=\"\";c1[4]=\"40\";"
        "c2[2]=\"1\";c8[2]=\"23:4");
    // The plain reading serves as the reference, and the loop checks that both readers agree field
    // by field.
    const auto naive = naiveList(page);
    ReservationList items;
    parseScriptList(page, items);
    ASSERT_EQ(items.count(), 3);
    ASSERT_EQ(naive.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& row = naive[static_cast<size_t>(i)];
        EXPECT_EQ(items[i].recorderNumber, std::stoi(row[0]));
        EXPECT_EQ(items[i].execution, row[1] == "1");
        EXPECT_EQ(items[i].title, row[2]);
        EXPECT_EQ(items[i].channelText, row[4]);
    }
    // Of the two c3[1] assignments, the first one wins.
    EXPECT_EQ(items[1].title, "second");
    EXPECT_EQ(items[0].recorderNumber, 10);
    // c7[0]="01:02" gives a start minute of 2.
    EXPECT_EQ(items[0].dateTimeStart.minute, 2);
    // Item 2 takes its execution flag from c2[2]="1", even though that assignment comes after
    // c1[3] in the text.
    EXPECT_EQ(items[2].execution, true);
}

// The arrays are written both on one line and spread over tabbed CRLF lines. The priority array
// mixes a quoted value containing a comma, an unquoted 0 and a fourth value.
SjisString arrays() {
    return s(
        "var bcmedia_text    = new Array(\"地上A\",\"地上D\",\"BS-D\");\r\n"
        "var bcmedia_value   = new Array(\r\n\t\"10\",\r\n\t\"11\",\r\n\t\"12\"\r\n);\r\n"
        "var uva_ch_text    = new Array(\"NHK\",\"教育\");\r\n"
        "var uva_ch_value   = new Array(\r\n\t\"1\",\r\n\t\"3\"\r\n);\r\n"
        "var bsa_ch_text    = new Array(\"BS5\",\"BS7\",\"BS9\",\"BS11\",\"BS13\",\"BS15\");\r\n"
        "var bsa_ch_value   = new "
        "Array(\r\n\t\"5\",\r\n\t\"7\",\r\n\t\"9\",\r\n\t\"11\",\r\n\t\"13\",\r\n\t\"15\"\r\n);\r\n"
        "var bsd_ch_text    = new Array(\"BS1\");\r\n"
        "var bsd_ch_value   = new Array(\r\n\t\"101\"\r\n);\r\n"
        "var rec_priority_value   = new Array(\r\n\t\"255\",\r\n\t\"1, "
        "2\",\r\n\t0,\r\n\t\"9\"\r\n);\r\n"
        "var hdd_folder_text    = new Array(\r\n\t\"ルート\",\r\n\t\"ドラマ\"\r\n);\r\n"
        "var hdd_folder_value   = new Array(\r\n\t\"0\",\r\n\t\"1\"\r\n);\r\n"
        "var genre_text    = new Array(\"映画\",\"音楽\",\"ドラマ\",\"アニメ\");\r\n"
        "var genre_value   = new Array(\"20\",\"21\",\"22\",\"23\");\r\n");
}

TEST(ScriptPages, OptionArrays) {
    ReservationList items;
    // After the arrays are read, this item's channel text "BS1" is resolved to that entry's value,
    // 101, in channelNumber.
    items.add().channelText = "BS1";
    parseScriptOptions(arrays(), items);
    // The medium array and every channel array are concatenated, in page order, into one flat
    // value list.
    EXPECT_EQ(items.channelValues, (std::vector<SjisString>{"10", "11", "12", "1", "3", "5", "7",
                                                            "9", "11", "13", "15", "101"}));
    // Each value is tagged with the array it came from: 0 for the media, 1, 2 and 4 for the three
    // channel arrays. No tag 3 appears for this page.
    EXPECT_EQ(items.channelTags, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 4}));
    EXPECT_EQ(u(items.channelTexts[1]), "地上D");
    EXPECT_EQ(items.channelTexts[11], "BS1");
    EXPECT_EQ(items[0].channelNumber, 101);
    // Quoted items may hold commas; a fourth priority is ignored.
    EXPECT_EQ(items.priorityValues, (std::array<SjisString, 3>{"255", "1, 2", "0"}));
    EXPECT_EQ(items.folderTexts, (std::vector<SjisString>{s("ルート"), s("ドラマ")}));
    EXPECT_EQ(items.folderValues, (std::vector<SjisString>{"0", "1"}));
    EXPECT_EQ(items.genreValues, (std::vector<SjisString>{"20", "21", "22", "23"}));
    EXPECT_EQ(u(items.genreTexts[3]), "アニメ");

    // A page with none of the arrays leaves every list empty.
    ReservationList none;
    parseScriptOptions("<html></html>", none);
    EXPECT_TRUE(none.channelValues.empty());
    EXPECT_TRUE(none.folderTexts.empty());
    EXPECT_TRUE(none.genreValues.empty());
}

// title_detail holds backslash-escaped quotes. autoDelete defaults to "0", and the medium and rate
// are left open for the cases below.
SjisString detailPage(const std::string& medium, const std::string& rate,
                      const std::string& autoDelete = "0") {
    return s(
        "var folder_current = \"ドラマ\";\r\n"
        "var genre_current = 2;\r\n"
        "var bcmedia_current = " +
        medium +
        ";\r\n"
        "var uva_ch_current = 1;\r\nvar bsd_ch_current = 4;\r\nvar l2_ch_current  = 6;\r\n"
        "var vrate_current = " +
        rate +
        ";\r\n"
        "var amode_current = 2;\r\nvar dvdr_current = 1;\r\nvar aspect_current = 1;\r\n"
        "var mvchapter_current = 1;\r\nvar lvoice_current = 3;\r\nvar dvdchapter_current = 4;\r\n"
        "var title_detail = \"前編 \\\"予告\\\"\";\r\n"
        "var encoder           = 1;\r\nvar rec_priority_current = 2;\r\n"
        "var auto_del_current = " +
        autoDelete +
        ";\r\n"
        "var t_link_current  = 1;\r\nvar sport_current  = 3;\r\n");
}

TEST(ScriptPages, DetailFields) {
    ReservationList lists;
    parseScriptOptions(arrays(), lists);
    Reservation item;
    // auto_del_current 254 reads as autoDel true; EntryForm posts the same 254 back.
    parseScriptDetail(detailPage("0", "45", "254"), lists, item);
    EXPECT_TRUE(item.hasDetail);
    EXPECT_EQ(u(item.folder), "ドラマ");
    EXPECT_EQ(item.genre, 2);
    // Medium 0 selects the terrestrial analogue array: its second entry is at position 4.
    EXPECT_EQ(item.channelValue, "0,1,4");
    // vrate_current 45 maps to rate position 2, as listed in RateMap.
    EXPECT_EQ(item.rate, 2);
    EXPECT_EQ(item.audio, 2);
    EXPECT_EQ(item.dvdCompatibility, 1);
    EXPECT_EQ(item.aspect, 1);
    EXPECT_EQ(item.audioAutoChapter, 1);
    EXPECT_EQ(item.audioLine, 3);
    EXPECT_EQ(item.dvdChChapter, 4);
    // The script string's escapes are undone.
    EXPECT_EQ(u(item.comment), "前編 \"予告\"");
    EXPECT_EQ(item.encoder, 1);
    EXPECT_EQ(item.priority, 2);
    EXPECT_TRUE(item.autoDel);
    EXPECT_TRUE(item.titleLink);
    EXPECT_EQ(item.sportExt, 3);

    // The channel is looked up in the array of the medium's broadcast (the media and the
    // channel arrays are numbered differently); no such entry: position 0.
    ReservationList few;
    struct Case {
        const char* medium;
        const ReservationList& lists;
        const char* channel;
    };
    // In the first two cases, bsd_ch_current=4 has no matching entry, since the BS digital array
    // holds one value or none. Medium 5 reads l2_ch_current=6 and has no channel array.
    const Case cases[] = {
        {"2", lists, "2,4,0"},  // BS digital has a single channel
        {"2", few, "2,4,0"},    // no arrays read
        {"5", lists, "5,6,0"},  // a line input has no channel array
    };
    for (const Case& c : cases) {
        Reservation other;
        parseScriptDetail(detailPage(c.medium, "0"), c.lists, other);
        EXPECT_EQ(other.channelValue, c.channel) << c.medium;
    }
    // The fourth BS digital channel of a longer array.
    ReservationList longer;
    // The tag-4 values start at flat index 3, so the zero-based channel 3 below lands on "141" at
    // position 6.
    longer.channelValues = {"10", "11", "12", "101", "102", "103", "141", "161"};
    longer.channelTags = {0, 0, 0, 4, 4, 4, 4, 4};
    // The text list is sized to match the value and tag lists, like the lists built by
    // parseScriptOptions.
    longer.channelTexts.resize(longer.channelValues.size());
    Reservation bs;
    parseScriptDetail(s("var bcmedia_current = 2;\r\nvar bsd_ch_current = 3;\r\n"), longer, bs);
    EXPECT_EQ(bs.channelValue, "2,3,6");
}

TEST(ScriptPages, DetailStopsAtTheFirstNonsense) {
    ReservationList lists;
    struct Case {
        const char* medium;
        const char* rate;
        const char* channel;  // channelValue afterwards
    };
    // Medium 7 and "x" stop parsing before the channel is set. Rates 46 and -1 stop parsing after
    // the channel is set; with no arrays read, its position is 0.
    const Case cases[] = {
        {"7", "0", "old"}, {"x", "0", "old"}, {"1", "46", "1,0,0"}, {"1", "-1", "1,0,0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.medium) + "/" + c.rate);
        Reservation item;
        item.channelValue = "old";
        item.rate = 7;
        item.comment = "keep";
        parseScriptDetail(detailPage(c.medium, c.rate), lists, item);
        EXPECT_TRUE(item.hasDetail);
        // Parsing stops at the first unusable value, so fields read earlier are kept and later
        // ones, such as rate and comment, keep their old values. hasDetail is set in every case.
        EXPECT_EQ(u(item.folder), "ドラマ");  // read before the failure
        EXPECT_EQ(item.channelValue, c.channel);
        EXPECT_EQ(item.rate, 7);
        EXPECT_EQ(item.comment, "keep");
    }
}

TEST(ScriptPages, RateMap) {
    const std::pair<int, int> map[] = {{0, 0},  {1, 1},   {2, 5},  {3, 6},   {4, 7},
                                       {5, 3},  {6, 4},   {7, 8},  {43, 44}, {44, 44},
                                       {45, 2}, {46, -1}, {-1, -1}};
    // Recorder rate values map to list positions out of order. 43 and 44 both map to 44, and
    // anything unmapped gives -1.
    for (const auto& [recorder, position] : map)
        EXPECT_EQ(scriptRatePosition(recorder), position) << recorder;
    // Posted by the rate's name.
    const std::pair<int, const char*> codes[] = {{0, "1"},    {1, "2"},    {2, "9201"}, {3, "1000"},
                                                 {4, "1400"}, {5, "4"},    {6, "5"},    {7, "7"},
                                                 {8, "2000"}, {44, "9200"}};
    // The position is posted as a code string. Position 2, from recorder value 45, posts "9201".
    for (const auto& [position, code] : codes)
        EXPECT_EQ(scriptRateCode(position), code) << position;
}

TEST(ScriptPages, EntryForm) {
    ReservationList lists;
    parseScriptOptions(arrays(), lists);
    Reservation item;
    item.execution = true;
    item.title = s("ニュース&天気");
    item.comment = s("説明");
    item.genre = 1;
    item.encoder = 1;
    // Posted values are looked up from the positions. Medium 2 gives bcmedia value "12", channel
    // index 4 goes through as is, and position 9 gives the flat value "13" as channel_no.
    item.channelValue = "2,4,9";
    // Priority 1 posts priorityValues[1], "1, 2". Genre 1 posts genreValues[1], "21".
    item.priority = 1;
    item.dateTimeStart = ReservationTime(2004, 5, 1, 21, 0);
    item.dateTimeStop = ReservationTime(2004, 5, 1, 22, 54);
    item.dateTimeStart.setMode(8);
    item.rate = 2;
    item.folder = "1";
    item.autoDel = true;
    item.sportExt = 4;
    std::vector<std::string> lines;
    // The lines are compared after converting back with u. In the expected output, "&" in the
    // title is escaped as %26 while the Japanese text is left as is.
    for (const SjisString& line : scriptEntryForm(item, lists)) lines.push_back(u(line));
    EXPECT_EQ(lines, (std::vector<std::string>{"Decode=S",
                                               "bExec=ON",
                                               "start_form=",
                                               "title_name=ニュース%26天気",
                                               "detail=説明",
                                               "genre=21",
                                               "enc_type=1",
                                               "broadcast=12",
                                               "channel_list=4",
                                               "rec_priority=1, 2",
                                               "maiyoubi_type=1",
                                               "date=11",
                                               "start_hour=21",
                                               "start_minute=0",
                                               "end_hour=22",
                                               "end_minute=54",
                                               "disc=0",
                                               "folder=1",
                                               "vrate=9201",
                                               "amode=1",
                                               "sport_ext=4",
                                               "title_link=0",
                                               "auto_delete=254",
                                               "dvdr=1",
                                               "lVoice=1",
                                               "edge_left=0",
                                               "aspect=1",
                                               "bVPerform=0",
                                               "bAutoChapter=0",
                                               "MagicChapter=0",
                                               "CM_Chapter=0",
                                               "channel_no=13",
                                               "edge_left=0",
                                               "dtv_sid=0",
                                               "dtv_nid=0",
                                               "net_link=0",
                                               "add_ch_text=",
                                               "add_ch_value=",
                                               "sport_ext_submit=1",
                                               "title_link_submit=1",
                                               "end_form=0"}));

    // Positions outside the lists post empty values rather than read past them.
    item.channelValue = "40,1";
    // Priority 9 lies past the three priority values, so rec_priority is posted empty.
    item.priority = 9;
    // Mode 0 posts maiyoubi_type=0 and writes the start as a full date with the weekday.
    item.dateTimeStart.setMode(0);
    lines.clear();
    for (const SjisString& line : scriptEntryForm(item, lists)) lines.push_back(u(line));
    for (const char* expected : {"broadcast=", "channel_list=1", "rec_priority=", "channel_no=10",
                                 "maiyoubi_type=0", "date=2004/05/01(土)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

}  // namespace
