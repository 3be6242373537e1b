#include "records/reservation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fakes.h"
#include "base/files.h"
#include "records/recorder_models.h"
#include "text_support.h"

namespace {

// 2004-05-01 was a Saturday (weekday 7).
TRdSchedulelDateTime At(int y, int mo, int d, int h, int mi, int mode = 0) {
    TRdSchedulelDateTime t(y, mo, d, h, mi);
    t.SetMode(mode);
    return t;
}

struct ModeCase {
    int mode;
    std::set<int> recursOn;
    const char* formCode;  // mode 0: the date
    const char* display;   // DisplayText("yy/mm/dd(aaa)")
    int repeatKind;
};

TEST(RdSchedulelDateTime, RepeatModeTable) {
    const ModeCase cases[] = {
        {0, {7}, "2004/05/01(土)", "04/05/01(土)", 1},
        {1, {1}, "1", "  毎週日曜日", 2},
        {2, {2}, "2", "  毎週月曜日", 2},
        {3, {3}, "3", "  毎週火曜日", 2},
        {4, {4}, "4", "  毎週水曜日", 2},
        {5, {5}, "5", "  毎週木曜日", 2},
        {6, {6}, "6", "  毎週金曜日", 2},
        {7, {7}, "7", "  毎週土曜日", 2},
        {8, {1, 2, 3, 4, 5, 6, 7}, "11", "        毎日", 0},
        {9, {2, 3, 4, 5}, "8", "  月～木曜日", 0},
        {10, {2, 3, 4, 5, 6}, "9", "  月～金曜日", 0},
        {11, {2, 3, 4, 5, 6, 7}, "10", "  月～土曜日", 0},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        TRdSchedulelDateTime t = At(2004, 5, 1, 21, 0, c.mode);
        EXPECT_EQ(t.Mode, c.mode);
        for (int w = 1; w <= 7; ++w) {
            EXPECT_EQ(t.RecursOn(w), c.recursOn.count(w) == 1) << "weekday " << w;
            // The weekday flags follow the mode; a one-time date sets none.
            EXPECT_EQ(t.Days(w), c.mode != 0 && c.recursOn.count(w) == 1) << "weekday " << w;
        }
        EXPECT_EQ(U(t.FormDateText()), c.formCode);
        EXPECT_EQ(U(t.DisplayText("yy/mm/dd(aaa)")), c.display);
        EXPECT_EQ(t.DisplayText("yy/mm/dd(aaa)").size(), 12u);
        EXPECT_EQ(t.RepeatKind(), c.repeatKind);
    }
}

TEST(RdSchedulelDateTime, ModeOutsideTableIsOnce) {
    TRdSchedulelDateTime t = At(2004, 5, 3, 0, 0, 12);
    EXPECT_EQ(t.Mode, 0);
    t.SetMode(-1);
    EXPECT_EQ(t.Mode, 0);
    EXPECT_TRUE(t.RecursOn(2));  // 2004-05-03 is a Monday
}

TEST(RdSchedulelDateTime, DisplayFormatsAndPadding) {
    TRdSchedulelDateTime t = At(2004, 5, 3, 7, 5);
    EXPECT_EQ(U(t.DisplayText("mm/dd(aaa)")), "   05/03(月)");
    EXPECT_EQ(U(FormatRdDateTime("yyyy/m/d hh:mm:ss aaaa", t)), "2004/5/3 07:05:00 月曜日");
    EXPECT_EQ(U(FormatRdDateTime("hh:nn \"yy\"", t)), "07:05 yy");
    // Longer texts are not cut.
    EXPECT_EQ(U(t.DisplayText("yyyy/mm/dd(aaa)")), "2004/05/03(月)");
    for (int w = 1; w <= 7; ++w) EXPECT_EQ(JapaneseWeekdayName(w).size(), 2u);
    EXPECT_EQ(U(JapaneseWeekdayName(1)), "日");
}

TEST(RdSchedulelDateTime, TextSetters) {
    TRdSchedulelDateTime t;
    t.SetDateText("2004/05/01(土)");
    EXPECT_EQ((std::vector<int>{t.Yer, t.Mon, t.Day}), (std::vector<int>{2004, 5, 1}));
    t.SetDateText("ab/cd");  // non-numbers and missing characters give 0
    EXPECT_EQ((std::vector<int>{t.Yer, t.Mon, t.Day}), (std::vector<int>{0, 0, 0}));
    t.SetTimeText("21:07");
    EXPECT_EQ(t.Hou, 21);
    EXPECT_EQ(t.Min, 7);
    t.SetTimeText("9");
    EXPECT_EQ(t.Hou, 9);
    EXPECT_EQ(t.Min, 0);
}

TEST(RdSchedulelDateTime, ToggleRepeat) {
    const DateTime today{2004, 5, 5, 13, 0, 0};  // a Wednesday
    struct Case {
        TRdSchedulelDateTime from;
        TRdSchedulelDateTime to;
    } cases[] = {
        // Once becomes weekly on its date's weekday; the date stays.
        {At(2004, 5, 1, 21, 0, 0), At(2004, 5, 1, 21, 0, 7)},
        // Weekly becomes the next such date counted from today...
        {At(2004, 1, 1, 21, 0, 2), At(2004, 5, 10, 21, 0, 0)},
        // ...today included,
        {At(2004, 1, 1, 6, 30, 4), At(2004, 5, 5, 6, 30, 0)},
        {At(2004, 1, 1, 6, 30, 3), At(2004, 5, 11, 6, 30, 0)},
        // and the multi-day modes stay.
        {At(2004, 1, 1, 6, 30, 8), At(2004, 1, 1, 6, 30, 8)},
        {At(2004, 1, 1, 6, 30, 11), At(2004, 1, 1, 6, 30, 11)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from.Mode));
        c.from.ToggleRepeat(today);
        EXPECT_EQ(c.from.Mode, c.to.Mode);
        EXPECT_EQ(c.from.Compare(c.to), 0);
    }
}

