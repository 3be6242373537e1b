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
TRdSchedulelDateTime at(int y, int mo, int d, int h, int mi, int mode = 0) {
    TRdSchedulelDateTime t(y, mo, d, h, mi);
    t.setMode(mode);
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
        TRdSchedulelDateTime t = at(2004, 5, 1, 21, 0, c.mode);
        EXPECT_EQ(t.mode, c.mode);
        for (int w = 1; w <= 7; ++w) {
            EXPECT_EQ(t.recursOn(w), c.recursOn.count(w) == 1) << "weekday " << w;
            // The weekday flags follow the mode; a one-time date sets none.
            EXPECT_EQ(t.days(w), c.mode != 0 && c.recursOn.count(w) == 1) << "weekday " << w;
        }
        EXPECT_EQ(u(t.formDateText()), c.formCode);
        EXPECT_EQ(u(t.displayText("yy/mm/dd(aaa)")), c.display);
        EXPECT_EQ(t.displayText("yy/mm/dd(aaa)").size(), 12u);
        EXPECT_EQ(t.repeatKind(), c.repeatKind);
    }
}

TEST(RdSchedulelDateTime, ModeOutsideTableIsOnce) {
    TRdSchedulelDateTime t = at(2004, 5, 3, 0, 0, 12);
    EXPECT_EQ(t.mode, 0);
    t.setMode(-1);
    EXPECT_EQ(t.mode, 0);
    EXPECT_TRUE(t.recursOn(2));  // 2004-05-03 is a Monday
}

TEST(RdSchedulelDateTime, DisplayFormatsAndPadding) {
    TRdSchedulelDateTime t = at(2004, 5, 3, 7, 5);
    EXPECT_EQ(u(t.displayText("mm/dd(aaa)")), "   05/03(月)");
    EXPECT_EQ(u(formatRdDateTime("yyyy/m/d hh:mm:ss aaaa", t)), "2004/5/3 07:05:00 月曜日");
    EXPECT_EQ(u(formatRdDateTime("hh:nn \"yy\"", t)), "07:05 yy");
    // Longer texts are not cut.
    EXPECT_EQ(u(t.displayText("yyyy/mm/dd(aaa)")), "2004/05/03(月)");
    for (int w = 1; w <= 7; ++w) EXPECT_EQ(japaneseWeekdayName(w).size(), 2u);
    EXPECT_EQ(u(japaneseWeekdayName(1)), "日");
}

TEST(RdSchedulelDateTime, TextSetters) {
    TRdSchedulelDateTime t;
    t.setDateText("2004/05/01(土)");
    EXPECT_EQ((std::vector<int>{t.yer, t.mon, t.day}), (std::vector<int>{2004, 5, 1}));
    t.setDateText("ab/cd");  // non-numbers and missing characters give 0
    EXPECT_EQ((std::vector<int>{t.yer, t.mon, t.day}), (std::vector<int>{0, 0, 0}));
    t.setTimeText("21:07");
    EXPECT_EQ(t.hou, 21);
    EXPECT_EQ(t.min, 7);
    t.setTimeText("9");
    EXPECT_EQ(t.hou, 9);
    EXPECT_EQ(t.min, 0);
}

TEST(RdSchedulelDateTime, ToggleRepeat) {
    const DateTime today{2004, 5, 5, 13, 0, 0};  // a Wednesday
    struct Case {
        TRdSchedulelDateTime from;
        TRdSchedulelDateTime to;
    } cases[] = {
        // Once becomes weekly on its date's weekday; the date stays.
        {at(2004, 5, 1, 21, 0, 0), at(2004, 5, 1, 21, 0, 7)},
        // Weekly becomes the next such date counted from today...
        {at(2004, 1, 1, 21, 0, 2), at(2004, 5, 10, 21, 0, 0)},
        // ...today included,
        {at(2004, 1, 1, 6, 30, 4), at(2004, 5, 5, 6, 30, 0)},
        {at(2004, 1, 1, 6, 30, 3), at(2004, 5, 11, 6, 30, 0)},
        // and the multi-day modes stay.
        {at(2004, 1, 1, 6, 30, 8), at(2004, 1, 1, 6, 30, 8)},
        {at(2004, 1, 1, 6, 30, 11), at(2004, 1, 1, 6, 30, 11)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from.mode));
        c.from.toggleRepeat(today);
        EXPECT_EQ(c.from.mode, c.to.mode);
        EXPECT_EQ(c.from.compare(c.to), 0);
    }
}

