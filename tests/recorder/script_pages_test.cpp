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

std::string ListEntry(int i, const std::string& number, const std::string& exec,
                      const std::string& title, const std::string& encoder,
                      const std::string& channel, const std::string& date, const std::string& start,
                      const std::string& stop) {
    const std::string at = "[" + std::to_string(i) + "]=\"";
    return "c1" + at + number + "\";c2" + at + exec + "\";c3" + at + title + "\";c4" + at +
           encoder + "\";c5" + at + channel + "\";c6" + at + date + "\";c7" + at + start + "\";c8" +
           at + stop + "\";\r\n";
}

SjisString ListPage(const std::string& entries, bool drawData = true) {
    return S(
        "<html><head><script>var c1 = new Array();</script></head><body>\r\n"
        "<DIV ID=\"DrawArea\"><script>\r\n" +
        entries + (drawData ? "function\tDrawData(){\r\n}\r\n" : "") +
        "</script></DIV></body></html>");
}

TEST(RdScriptPages, FrameNumberOfBothLayouts) {
    EXPECT_EQ(ParseRdScriptFrameNo(
                  "<html><frameset><frame src=\"/reserve/b_menu.htm\" name=\"menu\">"
                  "<frame src=\"/reserve/4711/reserve.htm\" name=\"main\"></frameset></html>"),
              4711);
    // The wanted frame first.
    EXPECT_EQ(ParseRdScriptFrameNo("<frame src=\"/reserve/815/reserve.htm\" name=\"main\"></html>"),
              815);
    EXPECT_EQ(ParseRdScriptFrameNo("<html><body>401 Unauthorized</body></html>"), 0);
}

TEST(RdScriptPages, ListOfThree) {
    const std::string entries =
        ListEntry(0, "12", "1", "ニュース", "0", "NHK総合", "毎日", "19:00", "19:30") +
        ListEntry(1, "15", "0", "ドラマ<br>前編", "1", "BS日テレ", "2004/05/01(土)", "21:00",
                  "22:54") +
        ListEntry(2, "3", "1", "映画", "0", "CS333", "毎月曜日", "23:30", "01:10");
    TRdScheduleItems items;
    items.Add();
    ParseRdScriptList(ListPage(entries), items);
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items[0].RdNo, 12);
    EXPECT_EQ(items[1].RdNo, 15);
    EXPECT_TRUE(items[0].Execution);
    EXPECT_FALSE(items[1].Execution);
    EXPECT_EQ(U(items[1].Title), "ドラマ前編");
    EXPECT_EQ(items[1].EncodeNo, 1);
    EXPECT_EQ(U(items[1].ChannelText), "BS日テレ");
    EXPECT_EQ(items[0].DateTimeStart.Mode, 8);
    EXPECT_EQ(items[1].DateTimeStart.Mode, 0);
    EXPECT_EQ(items[1].DateTimeStart.Yer, 2004);
    EXPECT_EQ(items[2].DateTimeStart.Mode, 2);
    EXPECT_EQ(items[1].DateTimeStop.Hou, 22);
    EXPECT_EQ(items[1].DateTimeStop.Min, 54);
    EXPECT_EQ(items[2].DateTimeStop.Hou, 1);
}

TEST(RdScriptPages, ListWithoutDrawDataIsEmpty) {
    TRdScheduleItems items;
    ParseRdScriptList(
        ListPage(ListEntry(0, "1", "1", "x", "0", "c", "毎日", "01:00", "02:00"), false), items);
    EXPECT_EQ(items.Count(), 0);
}

// "c1[1]" never reads the entry of item 10: the marker includes "]=\"".
TEST(RdScriptPages, ElevenEntries) {
    std::string entries;
    for (int i = 0; i < 11; ++i)
        entries += ListEntry(i, std::to_string(100 + i), "1", "T" + std::to_string(i), "0", "c",
                             "毎日", "01:00", "02:00");
    TRdScheduleItems items;
    ParseRdScriptList(ListPage(entries), items);
    ASSERT_EQ(items.Count(), 11);
    EXPECT_EQ(items[1].RdNo, 101);
    EXPECT_EQ(items[1].Title, "T1");
    EXPECT_EQ(items[10].RdNo, 110);
}