TEST(RdSchedulelDateTime, RecordReadsDefaults) {
    TRdSchedulelDateTime t = At(2004, 5, 1, 21, 0, 3);
    TStringListEx r;
    t.WriteTo(r);
    EXPECT_EQ(r.Lines,
              (std::vector<SjisString>{"Mode=3", "Yer=2004", "Mon=5", "Day=1", "Hou=21", "Min=0"}));
    TRdSchedulelDateTime u = At(1999, 1, 2, 3, 4, 5);
    u.ReadFrom(TStringListEx({"Yer=2010", "Min=x"}));  // no "Mode": 0; others kept
    EXPECT_EQ(u.Mode, 0);
    EXPECT_EQ(u.Compare(At(2010, 1, 2, 3, 4)), 0);
    u.ReadFrom(TStringListEx({"Mode=99"}));
    EXPECT_EQ(u.Mode, 0);
}

// --- the reservation record ---

TEST(RdSchedulelItem, DefaultsAndListSetters) {
    TRdSchedulelItem item;
    EXPECT_EQ(U(item.Name), "初期設定");
    EXPECT_EQ(U(item.Folder), "ルート");
    EXPECT_EQ(item.LinkMode, -1);
    EXPECT_EQ(item.LinkGenru, -1);
    EXPECT_FALSE(item.LinkStatus.Any());

    struct Case {
        const char* text;
        int mode;
        std::vector<int> date;
    } cases[] = {
        {"2004/05/01(土)", 0, {2004, 5, 1}},
        {"毎月～金", 10, {1999, 9, 9}},  // the date numbers stay
        {"毎日曜日", 1, {1999, 9, 9}},
        {"毎日", 8, {1999, 9, 9}},
        {"毎月～土", 11, {1999, 9, 9}},
        {"毎週日曜日", 0, {0, 0, 0}},  // the display name is no list-page text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TRdSchedulelItem r;
        r.DateTimeStart.SetFields(1999, 9, 9, 10, 0);
        r.DateTimeStart.SetMode(3);
        r.SetDateFromList(J(c.text));
        const auto& s = r.DateTimeStart;
        EXPECT_EQ(s.Mode, c.mode);
        EXPECT_EQ((std::vector<int>{s.Yer, s.Mon, s.Day}), c.date);
        EXPECT_EQ(r.DateTimeStop.Mode, c.mode);
        EXPECT_EQ(r.DateTimeStop.Compare(s), 0);
    }

    TRdSchedulelItem r;
    r.SetTimesFromList("21:00-22:54");
    EXPECT_EQ(r.DateTimeStart.MinuteOfDay(), 21 * 60);
    EXPECT_EQ(r.DateTimeStop.MinuteOfDay(), 22 * 60 + 54);
    r.SetTimesFromList("21:00");  // a cut-off text leaves a zero stop, no fault
    EXPECT_EQ(r.DateTimeStop.MinuteOfDay(), 0);

    r.SetMediumName("DVD");
    r.SetRateName("MN9.2");
    r.SetAudioName("D2");
    EXPECT_EQ((std::vector<int>{r.RecMedhia, r.RecRate, r.RecAudio}), (std::vector<int>{1, 44, 1}));
    r.SetMediumName("x");
    r.SetRateName("MN 9.2");
    r.SetAudioName("L-PCM");
    EXPECT_EQ((std::vector<int>{r.RecMedhia, r.RecRate, r.RecAudio}), (std::vector<int>{0, 0, 2}));
}