TEST(RdSchedulelDateTime, RecordReadsDefaults) {
    TRdSchedulelDateTime t = at(2004, 5, 1, 21, 0, 3);
    TStringListEx r;
    t.writeTo(r);
    EXPECT_EQ(r.lines,
              (std::vector<SjisString>{"Mode=3", "Yer=2004", "Mon=5", "Day=1", "Hou=21", "Min=0"}));
    TRdSchedulelDateTime u = at(1999, 1, 2, 3, 4, 5);
    u.readFrom(TStringListEx({"Yer=2010", "Min=x"}));  // no "Mode": 0; others kept
    EXPECT_EQ(u.mode, 0);
    EXPECT_EQ(u.compare(at(2010, 1, 2, 3, 4)), 0);
    u.readFrom(TStringListEx({"Mode=99"}));
    EXPECT_EQ(u.mode, 0);
}

// --- the reservation record ---

TEST(RdSchedulelItem, DefaultsAndListSetters) {
    TRdSchedulelItem item;
    EXPECT_EQ(u(item.name), "初期設定");
    EXPECT_EQ(u(item.folder), "ルート");
    EXPECT_EQ(item.linkMode, -1);
    EXPECT_EQ(item.linkGenru, -1);
    EXPECT_FALSE(item.linkStatus.any());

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
        r.dateTimeStart.setFields(1999, 9, 9, 10, 0);
        r.dateTimeStart.setMode(3);
        r.setDateFromList(J(c.text));
        const auto& s = r.dateTimeStart;
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ((std::vector<int>{s.yer, s.mon, s.day}), c.date);
        EXPECT_EQ(r.dateTimeStop.mode, c.mode);
        EXPECT_EQ(r.dateTimeStop.compare(s), 0);
    }

    TRdSchedulelItem r;
    r.setTimesFromList("21:00-22:54");
    EXPECT_EQ(r.dateTimeStart.minuteOfDay(), 21 * 60);
    EXPECT_EQ(r.dateTimeStop.minuteOfDay(), 22 * 60 + 54);
    r.setTimesFromList("21:00");  // a cut-off text leaves a zero stop, no fault
    EXPECT_EQ(r.dateTimeStop.minuteOfDay(), 0);

    r.setMediumName("DVD");
    r.setRateName("MN9.2");
    r.setAudioName("D2");
    EXPECT_EQ((std::vector<int>{r.recMedhia, r.recRate, r.recAudio}), (std::vector<int>{1, 44, 1}));
    r.setMediumName("x");
    r.setRateName("MN 9.2");
    r.setAudioName("L-PCM");
    EXPECT_EQ((std::vector<int>{r.recMedhia, r.recRate, r.recAudio}), (std::vector<int>{0, 0, 2}));
}

// Every stored field set to a non-default value.
void fillAll(TRdSchedulelItem& r) {
    r.execution = true;
    r.title = J("ニュース, 7 & 天気");
    r.channelStr = "2,4,17";
    r.dateTimeStart = at(2004, 5, 1, 23, 30, 0);
    r.dateTimeStop = at(2004, 5, 1, 0, 45, 0);
    r.recMedhia = 2;
    r.recRate = 44;
    r.recAudio = 2;
    r.recDvdr = 2;
    r.genre = 7;
    r.comment = J("一行目\r\n二行目");
    r.highRateSaved = true;
    r.silentCut = true;
    r.aspect = 1;
    r.audioAutoChapter = 1;
    r.folder = J("ドラマ");
    r.audioLine = 3;
    r.dvdChChapter = 4;
    r.encodeNo = 1;
    r.recPriority = 2;
    r.autoDel = true;
    r.titleLink = true;
    r.sportExt = 4;
}