// The list read the plain way: every value searched from the start of the region.
std::vector<std::vector<SjisString>> NaiveList(std::string_view page) {
    std::string_view rest = page;
    const SjisString region = TakeBetween("<DIV ID=\"DrawArea\">", "function\tDrawData(){", rest);
    std::vector<std::vector<SjisString>> rows;
    for (int i = 0; !region.empty(); ++i) {
        std::vector<SjisString> row;
        for (int k = 1; k <= 8; ++k)
            row.push_back(PeekBetween("c" + std::to_string(k) + "[" + std::to_string(i) + "]=\"",
                                      "\"", region));
        if (row[0].empty()) break;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Out of order, repeated, zero-padded and embedded markers, and a value without its end.
TEST(RdScriptPages, ListReadsTheFirstOfEachMarker) {
    const SjisString page = ListPage(
        "c1[1]=\"20\";c3[1]=\"second\";c3[1]=\"again\";xc1[0]=\"10\";c1[01]=\"99\";"
        "c5[0]=\"NHK\";c7[0]=\"01:02\";c3[0]=\"first\";c1[2]=\"30\";c1[3]=\"\";c1[4]=\"40\";"
        "c2[2]=\"1\";c8[2]=\"23:4");
    const auto naive = NaiveList(page);
    TRdScheduleItems items;
    ParseRdScriptList(page, items);
    ASSERT_EQ(items.Count(), 3);
    ASSERT_EQ(naive.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& row = naive[static_cast<size_t>(i)];
        EXPECT_EQ(items[i].RdNo, std::stoi(row[0]));
        EXPECT_EQ(items[i].Execution, row[1] == "1");
        EXPECT_EQ(items[i].Title, row[2]);
        EXPECT_EQ(items[i].ChannelText, row[4]);
    }
    EXPECT_EQ(items[1].Title, "second");
    EXPECT_EQ(items[0].RdNo, 10);
    EXPECT_EQ(items[0].DateTimeStart.Min, 2);
    EXPECT_EQ(items[2].Execution, true);
}

SjisString Arrays() {
    return S(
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

TEST(RdScriptPages, OptionArrays) {
    TRdScheduleItems items;
    items.Add().ChannelText = "BS1";
    ParseRdScriptOptions(Arrays(), items);
    EXPECT_EQ(items.ChannelValues, (std::vector<SjisString>{"10", "11", "12", "1", "3", "5", "7",
                                                            "9", "11", "13", "15", "101"}));
    EXPECT_EQ(items.ChannelTags, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 4}));
    EXPECT_EQ(U(items.ChannelTexts[1]), "地上D");
    EXPECT_EQ(items.ChannelTexts[11], "BS1");
    EXPECT_EQ(items[0].ChannelNo, 101);
    // Quoted items may hold commas; a fourth priority is ignored.
    EXPECT_EQ(items.PriorityValues, (std::array<SjisString, 3>{"255", "1, 2", "0"}));
    EXPECT_EQ(items.FolderTexts, (std::vector<SjisString>{S("ルート"), S("ドラマ")}));
    EXPECT_EQ(items.FolderValues, (std::vector<SjisString>{"0", "1"}));
    EXPECT_EQ(items.GenreValues, (std::vector<SjisString>{"20", "21", "22", "23"}));
    EXPECT_EQ(U(items.GenreTexts[3]), "アニメ");

    TRdScheduleItems none;
    ParseRdScriptOptions("<html></html>", none);
    EXPECT_TRUE(none.ChannelValues.empty());
    EXPECT_TRUE(none.FolderTexts.empty());
    EXPECT_TRUE(none.GenreValues.empty());
}

SjisString DetailPage(const std::string& medium, const std::string& rate,
                      const std::string& autoDelete = "0") {
    return S(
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

TEST(RdScriptPages, DetailFields) {
    TRdScheduleItems lists;
    ParseRdScriptOptions(Arrays(), lists);
    TRdSchedulelItem item;
    ParseRdScriptDetail(DetailPage("2", "45", "254"), lists, item);
    EXPECT_TRUE(item.HasDetail);
    EXPECT_EQ(U(item.Folder), "ドラマ");
    EXPECT_EQ(item.Genre, 2);
    // The fifth entry tagged 2 (the BS analogue array) is at value position 9.
    EXPECT_EQ(item.ChannelStr, "2,4,9");
    EXPECT_EQ(item.RecRate, 2);
    EXPECT_EQ(item.RecAudio, 2);
    EXPECT_EQ(item.RecDvdr, 1);
    EXPECT_EQ(item.Aspect, 1);
    EXPECT_EQ(item.AudioAutoChapter, 1);
    EXPECT_EQ(item.AudioLine, 3);
    EXPECT_EQ(item.DvdChChapter, 4);
    EXPECT_EQ(U(item.Comment), "前編 \\\"予告\\\"");
    EXPECT_EQ(item.EncodeNo, 1);
    EXPECT_EQ(item.RecPriority, 2);
    EXPECT_TRUE(item.AutoDel);
    EXPECT_TRUE(item.TitleLink);
    EXPECT_EQ(item.SportExt, 3);

    // Fewer than five entries with the tag: position 0.
    TRdScheduleItems few;
    TRdSchedulelItem other;
    ParseRdScriptDetail(DetailPage("2", "0"), few, other);
    EXPECT_EQ(other.ChannelStr, "2,4,0");
    ParseRdScriptDetail(DetailPage("5", "0"), lists, other);
    EXPECT_EQ(other.ChannelStr, "5,6,0");
}

TEST(RdScriptPages, DetailStopsAtTheFirstNonsense) {
    TRdScheduleItems lists;
    struct Case {
        const char* medium;
        const char* rate;
        const char* channel;  // ChannelStr afterwards
    };
    const Case cases[] = {
        {"7", "0", "old"}, {"x", "0", "old"}, {"1", "46", "1,0,0"}, {"1", "-1", "1,0,0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.medium) + "/" + c.rate);
        TRdSchedulelItem item;
        item.ChannelStr = "old";
        item.RecRate = 7;
        item.Comment = "keep";
        ParseRdScriptDetail(DetailPage(c.medium, c.rate), lists, item);
        EXPECT_TRUE(item.HasDetail);
        EXPECT_EQ(U(item.Folder), "ドラマ");  // read before the failure
        EXPECT_EQ(item.ChannelStr, c.channel);
        EXPECT_EQ(item.RecRate, 7);
        EXPECT_EQ(item.Comment, "keep");
    }
}

TEST(RdScriptPages, RateMap) {
    const std::pair<int, int> map[] = {{0, 0},  {1, 1},   {2, 5},  {3, 6},   {4, 7},
                                       {5, 3},  {6, 4},   {7, 8},  {43, 44}, {44, 44},
                                       {45, 2}, {46, -1}, {-1, -1}};
    for (const auto& [recorder, position] : map)
        EXPECT_EQ(RdScriptRatePosition(recorder), position) << recorder;
    // Posted by the rate's name.
    const std::pair<int, const char*> codes[] = {{0, "1"},    {1, "2"},    {2, "9201"}, {3, "1000"},
                                                 {4, "1400"}, {5, "4"},    {6, "5"},    {7, "7"},
                                                 {8, "2000"}, {44, "9200"}};
    for (const auto& [position, code] : codes)
        EXPECT_EQ(RdScriptRateCode(position), code) << position;
}

TEST(RdScriptPages, EntryForm) {
    TRdScheduleItems lists;
    ParseRdScriptOptions(Arrays(), lists);
    TRdSchedulelItem item;
    item.Execution = true;
    item.Title = S("ニュース&天気");
    item.Comment = S("説明");
    item.Genre = 1;
    item.EncodeNo = 1;
    item.ChannelStr = "2,4,9";
    item.RecPriority = 1;
    item.DateTimeStart = TRdSchedulelDateTime(2004, 5, 1, 21, 0);
    item.DateTimeStop = TRdSchedulelDateTime(2004, 5, 1, 22, 54);
    item.DateTimeStart.SetMode(8);
    item.RecRate = 2;
    item.Folder = "1";
    item.AutoDel = true;
    item.SportExt = 4;
    std::vector<std::string> lines;
    for (const SjisString& line : RdScriptEntryForm(item, lists)) lines.push_back(U(line));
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
    item.ChannelStr = "40,1";
    item.RecPriority = 9;
    item.DateTimeStart.SetMode(0);
    lines.clear();
    for (const SjisString& line : RdScriptEntryForm(item, lists)) lines.push_back(U(line));
    for (const char* expected : {"broadcast=", "channel_list=1", "rec_priority=", "channel_no=10",
                                 "maiyoubi_type=0", "date=2004/05/01(土)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

}  // namespace