// Every stored field set to a non-default value.
void FillAll(TRdSchedulelItem& r) {
    r.Execution = true;
    r.Title = J("ニュース, 7 & 天気");
    r.ChannelStr = "2,4,17";
    r.DateTimeStart = At(2004, 5, 1, 23, 30, 0);
    r.DateTimeStop = At(2004, 5, 1, 0, 45, 0);
    r.RecMedhia = 2;
    r.RecRate = 44;
    r.RecAudio = 2;
    r.RecDvdr = 2;
    r.Genre = 7;
    r.Comment = J("一行目\r\n二行目");
    r.HighRateSaved = true;
    r.SilentCut = true;
    r.Aspect = 1;
    r.AudioAutoChapter = 1;
    r.Folder = J("ドラマ");
    r.AudioLine = 3;
    r.DvdChChapter = 4;
    r.EncodeNo = 1;
    r.RecPriority = 2;
    r.AutoDel = true;
    r.TitleLink = true;
    r.SportExt = 4;
}

void ExpectStoredFieldsEqual(const TRdSchedulelItem& a, const TRdSchedulelItem& b) {
    EXPECT_EQ(a.Execution, b.Execution);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.ChannelStr, b.ChannelStr);
    EXPECT_EQ(a.DateTimeStart.Mode, b.DateTimeStart.Mode);
    EXPECT_EQ(a.DateTimeStart.Compare(b.DateTimeStart), 0);
    EXPECT_EQ(a.DateTimeStop.Mode, b.DateTimeStop.Mode);
    EXPECT_EQ(a.DateTimeStop.Compare(b.DateTimeStop), 0);
    EXPECT_EQ(a.RecMedhia, b.RecMedhia);
    EXPECT_EQ(a.RecRate, b.RecRate);
    EXPECT_EQ(a.RecAudio, b.RecAudio);
    EXPECT_EQ(a.RecDvdr, b.RecDvdr);
    EXPECT_EQ(a.Genre, b.Genre);
    EXPECT_EQ(a.Comment, b.Comment);
    EXPECT_EQ(a.HighRateSaved, b.HighRateSaved);
    EXPECT_EQ(a.SilentCut, b.SilentCut);
    EXPECT_EQ(a.Aspect, b.Aspect);
    EXPECT_EQ(a.AudioAutoChapter, b.AudioAutoChapter);
    EXPECT_EQ(a.Folder, b.Folder);
    EXPECT_EQ(a.AudioLine, b.AudioLine);
    EXPECT_EQ(a.DvdChChapter, b.DvdChChapter);
    EXPECT_EQ(a.EncodeNo, b.EncodeNo);
    EXPECT_EQ(a.RecPriority, b.RecPriority);
    EXPECT_EQ(a.AutoDel, b.AutoDel);
    EXPECT_EQ(a.TitleLink, b.TitleLink);
    EXPECT_EQ(a.SportExt, b.SportExt);
}

TEST(RdSchedulelItem, RecordKeysAndCodes) {
    TRdSchedulelItem r;
    FillAll(r);
    TStringListEx rec;
    r.WriteTo(rec);
    std::vector<std::string> keys;
    for (const auto& line : rec.Lines) keys.emplace_back(TStringListEx::KeyOf(line));
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "Execution", "Title",         "ChannelStr",   "DateTimeStart", "DateTimeStop",
                  "RecMedhia", "RecRate",       "RecAudio",     "RecDvdr",       "Genre",
                  "Comment",   "HighRateSaved", "SilentCut",    "Aspect",        "AudioAutoChapter",
                  "Folder",    "AudioLine",     "DvdChChapter", "EncodeNo",      "RecPriority",
                  "AutoDel",   "TitleLink",     "SportExt"}));
    EXPECT_EQ(U(rec.ReadString("RecMedhia", "")), "AB面");  // the name
    EXPECT_EQ(rec.ReadString("RecRate", ""), "9200");       // the file code
    EXPECT_EQ(rec.ReadString("RecDvdr", ""), "5");
    EXPECT_EQ(rec.ReadString("Aspect", ""), "2");
    EXPECT_EQ(rec.ReadString("DvdChChapter", ""), "16");
    EXPECT_EQ(rec.ReadString("AudioLine", ""), "4");
    EXPECT_EQ(rec.ReadString("DateTimeStart", ""), "Mode=0,Yer=2004,Mon=5,Day=1,Hou=23,Min=30");
}

TEST(RdSchedulelItem, AssignCopiesAllButRdNo) {
    TRdSchedulelItem a, b;
    FillAll(a);
    a.HasDetail = true;
    a.ChannelText = "12";
    a.ChannelNo = 12;
    a.Name = "x";
    a.LinkEnabled = true;
    a.LinkMode = 2;
    a.LinkGenru = 3;
    a.LinkStatus.SetValue(MarkTalkFirst, true);
    a.RdNo = 17;
    b.RdNo = 5;
    b.Assign(a);
    EXPECT_EQ(b.RdNo, 5);
    ExpectStoredFieldsEqual(a, b);
    EXPECT_TRUE(b.HasDetail);
    EXPECT_EQ(b.ChannelText, "12");
    EXPECT_EQ(b.ChannelNo, 12);
    EXPECT_TRUE(b.SameSettings(a));
    b.LinkStatus.SetValue(MarkTalkLast, true);
    EXPECT_FALSE(b.SameSettings(a));
}