void expectStoredFieldsEqual(const TRdSchedulelItem& a, const TRdSchedulelItem& b) {
    EXPECT_EQ(a.execution, b.execution);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.channelStr, b.channelStr);
    EXPECT_EQ(a.dateTimeStart.mode, b.dateTimeStart.mode);
    EXPECT_EQ(a.dateTimeStart.compare(b.dateTimeStart), 0);
    EXPECT_EQ(a.dateTimeStop.mode, b.dateTimeStop.mode);
    EXPECT_EQ(a.dateTimeStop.compare(b.dateTimeStop), 0);
    EXPECT_EQ(a.recMedhia, b.recMedhia);
    EXPECT_EQ(a.recRate, b.recRate);
    EXPECT_EQ(a.recAudio, b.recAudio);
    EXPECT_EQ(a.recDvdr, b.recDvdr);
    EXPECT_EQ(a.genre, b.genre);
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_EQ(a.highRateSaved, b.highRateSaved);
    EXPECT_EQ(a.silentCut, b.silentCut);
    EXPECT_EQ(a.aspect, b.aspect);
    EXPECT_EQ(a.audioAutoChapter, b.audioAutoChapter);
    EXPECT_EQ(a.folder, b.folder);
    EXPECT_EQ(a.audioLine, b.audioLine);
    EXPECT_EQ(a.dvdChChapter, b.dvdChChapter);
    EXPECT_EQ(a.encodeNo, b.encodeNo);
    EXPECT_EQ(a.recPriority, b.recPriority);
    EXPECT_EQ(a.autoDel, b.autoDel);
    EXPECT_EQ(a.titleLink, b.titleLink);
    EXPECT_EQ(a.sportExt, b.sportExt);
}

TEST(RdSchedulelItem, RecordKeysAndCodes) {
    TRdSchedulelItem r;
    fillAll(r);
    TStringListEx rec;
    r.writeTo(rec);
    std::vector<std::string> keys;
    for (const auto& line : rec.lines) keys.emplace_back(TStringListEx::keyOf(line));
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "Execution", "Title",         "ChannelStr",   "DateTimeStart", "DateTimeStop",
                  "RecMedhia", "RecRate",       "RecAudio",     "RecDvdr",       "Genre",
                  "Comment",   "HighRateSaved", "SilentCut",    "Aspect",        "AudioAutoChapter",
                  "Folder",    "AudioLine",     "DvdChChapter", "EncodeNo",      "RecPriority",
                  "AutoDel",   "TitleLink",     "SportExt"}));
    EXPECT_EQ(u(rec.readString("RecMedhia", "")), "AB面");  // the name
    EXPECT_EQ(rec.readString("RecRate", ""), "9200");       // the file code
    EXPECT_EQ(rec.readString("RecDvdr", ""), "5");
    EXPECT_EQ(rec.readString("Aspect", ""), "2");
    EXPECT_EQ(rec.readString("DvdChChapter", ""), "16");
    EXPECT_EQ(rec.readString("AudioLine", ""), "4");
    EXPECT_EQ(rec.readString("DateTimeStart", ""), "Mode=0,Yer=2004,Mon=5,Day=1,Hou=23,Min=30");
}

TEST(RdSchedulelItem, AssignCopiesAllButRdNo) {
    TRdSchedulelItem a, b;
    fillAll(a);
    a.hasDetail = true;
    a.channelText = "12";
    a.channelNo = 12;
    a.name = "x";
    a.linkEnabled = true;
    a.linkMode = 2;
    a.linkGenru = 3;
    a.linkStatus.setValue(MarkTalkFirst, true);
    a.rdNo = 17;
    b.rdNo = 5;
    b.assign(a);
    EXPECT_EQ(b.rdNo, 5);
    expectStoredFieldsEqual(a, b);
    EXPECT_TRUE(b.hasDetail);
    EXPECT_EQ(b.channelText, "12");
    EXPECT_EQ(b.channelNo, 12);
    EXPECT_TRUE(b.sameSettings(a));
    b.linkStatus.setValue(MarkTalkLast, true);
    EXPECT_FALSE(b.sameSettings(a));
}