TEST(RdSchedulelItem, MergeDetailAndApplyPreset) {
    TRdSchedulelItem detail, r;
    FillAll(detail);
    detail.HasDetail = true;
    r.MergeDetail(detail);
    EXPECT_TRUE(r.HasDetail);
    EXPECT_EQ(r.Folder, detail.Folder);
    EXPECT_EQ((std::vector<int>{r.Aspect, r.AudioAutoChapter, r.AudioLine, r.DvdChChapter,
                                r.RecPriority, r.AutoDel, r.TitleLink, r.SportExt}),
              (std::vector<int>{1, 1, 3, 4, 2, 1, 1, 4}));
    EXPECT_EQ(r.RecRate, 0);  // not a detail field
    EXPECT_TRUE(r.Title.empty());

    TRdSchedulelItem preset, s;
    FillAll(preset);
    preset.LinkEnabled = true;
    preset.LinkGenru = 2;
    preset.LinkMode = 1;
    s.ApplyPreset(preset);
    EXPECT_EQ((std::vector<int>{s.RecMedhia, s.RecRate, s.RecAudio, s.RecDvdr, s.HighRateSaved,
                                s.SilentCut, s.Aspect, s.AudioAutoChapter, s.AudioLine,
                                s.LinkEnabled, s.LinkGenru, s.LinkMode}),
              (std::vector<int>{2, 44, 2, 2, 1, 1, 1, 1, 3, 1, 2, 1}));
    EXPECT_EQ(s.DvdChChapter, 0);  // not a preset field
    EXPECT_EQ(s.EncodeNo, 0);
}

// --- the list ---

TEST(RdScheduleItems, AssignFromAndMergeDetails) {
    TRdScheduleItems a, b;
    a.FolderValues = {"0"};
    a.FolderTexts = {J("ルート")};
    a.GenreValues = {"1", "2"};
    a.GenreTexts = {"g1", "g2"};
    a.ChannelValues = {"4", "8"};
    a.ChannelTexts = {"CH4", "CH8"};
    a.ChannelTags = {1, 2};
    a.SetPriorityValue(1, "p");
    a.Add().Title = "one";
    a.Add().Title = "two";
    a.Items(1).RdNo = 9;
    b.Add();
    b.AssignFrom(a);
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b[1].Title, "two");
    EXPECT_EQ(b[1].RdNo, 0);  // copies go through Assign
    EXPECT_EQ(b.ChannelTags, a.ChannelTags);
    EXPECT_EQ(b.GenreTexts, a.GenreTexts);
    EXPECT_EQ(b.FolderTexts, a.FolderTexts);
    EXPECT_EQ(b.PriorityValue(1), "");  // priorities are not copied
    EXPECT_EQ(a.PriorityValue(1), "p");
    EXPECT_EQ(a.PriorityValue(3), "");
    EXPECT_EQ(a.PriorityValue(-1), "");

    TRdScheduleItems details;
    details.Add().Folder = "f0";
    details.Add().Folder = "f1";
    details.Add().Folder = "f2";  // one more than the list holds: ignored
    b.MergeDetails(details);
    EXPECT_EQ(b[0].Folder, "f0");
    EXPECT_EQ(b[1].Folder, "f1");
    b.Remove(0);
    b.Remove(5);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(b[0].Title, "two");
}

TEST(ReservationFile, RoundTripOnDisk) {
    TempDir dir;
    TRdScheduleItems list;
    FillAll(list.Add());
    TRdSchedulelItem& weekly = list.Add();
    weekly.Title = "weekly";
    weekly.DateTimeStart = At(2004, 5, 3, 21, 0, 10);
    weekly.DateTimeStop = At(2004, 5, 3, 22, 54, 10);
    list.Add();  // all defaults
    const auto path = dir / "backup.rdr";
    ASSERT_TRUE(list.SaveToFile(path));

    const auto lines = ReadFileLines(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(ReadFileBytes(path).substr(0, 3), "1\r\n");
    // Nested date-time records are escaped once more.
    EXPECT_NE(lines[2].find("DateTimeStart=Mode=10&cYer=2004&cMon=5"), std::string::npos);

    TRdScheduleItems back;
    back.Add().Title = "stale";
    ASSERT_TRUE(back.LoadFromFile(path));
    ASSERT_EQ(back.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectStoredFieldsEqual(back[i], list[i]);
    }
    EXPECT_EQ(U(back[2].Folder), "ルート");
}

TEST(ReservationFile, LoadingRules) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool ok;
        int count;
    } cases[] = {
        {"v2.rdr", {"2", "Title=a"}, false, 0},
        {"garbage.rdr", {"x", "Title=a"}, false, 0},
        {"empty.rdr", {}, false, 0},
        {"versiononly.rdr", {"1"}, true, 0},
        {"blank.rdr", {"1", "Title=a", "", "Title=b"}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.WriteSjis(c.name, c.lines);
        TRdScheduleItems list;
        list.Add();
        EXPECT_EQ(list.LoadFromFile(dir / c.name), c.ok);
        EXPECT_EQ(list.Count(), c.count);
    }
    TRdScheduleItems list;
    list.Add();
    EXPECT_FALSE(list.LoadFromFile(dir / "missing.rdr"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.LoadFromFile(dir.path()));  // a folder is no file
}

TEST(ReservationFile, CodesAndDefaultsOnReading) {
    TRdScheduleItems list;
    ASSERT_TRUE(list.LoadReservationLines(
        {"1", "RecRate=4,RecMedhia=DVD,RecDvdr=4,Aspect=2,RecPriority=7,SportExt=9",
         "RecRate=77,RecAudio=3,Folder=,Genre=x,EncodeNo=2"}));
    const TRdSchedulelItem& a = list[0];
    EXPECT_EQ(a.RecRate, 2);  // the first position with code "4": "ｼﾞｬｽﾄ"
    EXPECT_EQ(U(RateName(a.RecRate)), "ｼﾞｬｽﾄ");
    EXPECT_EQ(a.RecMedhia, 1);
    EXPECT_EQ(a.RecDvdr, 1);
    EXPECT_EQ(a.Aspect, 1);
    EXPECT_EQ(a.RecPriority, 0);  // outside the three priorities
    EXPECT_EQ(a.SportExt, 0);     // no such code
    EXPECT_EQ(U(a.Folder), "ルート");
    const TRdSchedulelItem& b = list[1];
    EXPECT_EQ(b.RecRate, 0);  // unknown code
    EXPECT_EQ(b.RecAudio, 2);
    EXPECT_EQ(U(b.Folder), "ルート");  // empty value: the default
    EXPECT_EQ(b.Genre, 0);
    EXPECT_EQ(b.EncodeNo, 2);
    EXPECT_FALSE(b.Execution);
    EXPECT_EQ(U(b.Name), "初期設定");
}

TEST(ReservationFile, LoneLineBreaksDoNotSplitARecord) {
    TempDir dir;
    TRdScheduleItems list;
    list.Add().Comment = "a\nb\rc";
    list.Add().Title = "next";
    ASSERT_TRUE(list.SaveToFile(dir / "x.rdr"));
    TRdScheduleItems back;
    ASSERT_TRUE(back.LoadFromFile(dir / "x.rdr"));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[0].Comment, "a\r\nb\r\nc");
    EXPECT_EQ(back[1].Title, "next");
}