TEST(RdSchedulelItem, MergeDetailAndApplyPreset) {
    TRdSchedulelItem detail, r;
    fillAll(detail);
    detail.hasDetail = true;
    r.mergeDetail(detail);
    EXPECT_TRUE(r.hasDetail);
    EXPECT_EQ(r.folder, detail.folder);
    EXPECT_EQ((std::vector<int>{r.aspect, r.audioAutoChapter, r.audioLine, r.dvdChChapter,
                                r.recPriority, r.autoDel, r.titleLink, r.sportExt}),
              (std::vector<int>{1, 1, 3, 4, 2, 1, 1, 4}));
    EXPECT_EQ(r.recRate, 0);  // not a detail field
    EXPECT_TRUE(r.title.empty());

    TRdSchedulelItem preset, s;
    fillAll(preset);
    preset.linkEnabled = true;
    preset.linkGenru = 2;
    preset.linkMode = 1;
    s.applyPreset(preset);
    EXPECT_EQ((std::vector<int>{s.recMedhia, s.recRate, s.recAudio, s.recDvdr, s.highRateSaved,
                                s.silentCut, s.aspect, s.audioAutoChapter, s.audioLine,
                                s.linkEnabled, s.linkGenru, s.linkMode}),
              (std::vector<int>{2, 44, 2, 2, 1, 1, 1, 1, 3, 1, 2, 1}));
    EXPECT_EQ(s.dvdChChapter, 0);  // not a preset field
    EXPECT_EQ(s.encodeNo, 0);
}

// --- the list ---

TEST(RdScheduleItems, AssignFromAndMergeDetails) {
    TRdScheduleItems a, b;
    a.folderValues = {"0"};
    a.folderTexts = {J("ルート")};
    a.genreValues = {"1", "2"};
    a.genreTexts = {"g1", "g2"};
    a.channelValues = {"4", "8"};
    a.channelTexts = {"CH4", "CH8"};
    a.channelTags = {1, 2};
    a.setPriorityValue(1, "p");
    a.add().title = "one";
    a.add().title = "two";
    a.items(1).rdNo = 9;
    b.add();
    b.assignFrom(a);
    EXPECT_EQ(b.count(), 2);
    EXPECT_EQ(b[1].title, "two");
    EXPECT_EQ(b[1].rdNo, 0);  // copies go through Assign
    EXPECT_EQ(b.channelTags, a.channelTags);
    EXPECT_EQ(b.genreTexts, a.genreTexts);
    EXPECT_EQ(b.folderTexts, a.folderTexts);
    EXPECT_EQ(b.priorityValue(1), "");  // priorities are not copied
    EXPECT_EQ(a.priorityValue(1), "p");
    EXPECT_EQ(a.priorityValue(3), "");
    EXPECT_EQ(a.priorityValue(-1), "");

    TRdScheduleItems details;
    details.add().folder = "f0";
    details.add().folder = "f1";
    details.add().folder = "f2";  // one more than the list holds: ignored
    b.mergeDetails(details);
    EXPECT_EQ(b[0].folder, "f0");
    EXPECT_EQ(b[1].folder, "f1");
    b.remove(0);
    b.remove(5);
    EXPECT_EQ(b.count(), 1);
    EXPECT_EQ(b[0].title, "two");
}

TEST(ReservationFile, RoundTripOnDisk) {
    TempDir dir;
    TRdScheduleItems list;
    fillAll(list.add());
    TRdSchedulelItem& weekly = list.add();
    weekly.title = "weekly";
    weekly.dateTimeStart = at(2004, 5, 3, 21, 0, 10);
    weekly.dateTimeStop = at(2004, 5, 3, 22, 54, 10);
    list.add();  // all defaults
    const auto path = dir / "backup.rdr";
    ASSERT_TRUE(list.saveToFile(path));

    const auto lines = readFileLines(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(readFileBytes(path).substr(0, 3), "1\r\n");
    // Nested date-time records are escaped once more.
    EXPECT_NE(lines[2].find("DateTimeStart=Mode=10&cYer=2004&cMon=5"), std::string::npos);

    TRdScheduleItems back;
    back.add().title = "stale";
    ASSERT_TRUE(back.loadFromFile(path));
    ASSERT_EQ(back.count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        expectStoredFieldsEqual(back[i], list[i]);
    }
    EXPECT_EQ(u(back[2].folder), "ルート");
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
        dir.writeSjis(c.name, c.lines);
        TRdScheduleItems list;
        list.add();
        EXPECT_EQ(list.loadFromFile(dir / c.name), c.ok);
        EXPECT_EQ(list.count(), c.count);
    }
    TRdScheduleItems list;
    list.add();
    EXPECT_FALSE(list.loadFromFile(dir / "missing.rdr"));
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.loadFromFile(dir.path()));  // a folder is no file
}