TEST(ReservationFile, FailedWriteReturnsFalseAndKeepsOldFile) {
    TempDir dir;
    TRdScheduleItems list;
    list.Add().Title = "a";
    EXPECT_FALSE(list.SaveToFile(dir / "no-such-folder" / "x.rdr"));
    // A folder in the way cannot be replaced; it stays as it was.
    std::filesystem::create_directory(dir / "taken.rdr");
    WriteFileAtomic(dir / "taken.rdr" / "inside.txt", "old");
    EXPECT_FALSE(list.SaveToFile(dir / "taken.rdr"));
    EXPECT_EQ(ReadFileBytes(dir / "taken.rdr" / "inside.txt"), "old");
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// --- the conflict test ---

struct ConflictCase {
    const char* what;
    TRdSchedulelDateTime aStart, aStop;
    int aEncoder;
    TRdSchedulelDateTime bStart, bStop;
    int bEncoder;
    bool conflict;
};

// Weekdays: 2004-05-03 Monday, 05-04 Tuesday, 05-05 Wednesday, 05-10 Monday.
TEST(FindConflict, Table) {
    const ConflictCase cases[] = {
        // Both within one day (k = 0).
        {"same day, overlapping", At(2004, 5, 3, 20, 0), At(2004, 5, 3, 21, 0), 0,
         At(2004, 5, 3, 20, 30), At(2004, 5, 3, 22, 0), 0, true},
        {"B inside A", At(2004, 5, 3, 20, 0), At(2004, 5, 3, 23, 0), 0, At(2004, 5, 3, 21, 0),
         At(2004, 5, 3, 22, 0), 0, true},
        {"A inside B", At(2004, 5, 3, 21, 0), At(2004, 5, 3, 22, 0), 0, At(2004, 5, 3, 20, 0),
         At(2004, 5, 3, 23, 0), 0, true},
        {"ends touch at 21:00", At(2004, 5, 3, 20, 0), At(2004, 5, 3, 21, 0), 0,
         At(2004, 5, 3, 21, 0), At(2004, 5, 3, 22, 0), 0, true},
        {"touch the other way", At(2004, 5, 3, 21, 0), At(2004, 5, 3, 22, 0), 0,
         At(2004, 5, 3, 20, 0), At(2004, 5, 3, 21, 0), 0, true},
        {"apart by a minute", At(2004, 5, 3, 20, 0), At(2004, 5, 3, 20, 59), 0,
         At(2004, 5, 3, 21, 0), At(2004, 5, 3, 22, 0), 0, false},
        {"different encoders", At(2004, 5, 3, 20, 0), At(2004, 5, 3, 21, 0), 0,
         At(2004, 5, 3, 20, 0), At(2004, 5, 3, 21, 0), 1, false},
        {"same times, next day", At(2004, 5, 4, 20, 0), At(2004, 5, 4, 21, 0), 0,
         At(2004, 5, 3, 20, 0), At(2004, 5, 3, 21, 0), 0, false},
        // One-time reservations compare weekdays, not calendar dates.
        {"once on two Mondays", At(2004, 5, 10, 20, 0), At(2004, 5, 10, 21, 0), 0,
         At(2004, 5, 3, 20, 0), At(2004, 5, 3, 21, 0), 0, true},
        // A within one day, B past midnight.
        {"A late on B's day (k=0)", At(2004, 5, 3, 23, 30), At(2004, 5, 3, 23, 50), 0,
         At(2004, 5, 3, 23, 0), At(2004, 5, 3, 1, 0), 0, true},
        {"A next morning (k=+1)", At(2004, 5, 4, 0, 30), At(2004, 5, 4, 2, 0), 0,
         At(2004, 5, 3, 23, 0), At(2004, 5, 3, 1, 0), 0, true},
        {"A morning of B's day", At(2004, 5, 3, 0, 30), At(2004, 5, 3, 2, 0), 0,
         At(2004, 5, 3, 23, 0), At(2004, 5, 3, 1, 0), 0, false},
        {"A next morning after B ended", At(2004, 5, 4, 1, 30), At(2004, 5, 4, 2, 0), 0,
         At(2004, 5, 3, 23, 0), At(2004, 5, 3, 1, 0), 0, false},
        // A past midnight, B within one day.
        {"B later on A's day (k=0)", At(2004, 5, 3, 23, 0), At(2004, 5, 3, 1, 0), 0,
         At(2004, 5, 3, 22, 0), At(2004, 5, 3, 23, 0), 0, true},
        {"B next morning (k=-1)", At(2004, 5, 3, 23, 0), At(2004, 5, 3, 1, 0), 0,
         At(2004, 5, 4, 0, 30), At(2004, 5, 4, 2, 0), 0, true},
        {"B morning of A's day", At(2004, 5, 3, 23, 0), At(2004, 5, 3, 1, 0), 0,
         At(2004, 5, 3, 0, 30), At(2004, 5, 3, 2, 0), 0, false},
        // Both past midnight.
        {"both past midnight, same day", At(2004, 5, 3, 23, 0), At(2004, 5, 3, 1, 0), 0,
         At(2004, 5, 3, 23, 30), At(2004, 5, 3, 0, 30), 0, true},
        {"both past midnight, a day apart", At(2004, 5, 4, 23, 0), At(2004, 5, 4, 1, 0), 0,
         At(2004, 5, 3, 23, 30), At(2004, 5, 3, 0, 30), 0, false},
        {"long one's evening meets the other's morning", At(2004, 5, 4, 22, 0),
         At(2004, 5, 4, 3, 0), 0, At(2004, 5, 3, 23, 0), At(2004, 5, 3, 22, 30), 0, true},
        {"and the other way round", At(2004, 5, 3, 23, 0), At(2004, 5, 3, 22, 30), 0,
         At(2004, 5, 4, 22, 0), At(2004, 5, 4, 3, 0), 0, true},
        // Repeating and once.
        {"A weekly Monday, B once on a Monday", At(2004, 1, 1, 20, 0, 2), At(2004, 1, 1, 21, 0, 2),
         0, At(2004, 5, 10, 20, 30), At(2004, 5, 10, 21, 30), 0, true},
        {"A weekly Monday, B once on a Tuesday", At(2004, 1, 1, 20, 0, 2), At(2004, 1, 1, 21, 0, 2),
         0, At(2004, 5, 4, 20, 30), At(2004, 5, 4, 21, 30), 0, false},
        {"A weekly Tuesday morning, B Monday night (k=+1)", At(2004, 1, 1, 0, 30, 3),
         At(2004, 1, 1, 2, 0, 3), 0, At(2004, 5, 3, 23, 0), At(2004, 5, 3, 1, 0), 0, true},
        {"A once Tuesday morning, B Mon-Fri nights (k=+1)", At(2004, 5, 4, 0, 30),
         At(2004, 5, 4, 2, 0), 0, At(2004, 1, 1, 23, 0, 10), At(2004, 1, 1, 1, 0, 10), 0, true},
        {"A once Monday morning, B Mon-Fri nights", At(2004, 5, 3, 0, 30), At(2004, 5, 3, 2, 0), 0,
         At(2004, 1, 1, 23, 0, 10), At(2004, 1, 1, 1, 0, 10), 0, false},
        {"A Saturday nights, B Sunday mornings (k=-1)", At(2004, 1, 1, 23, 0, 7),
         At(2004, 1, 1, 1, 0, 7), 0, At(2004, 1, 1, 0, 30, 1), At(2004, 1, 1, 2, 0, 1), 0, true},
        {"A Saturday nights, B Saturday mornings", At(2004, 1, 1, 23, 0, 7),
         At(2004, 1, 1, 1, 0, 7), 0, At(2004, 1, 1, 0, 30, 7), At(2004, 1, 1, 2, 0, 7), 0, false},
        {"both repeating, days overlap", At(2004, 1, 1, 20, 0, 9), At(2004, 1, 1, 21, 0, 9), 0,
         At(2004, 1, 1, 20, 0, 6), At(2004, 1, 1, 21, 0, 6), 1, false},
        {"Mon-Thu against Fridays", At(2004, 1, 1, 20, 0, 9), At(2004, 1, 1, 21, 0, 9), 0,
         At(2004, 1, 1, 20, 0, 6), At(2004, 1, 1, 21, 0, 6), 0, false},
        {"Mon-Fri against Fridays", At(2004, 1, 1, 20, 0, 10), At(2004, 1, 1, 21, 0, 10), 0,
         At(2004, 1, 1, 20, 0, 6), At(2004, 1, 1, 21, 0, 6), 0, true},
        {"every day against anything", At(2004, 1, 1, 20, 0, 8), At(2004, 1, 1, 21, 0, 8), 0,
         At(2004, 5, 5, 20, 0), At(2004, 5, 5, 20, 10), 0, true},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.what);
        TRdScheduleItems list;
        TRdSchedulelItem& b = list.Add();
        b.DateTimeStart = c.bStart;
        b.DateTimeStop = c.bStop;
        b.EncodeNo = c.bEncoder;
        TRdSchedulelItem a;
        a.DateTimeStart = c.aStart;
        a.DateTimeStop = c.aStop;
        a.EncodeNo = c.aEncoder;
        EXPECT_EQ(list.FindConflict(a, -1), c.conflict ? 0 : -1);
        EXPECT_EQ(list.FindConflict(a, 0), -1);  // the skipped item never conflicts
    }
}

TEST(FindConflict, FirstInListOrderOtherThanSkipped) {
    TRdScheduleItems list;
    for (int i = 0; i < 4; ++i) {
        TRdSchedulelItem& r = list.Add();
        const int hour = i == 0 ? 22 : 20;  // the first one is later
        r.DateTimeStart = At(2004, 5, 3, hour, 0);
        r.DateTimeStop = At(2004, 5, 3, hour + 1, 0);
    }
    TRdSchedulelItem a;
    a.DateTimeStart = At(2004, 5, 3, 20, 30);
    a.DateTimeStop = At(2004, 5, 3, 20, 45);
    EXPECT_EQ(list.FindConflict(a, -1), 1);
    EXPECT_EQ(list.FindConflict(a, 1), 2);
}

// --- presets ---

TEST(RdRecConfigItems, CreatedWithOneDefaultPreset) {
    TRdRecConfigItems presets;
    ASSERT_EQ(presets.Count(), 1);
    TRdSchedulelItem fresh;
    EXPECT_TRUE(presets[0].SameSettings(fresh));
}

TEST(RdRecConfigItems, RoundTripThroughSectionLines) {
    TRdRecConfigItems presets;
    presets[0].RecMedhia = 1;
    presets[0].RecRate = 2;
    presets[0].RecAudio = 2;
    TRdSchedulelItem& p = presets.Add();
    p.Name = J("映画用");
    p.RecMedhia = 2;
    p.RecRate = 44;
    p.RecAudio = 1;
    p.RecDvdr = 2;
    p.HighRateSaved = true;
    p.SilentCut = true;
    p.Aspect = 1;
    p.LinkEnabled = true;
    p.LinkGenru = 0;
    p.LinkMode = 3;
    p.LinkStatus.SetValue(MarkTalkFirst, true);
    p.LinkStatus.SetValue(MarkTalkNoMoney, true);

    std::vector<SjisString> lines;
    presets.SaveToLines(lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Version=1");
    TStringListEx first;
    first.SplitFields(lines[1]);
    EXPECT_EQ(first.ReadString("RecMedhia", ""), "DVD");
    EXPECT_EQ(U(first.ReadString("RecRate", "")), "ｼﾞｬｽﾄ");
    EXPECT_EQ(first.ReadString("RecAudio", ""), "L-PCM");

    TRdRecConfigItems back;
    EXPECT_EQ(back.LoadFromLines(lines), TRdRecConfigItems::Loaded);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[0].RecMedhia, 1);
    EXPECT_EQ(back[0].RecRate, 2);
    EXPECT_TRUE(back.SameAs(presets));
    EXPECT_TRUE(back[1].LinkStatus.Value(MarkTalkNoMoney));
    back[1].LinkMode = 4;
    EXPECT_FALSE(back.SameAs(presets));

    TRdRecConfigItems copy;
    copy.AssignFrom(presets);
    EXPECT_TRUE(copy.SameAs(presets));
    copy.Remove(0);
    EXPECT_FALSE(copy.SameAs(presets));
}