TEST(ReservationFile, CodesAndDefaultsOnReading) {
    TRdScheduleItems list;
    ASSERT_TRUE(list.loadReservationLines(
        {"1", "RecRate=4,RecMedhia=DVD,RecDvdr=4,Aspect=2,RecPriority=7,SportExt=9",
         "RecRate=77,RecAudio=3,Folder=,Genre=x,EncodeNo=2"}));
    const TRdSchedulelItem& a = list[0];
    EXPECT_EQ(a.recRate, 2);  // the first position with code "4": "ｼﾞｬｽﾄ"
    EXPECT_EQ(u(rateName(a.recRate)), "ｼﾞｬｽﾄ");
    EXPECT_EQ(a.recMedhia, 1);
    EXPECT_EQ(a.recDvdr, 1);
    EXPECT_EQ(a.aspect, 1);
    EXPECT_EQ(a.recPriority, 0);  // outside the three priorities
    EXPECT_EQ(a.sportExt, 0);     // no such code
    EXPECT_EQ(u(a.folder), "ルート");
    const TRdSchedulelItem& b = list[1];
    EXPECT_EQ(b.recRate, 0);  // unknown code
    EXPECT_EQ(b.recAudio, 2);
    EXPECT_EQ(u(b.folder), "ルート");  // empty value: the default
    EXPECT_EQ(b.genre, 0);
    EXPECT_EQ(b.encodeNo, 2);
    EXPECT_FALSE(b.execution);
    EXPECT_EQ(u(b.name), "初期設定");
}

TEST(ReservationFile, LoneLineBreaksDoNotSplitARecord) {
    TempDir dir;
    TRdScheduleItems list;
    list.add().comment = "a\nb\rc";
    list.add().title = "next";
    ASSERT_TRUE(list.saveToFile(dir / "x.rdr"));
    TRdScheduleItems back;
    ASSERT_TRUE(back.loadFromFile(dir / "x.rdr"));
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back[0].comment, "a\r\nb\r\nc");
    EXPECT_EQ(back[1].title, "next");
}

TEST(ReservationFile, FailedWriteReturnsFalseAndKeepsOldFile) {
    TempDir dir;
    TRdScheduleItems list;
    list.add().title = "a";
    EXPECT_FALSE(list.saveToFile(dir / "no-such-folder" / "x.rdr"));
    // A folder in the way cannot be replaced; it stays as it was.
    std::filesystem::create_directory(dir / "taken.rdr");
    writeFileAtomic(dir / "taken.rdr" / "inside.txt", "old");
    EXPECT_FALSE(list.saveToFile(dir / "taken.rdr"));
    EXPECT_EQ(readFileBytes(dir / "taken.rdr" / "inside.txt"), "old");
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
        {"same day, overlapping", at(2004, 5, 3, 20, 0), at(2004, 5, 3, 21, 0), 0,
         at(2004, 5, 3, 20, 30), at(2004, 5, 3, 22, 0), 0, true},
        {"B inside A", at(2004, 5, 3, 20, 0), at(2004, 5, 3, 23, 0), 0, at(2004, 5, 3, 21, 0),
         at(2004, 5, 3, 22, 0), 0, true},
        {"A inside B", at(2004, 5, 3, 21, 0), at(2004, 5, 3, 22, 0), 0, at(2004, 5, 3, 20, 0),
         at(2004, 5, 3, 23, 0), 0, true},
        {"ends touch at 21:00", at(2004, 5, 3, 20, 0), at(2004, 5, 3, 21, 0), 0,
         at(2004, 5, 3, 21, 0), at(2004, 5, 3, 22, 0), 0, true},
        {"touch the other way", at(2004, 5, 3, 21, 0), at(2004, 5, 3, 22, 0), 0,
         at(2004, 5, 3, 20, 0), at(2004, 5, 3, 21, 0), 0, true},
        {"apart by a minute", at(2004, 5, 3, 20, 0), at(2004, 5, 3, 20, 59), 0,
         at(2004, 5, 3, 21, 0), at(2004, 5, 3, 22, 0), 0, false},
        {"different encoders", at(2004, 5, 3, 20, 0), at(2004, 5, 3, 21, 0), 0,
         at(2004, 5, 3, 20, 0), at(2004, 5, 3, 21, 0), 1, false},
        {"same times, next day", at(2004, 5, 4, 20, 0), at(2004, 5, 4, 21, 0), 0,
         at(2004, 5, 3, 20, 0), at(2004, 5, 3, 21, 0), 0, false},
        // One-time reservations compare weekdays, not calendar dates.
        {"once on two Mondays", at(2004, 5, 10, 20, 0), at(2004, 5, 10, 21, 0), 0,
         at(2004, 5, 3, 20, 0), at(2004, 5, 3, 21, 0), 0, true},
        // A within one day, B past midnight.
        {"A late on B's day (k=0)", at(2004, 5, 3, 23, 30), at(2004, 5, 3, 23, 50), 0,
         at(2004, 5, 3, 23, 0), at(2004, 5, 3, 1, 0), 0, true},
        {"A next morning (k=+1)", at(2004, 5, 4, 0, 30), at(2004, 5, 4, 2, 0), 0,
         at(2004, 5, 3, 23, 0), at(2004, 5, 3, 1, 0), 0, true},
        {"A morning of B's day", at(2004, 5, 3, 0, 30), at(2004, 5, 3, 2, 0), 0,
         at(2004, 5, 3, 23, 0), at(2004, 5, 3, 1, 0), 0, false},
        {"A next morning after B ended", at(2004, 5, 4, 1, 30), at(2004, 5, 4, 2, 0), 0,
         at(2004, 5, 3, 23, 0), at(2004, 5, 3, 1, 0), 0, false},
        // A past midnight, B within one day.
        {"B later on A's day (k=0)", at(2004, 5, 3, 23, 0), at(2004, 5, 3, 1, 0), 0,
         at(2004, 5, 3, 22, 0), at(2004, 5, 3, 23, 0), 0, true},
        {"B next morning (k=-1)", at(2004, 5, 3, 23, 0), at(2004, 5, 3, 1, 0), 0,
         at(2004, 5, 4, 0, 30), at(2004, 5, 4, 2, 0), 0, true},
        {"B morning of A's day", at(2004, 5, 3, 23, 0), at(2004, 5, 3, 1, 0), 0,
         at(2004, 5, 3, 0, 30), at(2004, 5, 3, 2, 0), 0, false},
        // Both past midnight.
        {"both past midnight, same day", at(2004, 5, 3, 23, 0), at(2004, 5, 3, 1, 0), 0,
         at(2004, 5, 3, 23, 30), at(2004, 5, 3, 0, 30), 0, true},
        {"both past midnight, a day apart", at(2004, 5, 4, 23, 0), at(2004, 5, 4, 1, 0), 0,
         at(2004, 5, 3, 23, 30), at(2004, 5, 3, 0, 30), 0, false},
        {"long one's evening meets the other's morning", at(2004, 5, 4, 22, 0),
         at(2004, 5, 4, 3, 0), 0, at(2004, 5, 3, 23, 0), at(2004, 5, 3, 22, 30), 0, true},
        {"and the other way round", at(2004, 5, 3, 23, 0), at(2004, 5, 3, 22, 30), 0,
         at(2004, 5, 4, 22, 0), at(2004, 5, 4, 3, 0), 0, true},
        // Repeating and once.
        {"A weekly Monday, B once on a Monday", at(2004, 1, 1, 20, 0, 2), at(2004, 1, 1, 21, 0, 2),
         0, at(2004, 5, 10, 20, 30), at(2004, 5, 10, 21, 30), 0, true},
        {"A weekly Monday, B once on a Tuesday", at(2004, 1, 1, 20, 0, 2), at(2004, 1, 1, 21, 0, 2),
         0, at(2004, 5, 4, 20, 30), at(2004, 5, 4, 21, 30), 0, false},
        {"A weekly Tuesday morning, B Monday night (k=+1)", at(2004, 1, 1, 0, 30, 3),
         at(2004, 1, 1, 2, 0, 3), 0, at(2004, 5, 3, 23, 0), at(2004, 5, 3, 1, 0), 0, true},
        {"A once Tuesday morning, B Mon-Fri nights (k=+1)", at(2004, 5, 4, 0, 30),
         at(2004, 5, 4, 2, 0), 0, at(2004, 1, 1, 23, 0, 10), at(2004, 1, 1, 1, 0, 10), 0, true},
        {"A once Monday morning, B Mon-Fri nights", at(2004, 5, 3, 0, 30), at(2004, 5, 3, 2, 0), 0,
         at(2004, 1, 1, 23, 0, 10), at(2004, 1, 1, 1, 0, 10), 0, false},
        {"A Saturday nights, B Sunday mornings (k=-1)", at(2004, 1, 1, 23, 0, 7),
         at(2004, 1, 1, 1, 0, 7), 0, at(2004, 1, 1, 0, 30, 1), at(2004, 1, 1, 2, 0, 1), 0, true},
        {"A Saturday nights, B Saturday mornings", at(2004, 1, 1, 23, 0, 7),
         at(2004, 1, 1, 1, 0, 7), 0, at(2004, 1, 1, 0, 30, 7), at(2004, 1, 1, 2, 0, 7), 0, false},
        {"both repeating, days overlap", at(2004, 1, 1, 20, 0, 9), at(2004, 1, 1, 21, 0, 9), 0,
         at(2004, 1, 1, 20, 0, 6), at(2004, 1, 1, 21, 0, 6), 1, false},
        {"Mon-Thu against Fridays", at(2004, 1, 1, 20, 0, 9), at(2004, 1, 1, 21, 0, 9), 0,
         at(2004, 1, 1, 20, 0, 6), at(2004, 1, 1, 21, 0, 6), 0, false},
        {"Mon-Fri against Fridays", at(2004, 1, 1, 20, 0, 10), at(2004, 1, 1, 21, 0, 10), 0,
         at(2004, 1, 1, 20, 0, 6), at(2004, 1, 1, 21, 0, 6), 0, true},
        {"every day against anything", at(2004, 1, 1, 20, 0, 8), at(2004, 1, 1, 21, 0, 8), 0,
         at(2004, 5, 5, 20, 0), at(2004, 5, 5, 20, 10), 0, true},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.what);
        TRdScheduleItems list;
        TRdSchedulelItem& b = list.add();
        b.dateTimeStart = c.bStart;
        b.dateTimeStop = c.bStop;
        b.encodeNo = c.bEncoder;
        TRdSchedulelItem a;
        a.dateTimeStart = c.aStart;
        a.dateTimeStop = c.aStop;
        a.encodeNo = c.aEncoder;
        EXPECT_EQ(list.findConflict(a, -1), c.conflict ? 0 : -1);
        EXPECT_EQ(list.findConflict(a, 0), -1);  // the skipped item never conflicts
    }
}