TEST(RdRecConfigItems, ReadPresetDefaults) {
    TRdSchedulelItem p;
    p.LinkEnabled = true;
    p.LinkGenru = 5;
    p.LinkMode = 2;
    p.RecDvdr = 2;
    p.Aspect = 1;
    p.HighRateSaved = true;
    p.ReadPreset(TStringListEx({"Name=n", "RecDvdr=9", "RecRate=MN 9.2"}));
    EXPECT_EQ(p.Name, "n");
    EXPECT_TRUE(p.LinkEnabled);  // kept
    EXPECT_EQ(p.LinkGenru, 5);
    EXPECT_EQ(p.LinkMode, 2);
    EXPECT_EQ(p.RecDvdr, 0);  // outside the table
    EXPECT_EQ(p.Aspect, 0);   // missing numbers read as 0
    EXPECT_FALSE(p.HighRateSaved);
    EXPECT_EQ(p.RecRate, 0);  // the editor's spelling is no rate name
}

TEST(RdRecConfigItems, SectionVersions) {
    struct Case {
        const char* what;
        std::vector<SjisString> lines;
        int result;
        std::vector<std::string> names;
    } cases[] = {
        {"missing or empty section", {}, TRdRecConfigItems::OldFormat, {"default"}},
        {"other version", {"Version=2", "Name=a"}, TRdRecConfigItems::OldFormat, {"default"}},
        {"unreadable version", {"Version=x", "Name=a"}, TRdRecConfigItems::OldFormat, {"default"}},
        {"current", {"Version=1", "Name=a", "", "Name=b"}, TRdRecConfigItems::Loaded, {"a", "b"}},
        {"version only: no presets", {"version=1"}, TRdRecConfigItems::Loaded, {}},
        {"no version line", {"Name=a", "Name=b"}, TRdRecConfigItems::Loaded, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRdRecConfigItems presets;
        presets[0].Name = "default";
        EXPECT_EQ(presets.LoadFromLines(c.lines), c.result);
        std::vector<std::string> names;
        for (int i = 0; i < presets.Count(); ++i) names.push_back(presets[i].Name);
        EXPECT_EQ(names, c.names);
    }
}

TEST(RdRecConfigItems, LegacyFile) {
    TempDir dir;
    TRdRecConfigItems presets;
    EXPECT_EQ(presets.LoadLegacyFile(dir.path()), TRdRecConfigItems::NotFound);
    EXPECT_EQ(presets.Count(), 1);

    dir.WriteSjis("RateList.TXT", {"Name=標準,RecMedhia=DVD,RecRate=MN2.0,RecAudio=M2,LinkGenru=2",
                                   "Name=b,RecMedhia=AB面"});
    EXPECT_EQ(presets.LoadLegacyFile(dir.path()), TRdRecConfigItems::Loaded);
    ASSERT_EQ(presets.Count(), 2);
    EXPECT_EQ(U(presets[0].Name), "標準");
    EXPECT_EQ(presets[0].RecMedhia, 1);
    EXPECT_EQ(presets[0].RecRate, 8);
    EXPECT_EQ(presets[0].RecAudio, 1);
    EXPECT_EQ(presets[0].LinkGenru, 2);
    EXPECT_EQ(presets[1].RecMedhia, 2);

    // A folder of that name is no file.
    TempDir other;
    std::filesystem::create_directory(other / "ratelist.txt");
    EXPECT_EQ(presets.LoadLegacyFile(other.path()), TRdRecConfigItems::NotFound);
    EXPECT_EQ(presets.Count(), 2);
}

}  // namespace