TEST(FindConflict, FirstInListOrderOtherThanSkipped) {
    TRdScheduleItems list;
    for (int i = 0; i < 4; ++i) {
        TRdSchedulelItem& r = list.add();
        const int hour = i == 0 ? 22 : 20;  // the first one is later
        r.dateTimeStart = at(2004, 5, 3, hour, 0);
        r.dateTimeStop = at(2004, 5, 3, hour + 1, 0);
    }
    TRdSchedulelItem a;
    a.dateTimeStart = at(2004, 5, 3, 20, 30);
    a.dateTimeStop = at(2004, 5, 3, 20, 45);
    EXPECT_EQ(list.findConflict(a, -1), 1);
    EXPECT_EQ(list.findConflict(a, 1), 2);
}

// --- presets ---

TEST(RdRecConfigItems, CreatedWithOneDefaultPreset) {
    TRdRecConfigItems presets;
    ASSERT_EQ(presets.count(), 1);
    TRdSchedulelItem fresh;
    EXPECT_TRUE(presets[0].sameSettings(fresh));
}

TEST(RdRecConfigItems, RoundTripThroughSectionLines) {
    TRdRecConfigItems presets;
    presets[0].recMedhia = 1;
    presets[0].recRate = 2;
    presets[0].recAudio = 2;
    TRdSchedulelItem& p = presets.add();
    p.name = J("映画用");
    p.recMedhia = 2;
    p.recRate = 44;
    p.recAudio = 1;
    p.recDvdr = 2;
    p.highRateSaved = true;
    p.silentCut = true;
    p.aspect = 1;
    p.linkEnabled = true;
    p.linkGenru = 0;
    p.linkMode = 3;
    p.linkStatus.setValue(MarkTalkFirst, true);
    p.linkStatus.setValue(MarkTalkNoMoney, true);

    std::vector<SjisString> lines;
    presets.saveToLines(lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Version=1");
    TStringListEx first;
    first.splitFields(lines[1]);
    EXPECT_EQ(first.readString("RecMedhia", ""), "DVD");
    EXPECT_EQ(u(first.readString("RecRate", "")), "ｼﾞｬｽﾄ");
    EXPECT_EQ(first.readString("RecAudio", ""), "L-PCM");

    TRdRecConfigItems back;
    EXPECT_EQ(back.loadFromLines(lines), TRdRecConfigItems::Loaded);
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back[0].recMedhia, 1);
    EXPECT_EQ(back[0].recRate, 2);
    EXPECT_TRUE(back.sameAs(presets));
    EXPECT_TRUE(back[1].linkStatus.value(MarkTalkNoMoney));
    back[1].linkMode = 4;
    EXPECT_FALSE(back.sameAs(presets));

    TRdRecConfigItems copy;
    copy.assignFrom(presets);
    EXPECT_TRUE(copy.sameAs(presets));
    copy.remove(0);
    EXPECT_FALSE(copy.sameAs(presets));
}

TEST(RdRecConfigItems, ReadPresetDefaults) {
    TRdSchedulelItem p;
    p.linkEnabled = true;
    p.linkGenru = 5;
    p.linkMode = 2;
    p.recDvdr = 2;
    p.aspect = 1;
    p.highRateSaved = true;
    p.readPreset(TStringListEx({"Name=n", "RecDvdr=9", "RecRate=MN 9.2"}));
    EXPECT_EQ(p.name, "n");
    EXPECT_TRUE(p.linkEnabled);  // kept
    EXPECT_EQ(p.linkGenru, 5);
    EXPECT_EQ(p.linkMode, 2);
    EXPECT_EQ(p.recDvdr, 0);  // outside the table
    EXPECT_EQ(p.aspect, 0);   // missing numbers read as 0
    EXPECT_FALSE(p.highRateSaved);
    EXPECT_EQ(p.recRate, 0);  // the editor's spelling is no rate name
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
        presets[0].name = "default";
        EXPECT_EQ(presets.loadFromLines(c.lines), c.result);
        std::vector<std::string> names;
        for (int i = 0; i < presets.count(); ++i) names.push_back(presets[i].name);
        EXPECT_EQ(names, c.names);
    }
}

TEST(RdRecConfigItems, LegacyFile) {
    TempDir dir;
    TRdRecConfigItems presets;
    EXPECT_EQ(presets.loadLegacyFile(dir.path()), TRdRecConfigItems::NotFound);
    EXPECT_EQ(presets.count(), 1);

    dir.writeSjis("RateList.TXT", {"Name=標準,RecMedhia=DVD,RecRate=MN2.0,RecAudio=M2,LinkGenru=2",
                                   "Name=b,RecMedhia=AB面"});
    EXPECT_EQ(presets.loadLegacyFile(dir.path()), TRdRecConfigItems::Loaded);
    ASSERT_EQ(presets.count(), 2);
    EXPECT_EQ(u(presets[0].name), "標準");
    EXPECT_EQ(presets[0].recMedhia, 1);
    EXPECT_EQ(presets[0].recRate, 8);
    EXPECT_EQ(presets[0].recAudio, 1);
    EXPECT_EQ(presets[0].linkGenru, 2);
    EXPECT_EQ(presets[1].recMedhia, 2);

    // A folder of that name is no file.
    TempDir other;
    std::filesystem::create_directory(other / "ratelist.txt");
    EXPECT_EQ(presets.loadLegacyFile(other.path()), TRdRecConfigItems::NotFound);
    EXPECT_EQ(presets.count(), 2);
}

}  // namespace
