/*
 * Exercises the reservation model through GoogleTest: the repeat-mode date-time, the single
 * reservation with its list-page setters and copy rules, the list with its disk format and checked
 * loading, the conflict search, recording presets, and the lookup of a reservation by chosen keys.
 * Most tests are tables of cases run in a loop under SCOPED_TRACE, so a failure names its case.
 * The helper at() builds a date-time with a mode. fillAll() sets every stored field away from its
 * default, and expectStoredFieldsEqual() compares exactly those fields; the round-trip tests
 * depend on the pair matching. File tests write into a fresh TempDir each.
 */
#include "records/reservation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"
#include "fakes.h"
#include "records/recorder_models.h"
#include "text_support.h"

namespace {

// 2004-05-01 was a Saturday (weekday 7).
ReservationTime at(int y, int mo, int d, int h, int mi, int mode = 0) {
    // The fields are set first and the mode afterwards, so the mode passes through setMode;
    // ModeOutsideTableIsOnce relies on this, because at(..., 12) must come out as mode 0.
    ReservationTime t(y, mo, d, h, mi);
    t.setMode(mode);
    return t;
}

// One row of the repeat-mode table. recursOn holds weekdays numbered 1 (Sunday) to 7 (Saturday),
// as the weekday-name test confirms. repeatKind is what repeatKind() must return: the rows give 1
// for the one-time mode, 2 for the single-weekday modes and 0 for the multi-day modes.
struct ModeCase {
    int mode;
    std::set<int> recursOn;
    const char* formCode;  // mode 0: the date
    const char* display;   // displayText("yy/mm/dd(aaa)")
    int repeatKind;
};

// Every mode from 0 to 11 is built on Saturday 2004-05-01 at 21:00. Modes 1 to 7 are single
// weekdays starting at Sunday, 8 is every day, and 9 to 11 run from Monday to Thursday, Friday or
// Saturday. The form codes are not the mode numbers for the multi-day modes: 9 gives "8", 10 "9",
// 11 "10" and 8 "11".
TEST(ReservationTime, RepeatModeTable) {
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
        ReservationTime t = at(2004, 5, 1, 21, 0, c.mode);
        EXPECT_EQ(t.mode, c.mode);
        // Both recursOn and the day flags are checked on all seven weekdays, so a mode that sets
        // one extra day fails on exactly that weekday. Mode 0 recurs on its own date's weekday but
        // sets no flag.
        for (int w = 1; w <= 7; ++w) {
            EXPECT_EQ(t.recursOn(w), c.recursOn.count(w) == 1) << "weekday " << w;
            // The weekday flags follow the mode; a one-time date sets none.
            EXPECT_EQ(t.days(w), c.mode != 0 && c.recursOn.count(w) == 1) << "weekday " << w;
        }
        // For mode 0 the form text is the full date with its weekday; for the other modes it is
        // only the code from the table.
        EXPECT_EQ(u(t.formDateText()), c.formCode);
        EXPECT_EQ(u(t.displayText("yy/mm/dd(aaa)")), c.display);
        // The display text is padded on the left to 12 bytes of the raw text, in which each kanji
        // takes two bytes. Two spaces plus five kanji make 12, eight spaces plus two kanji make
        // 12, and "04/05/01" with brackets (10) plus one kanji make 12.
        EXPECT_EQ(t.displayText("yy/mm/dd(aaa)").size(), 12u);
        EXPECT_EQ(t.repeatKind(), c.repeatKind);
    }
}

// Values past both ends of 0..11 fall back to the one-time mode. This holds through the
// constructor path via at() and through setMode directly.
TEST(ReservationTime, ModeOutsideTableIsOnce) {
    ReservationTime t = at(2004, 5, 3, 0, 0, 12);
    EXPECT_EQ(t.mode, 0);
    t.setMode(-1);
    EXPECT_EQ(t.mode, 0);
    EXPECT_TRUE(t.recursOn(2));  // 2004-05-03 is a Monday
}

// "05/03(月)" is 7 single-byte characters plus a two-byte kanji, 9 bytes, so three spaces pad it to
// 12. formatDateTime writes m and d without a leading zero, writes aaaa as the long weekday name,
// and copies a quoted "yy" literally instead of replacing it.
TEST(ReservationTime, DisplayFormatsAndPadding) {
    ReservationTime t = at(2004, 5, 3, 7, 5);
    EXPECT_EQ(u(t.displayText("mm/dd(aaa)")), "   05/03(月)");
    EXPECT_EQ(u(formatDateTime("yyyy/m/d hh:mm:ss aaaa", t)), "2004/5/3 07:05:00 月曜日");
    // Here nn yields the minutes, 05 from 07:05.
    EXPECT_EQ(u(formatDateTime("hh:nn \"yy\"", t)), "07:05 yy");
    // Longer texts are not cut.
    EXPECT_EQ(u(t.displayText("yyyy/mm/dd(aaa)")), "2004/05/03(月)");
    // Every weekday name is a single two-byte kanji, which the 12-byte padding arithmetic above
    // relies on.
    for (int w = 1; w <= 7; ++w) EXPECT_EQ(japaneseWeekdayName(w).size(), 2u);
    EXPECT_EQ(u(japaneseWeekdayName(1)), "日");
}

// setDateText reads year, month and day from a text like the display form and ignores the weekday
// in brackets.
TEST(ReservationTime, TextSetters) {
    ReservationTime t;
    t.setDateText("2004/05/01(土)");
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day}), (std::vector<int>{2004, 5, 1}));
    // All three fields are overwritten with 0, not kept, so earlier values do not survive a bad
    // text.
    t.setDateText("ab/cd");  // non-numbers and missing characters give 0
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day}), (std::vector<int>{0, 0, 0}));
    t.setTimeText("21:07");
    EXPECT_EQ(t.hour, 21);
    EXPECT_EQ(t.minute, 7);
    // A time without a minute part reads its minute as 0.
    t.setTimeText("9");
    EXPECT_EQ(t.hour, 9);
    EXPECT_EQ(t.minute, 0);
}

// toggleRepeat(today) swaps between one-time and weekly. A one-time date becomes weekly on its
// weekday: Saturday 2004-05-01 becomes mode 7 and keeps its date. A weekly reservation becomes the
// first date with its weekday on or after today, Wednesday 2004-05-05: mode 2 (Monday) goes to
// 05-10, mode 4 (Wednesday) to 05-05 itself, and mode 3 (Tuesday) to 05-11. Today's 13:00 does not
// push a 06:30 start to the next week. Modes 8 and 11 are left alone.
TEST(ReservationTime, ToggleRepeat) {
    const DateTime today{2004, 5, 5, 13, 0, 0};  // a Wednesday
    struct Case {
        ReservationTime from;
        ReservationTime to;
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
        // The mode is checked on its own beside compare(), here and in expectStoredFieldsEqual.
        EXPECT_EQ(c.from.compare(c.to), 0);
    }
}

// writeTo emits six key=value lines in a fixed order, Mode first, and the file format's nested
// date-time depends on that order.
TEST(ReservationTime, RecordReadsDefaults) {
    ReservationTime t = at(2004, 5, 1, 21, 0, 3);
    KeyedRecord r;
    t.writeTo(r);
    EXPECT_EQ(r.lines,
              (std::vector<SjisString>{"Mode=3", "Yer=2004", "Mon=5", "Day=1", "Hou=21", "Min=0"}));
    // This local u hides the text helper u() for the rest of this test.
    ReservationTime u = at(1999, 1, 2, 3, 4, 5);
    // readFrom treats a missing Mode as 0, but leaves other missing keys as they were. The
    // unreadable "Min=x" also keeps the old minute: compare expects 2010-01-02 03:04, so Min stays
    // 4.
    u.readFrom(KeyedRecord({"Yer=2010", "Min=x"}));  // no "Mode": 0; others kept
    EXPECT_EQ(u.mode, 0);
    EXPECT_EQ(u.compare(at(2010, 1, 2, 3, 4)), 0);
    // An out-of-table mode read from a record falls back to 0, the same as through setMode.
    u.readFrom(KeyedRecord({"Mode=99"}));
    EXPECT_EQ(u.mode, 0);
}

// --- the reservation record ---

TEST(Reservation, DefaultsAndListSetters) {
    // A fresh reservation has the default name and root folder, link mode and genre of -1, and no
    // link-status marks set.
    Reservation item;
    EXPECT_EQ(u(item.name), "初期設定");
    EXPECT_EQ(u(item.folder), "ルート");
    EXPECT_EQ(item.linkMode, -1);
    EXPECT_EQ(item.linkGenre, -1);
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
    // Each case starts from 1999-09-09 with mode 3, so it shows which fields setDateFromList
    // overwrites. A dated text sets mode 0 and the date. A recognized repeat text sets only the
    // mode and keeps 1999-09-09. An unrecognized text sets mode 0 and zeroes the date.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reservation r;
        r.dateTimeStart.setFields(1999, 9, 9, 10, 0);
        r.dateTimeStart.setMode(3);
        r.setDateFromList(J(c.text));
        const auto& s = r.dateTimeStart;
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ((std::vector<int>{s.year, s.month, s.day}), c.date);
        // The stop date-time always ends up with the same mode and date as the start, whichever
        // case applied.
        EXPECT_EQ(r.dateTimeStop.mode, c.mode);
        EXPECT_EQ(r.dateTimeStop.compare(s), 0);
    }

    Reservation r;
    // The text is split at the dash. Start is 21 * 60 = 1260 minutes into the day and stop is 22 *
    // 60 + 54 = 1374.
    r.setTimesFromList("21:00-22:54");
    EXPECT_EQ(r.dateTimeStart.minuteOfDay(), 21 * 60);
    EXPECT_EQ(r.dateTimeStop.minuteOfDay(), 22 * 60 + 54);
    r.setTimesFromList("21:00");  // a cut-off text leaves a zero stop, no fault
    EXPECT_EQ(r.dateTimeStop.minuteOfDay(), 0);

    // Names map to positions in their tables: "DVD" gives medium 1, "MN9.2" gives rate 44 (the
    // last of the 45 rates), and "D2" gives audio 1.
    r.setMediumName("DVD");
    r.setRateName("MN9.2");
    r.setAudioName("D2");
    EXPECT_EQ((std::vector<int>{r.medium, r.rate, r.audio}), (std::vector<int>{1, 44, 1}));
    // An unknown name gives 0. The rate name must match exactly, so "MN 9.2" with a space is
    // unknown.
    r.setMediumName("x");
    r.setRateName("MN 9.2");
    r.setAudioName("L-PCM");
    EXPECT_EQ((std::vector<int>{r.medium, r.rate, r.audio}), (std::vector<int>{0, 0, 2}));
}

// Every stored field set to a non-default value.
void fillAll(Reservation& r) {
    // The stop at 00:45 before the 23:30 start on the same date makes a reservation that runs past
    // midnight. The title carries a comma and an ampersand, and the comment a CR LF, so the round
    // trips also test the record escaping.
    r.execution = true;
    r.title = J("ニュース, 7 & 天気");
    r.channelValue = "2,4,17";
    r.dateTimeStart = at(2004, 5, 1, 23, 30, 0);
    r.dateTimeStop = at(2004, 5, 1, 0, 45, 0);
    r.medium = 2;
    r.rate = 44;
    r.audio = 2;
    r.dvdCompatibility = 2;
    r.genre = 7;
    r.comment = J("一行目\r\n二行目");
    r.highRateSaved = true;
    r.silentCut = true;
    r.aspect = 1;
    r.audioAutoChapter = 1;
    r.folder = J("ドラマ");
    r.audioLine = 3;
    r.dvdChChapter = 4;
    r.encoder = 1;
    r.priority = 2;
    r.autoDel = true;
    r.titleLink = true;
    r.sportExt = 4;
}

// Only fields the file keeps are compared. hasDetail, channelText, channelNumber, name, the link
// fields and recorderNumber are left out, so reloaded items can be compared with the originals.
void expectStoredFieldsEqual(const Reservation& a, const Reservation& b) {
    EXPECT_EQ(a.execution, b.execution);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.channelValue, b.channelValue);
    EXPECT_EQ(a.dateTimeStart.mode, b.dateTimeStart.mode);
    EXPECT_EQ(a.dateTimeStart.compare(b.dateTimeStart), 0);
    EXPECT_EQ(a.dateTimeStop.mode, b.dateTimeStop.mode);
    EXPECT_EQ(a.dateTimeStop.compare(b.dateTimeStop), 0);
    EXPECT_EQ(a.medium, b.medium);
    EXPECT_EQ(a.rate, b.rate);
    EXPECT_EQ(a.audio, b.audio);
    EXPECT_EQ(a.dvdCompatibility, b.dvdCompatibility);
    EXPECT_EQ(a.genre, b.genre);
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_EQ(a.highRateSaved, b.highRateSaved);
    EXPECT_EQ(a.silentCut, b.silentCut);
    EXPECT_EQ(a.aspect, b.aspect);
    EXPECT_EQ(a.audioAutoChapter, b.audioAutoChapter);
    EXPECT_EQ(a.folder, b.folder);
    EXPECT_EQ(a.audioLine, b.audioLine);
    EXPECT_EQ(a.dvdChChapter, b.dvdChChapter);
    EXPECT_EQ(a.encoder, b.encoder);
    EXPECT_EQ(a.priority, b.priority);
    EXPECT_EQ(a.autoDel, b.autoDel);
    EXPECT_EQ(a.titleLink, b.titleLink);
    EXPECT_EQ(a.sportExt, b.sportExt);
}

// writeTo emits 24 keys in a fixed order, with RecRateName right after RecRate. Several fields are
// not stored as their position: medium 2 is written as the name "AB面", and rate 44 as the file
// code "9200" with its name beside it. dvdCompatibility 2 is written as "5", aspect 1 as "2",
// dvdChChapter 4 as "16" and audioLine 3 as "4".
TEST(Reservation, RecordKeysAndCodes) {
    Reservation r;
    fillAll(r);
    KeyedRecord rec;
    r.writeTo(rec);
    std::vector<std::string> keys;
    for (const auto& line : rec.lines) keys.emplace_back(KeyedRecord::keyOf(line));
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "Execution",     "Title",     "ChannelStr",   "DateTimeStart",
                        "DateTimeStop",  "RecMedhia", "RecRate",      "RecRateName",
                        "RecAudio",      "RecDvdr",   "Genre",        "Comment",
                        "HighRateSaved", "SilentCut", "Aspect",       "AudioAutoChapter",
                        "Folder",        "AudioLine", "DvdChChapter", "EncodeNo",
                        "RecPriority",   "AutoDel",   "TitleLink",    "SportExt"}));
    EXPECT_EQ(u(rec.readString("RecMedhia", "")), "AB面");  // the name
    EXPECT_EQ(rec.readString("RecRate", ""), "9200");       // the file code
    EXPECT_EQ(rec.readString("RecRateName", ""), "MN9.2");  // beside it, the name
    EXPECT_EQ(rec.readString("RecDvdr", ""), "5");
    EXPECT_EQ(rec.readString("Aspect", ""), "2");
    EXPECT_EQ(rec.readString("DvdChChapter", ""), "16");
    EXPECT_EQ(rec.readString("AudioLine", ""), "4");
    // The start date-time is a nested record joined by commas, in the same key order as
    // ReservationTime::writeTo.
    EXPECT_EQ(rec.readString("DateTimeStart", ""), "Mode=0,Yer=2004,Mon=5,Day=1,Hou=23,Min=30");
}

// assign copies every field, including the unstored ones set here, but keeps the target's own
// recorderNumber, 5.
TEST(Reservation, AssignCopiesAllButRecorderNumber) {
    Reservation a, b;
    fillAll(a);
    a.hasDetail = true;
    a.channelText = "12";
    a.channelNumber = 12;
    a.name = "x";
    a.linkEnabled = true;
    a.linkMode = 2;
    a.linkGenre = 3;
    a.linkStatus.setValue(MarkNewSeries, true);
    a.recorderNumber = 17;
    b.recorderNumber = 5;
    b.assign(a);
    EXPECT_EQ(b.recorderNumber, 5);
    expectStoredFieldsEqual(a, b);
    EXPECT_TRUE(b.hasDetail);
    EXPECT_EQ(b.channelText, "12");
    EXPECT_EQ(b.channelNumber, 12);
    // sameSettings includes the link-status marks, so setting MarkFinal on one side alone makes
    // the two differ.
    EXPECT_TRUE(b.sameSettings(a));
    b.linkStatus.setValue(MarkFinal, true);
    EXPECT_FALSE(b.sameSettings(a));
}

// mergeDetail takes the fields a detail page carries and sets hasDetail, but leaves the fields
// that come from the list, such as the empty title.
TEST(Reservation, MergeDetailAndApplyPreset) {
    Reservation detail, r;
    fillAll(detail);
    detail.hasDetail = true;
    r.mergeDetail(detail);
    EXPECT_TRUE(r.hasDetail);
    EXPECT_EQ(r.folder, detail.folder);
    // The bools autoDel and titleLink take part in the int vector as 1.
    EXPECT_EQ((std::vector<int>{r.aspect, r.audioAutoChapter, r.audioLine, r.dvdChChapter,
                                r.priority, r.autoDel, r.titleLink, r.sportExt}),
              (std::vector<int>{1, 1, 3, 4, 2, 1, 1, 4}));
    // Every field a detail page carries, so that a change built on a detail read posts
    // them as they are.
    EXPECT_EQ(r.channelValue, detail.channelValue);
    EXPECT_EQ(r.genre, detail.genre);
    EXPECT_EQ(r.comment, detail.comment);
    EXPECT_EQ(r.dvdCompatibility, detail.dvdCompatibility);
    EXPECT_EQ(r.rate, detail.rate);
    EXPECT_EQ(r.audio, detail.audio);
    EXPECT_EQ(r.encoder, detail.encoder);
    EXPECT_TRUE(r.title.empty());  // the list's fields stay

    // applyPreset copies the recording settings and the three link settings. It leaves
    // dvdChChapter and encoder at their defaults although the preset's are 4 and 1.
    Reservation preset, s;
    fillAll(preset);
    preset.linkEnabled = true;
    preset.linkGenre = 2;
    preset.linkMode = 1;
    s.applyPreset(preset);
    EXPECT_EQ((std::vector<int>{s.medium, s.rate, s.audio, s.dvdCompatibility, s.highRateSaved,
                                s.silentCut, s.aspect, s.audioAutoChapter, s.audioLine,
                                s.linkEnabled, s.linkGenre, s.linkMode}),
              (std::vector<int>{2, 44, 2, 2, 1, 1, 1, 1, 3, 1, 2, 1}));
    EXPECT_EQ(s.dvdChChapter, 0);  // not a preset field
    EXPECT_EQ(s.encoder, 0);
}

// --- the list ---

TEST(ReservationList, AssignFromAndMergeDetails) {
    // b starts with one item of its own. assignFrom replaces it with a's two items, copying each
    // through Reservation::assign, so item 1's recorderNumber 9 comes out as 0. The folder, genre
    // and channel lookup lists are copied; the priority values are not.
    ReservationList a, b;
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
    a.items(1).recorderNumber = 9;
    b.add();
    b.assignFrom(a);
    EXPECT_EQ(b.count(), 2);
    EXPECT_EQ(b[1].title, "two");
    EXPECT_EQ(b[1].recorderNumber, 0);  // copies go through Assign
    EXPECT_EQ(b.channelTags, a.channelTags);
    EXPECT_EQ(b.genreTexts, a.genreTexts);
    EXPECT_EQ(b.folderTexts, a.folderTexts);
    EXPECT_EQ(b.priorityValue(1), "");  // priorities are not copied
    EXPECT_EQ(a.priorityValue(1), "p");
    // priorityValue gives an empty text both for an index never set and for an out-of-range index
    // such as 3 or -1.
    EXPECT_EQ(a.priorityValue(3), "");
    EXPECT_EQ(a.priorityValue(-1), "");

    // mergeDetails pairs items by index, and a detail with no list item at its index is dropped.
    ReservationList details;
    details.add().folder = "f0";
    details.add().folder = "f1";
    details.add().folder = "f2";  // one more than the list holds: ignored
    b.mergeDetails(details);
    EXPECT_EQ(b[0].folder, "f0");
    EXPECT_EQ(b[1].folder, "f1");
    // remove(5) is past the end and changes nothing, so only remove(0) shortens the list, from 2
    // to 1.
    b.remove(0);
    b.remove(5);
    EXPECT_EQ(b.count(), 1);
    EXPECT_EQ(b[0].title, "two");
}

// The file has a version line "1" followed by one line per reservation, each ending in CR LF, so
// three reservations give four lines.
TEST(ReservationFile, RoundTripOnDisk) {
    TempDir dir;
    ReservationList list;
    fillAll(list.add());
    Reservation& weekly = list.add();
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

    // loadFromFile replaces what the list held: the "stale" item is gone and exactly the three
    // saved items remain.
    ReservationList back;
    back.add().title = "stale";
    ASSERT_TRUE(back.loadFromFile(path));
    ASSERT_EQ(back.count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        expectStoredFieldsEqual(back[i], list[i]);
    }
    // The defaults-only item comes back with the root folder name.
    EXPECT_EQ(u(back[2].folder), "ルート");
}

// Every failing case also leaves the list empty, although it held one item before the load. A file
// with only its version line loads, with no items, and a blank line between records is skipped.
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
        ReservationList list;
        list.add();
        EXPECT_EQ(list.loadFromFile(dir / c.name), c.ok);
        EXPECT_EQ(list.count(), c.count);
    }
    ReservationList list;
    list.add();
    // A missing file and a folder path both fail, and the failed load still clears the list.
    EXPECT_FALSE(list.loadFromFile(dir / "missing.rdr"));
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.loadFromFile(dir.path()));  // a folder is no file
}

// Codes read back through their tables. Rate code "4" is shared, and the first position holding
// it, 2, wins. RecDvdr "4" gives 1 and Aspect "2" gives 1. Values with no entry give 0: priority
// 7, sport extension 9, rate code 77 and genre "x".
TEST(ReservationFile, CodesAndDefaultsOnReading) {
    ReservationList list;
    ASSERT_TRUE(list.loadReservationLines(
        {"1", "RecRate=4,RecMedhia=DVD,RecDvdr=4,Aspect=2,RecPriority=7,SportExt=9",
         "RecRate=77,RecAudio=3,Folder=,Genre=x,EncodeNo=2"}));
    const Reservation& a = list[0];
    EXPECT_EQ(a.rate, 2);  // the first position with code "4": "ｼﾞｬｽﾄ"
    EXPECT_EQ(u(rateName(a.rate)), "ｼﾞｬｽﾄ");
    EXPECT_EQ(a.medium, 1);
    EXPECT_EQ(a.dvdCompatibility, 1);
    EXPECT_EQ(a.aspect, 1);
    EXPECT_EQ(a.priority, 0);  // outside the three priorities
    EXPECT_EQ(a.sportExt, 0);  // no such code
    // A missing Folder reads as the root folder name, and so does an empty value, as item b shows.
    EXPECT_EQ(u(a.folder), "ルート");
    const Reservation& b = list[1];
    EXPECT_EQ(b.rate, 0);  // unknown code
    EXPECT_EQ(b.audio, 2);
    EXPECT_EQ(u(b.folder), "ルート");  // empty value: the default
    EXPECT_EQ(b.genre, 0);
    EXPECT_EQ(b.encoder, 2);
    // A missing Execution reads as false, and the name, which the file does not store, stays the
    // default.
    EXPECT_FALSE(b.execution);
    EXPECT_EQ(u(b.name), "初期設定");
}

// Every rate comes back from a file as itself, A1 too, though it shares the code "4" with
// ｼﾞｬｽﾄ; a file without the rate's name (an older program's) reads as it always did.
TEST(ReservationFile, EveryRateRoundTrips) {
    // One reservation is saved for each rate position 0..44, and each must load back as itself;
    // this works because RecRateName tells apart positions that share a code.
    TempDir dir;
    const int count = static_cast<int>(rateNames().size());
    ASSERT_EQ(count, 45);
    ReservationList list;
    for (int p = 0; p < count; ++p) {
        Reservation& r = list.add();
        r.title = "rate" + std::to_string(p);
        r.rate = static_cast<std::uint8_t>(p);
    }
    const auto path = dir / "rates.rdr";
    ASSERT_TRUE(list.saveToFile(path));
    ReservationList back;
    ASSERT_TRUE(back.loadFromFile(path));
    ASSERT_EQ(back.count(), count);
    for (int p = 0; p < count; ++p) {
        SCOPED_TRACE(u(rateName(p)));
        EXPECT_EQ(back[p].rate, p);
    }

    // The same file as an older program wrote it: no names.
    std::vector<std::string> oldLines;
    // The version line has no RecRateName field and is kept as it was read. Every other line is
    // split, loses the field and is joined again.
    for (const auto& line : readFileLines(path)) {
        KeyedRecord fields;
        fields.splitFields(line);
        // This local at hides the helper at() inside the loop body.
        const int at = fields.indexOfKey("RecRateName");
        if (at >= 0) fields.remove(at);
        oldLines.push_back(u(at >= 0 ? fields.joinFields() : line));
    }
    dir.writeSjis("old.rdr", oldLines);
    ReservationList old;
    ASSERT_TRUE(old.loadFromFile(dir / "old.rdr"));
    ASSERT_EQ(old.count(), count);
    for (int p = 0; p < count; ++p) {
        SCOPED_TRACE(u(rateName(p)));
        // Only position 5 changes without the names: it shares code "4" with position 2, and the
        // first position holding a code is taken.
        EXPECT_EQ(old[p].rate, p == 5 ? 2 : p);  // A1 reads as ｼﾞｬｽﾄ, as before
    }
}

// RecRateName picks only among the positions holding the stored code. An empty, unknown or
// non-matching name gives the first position with that code. An unknown code gives position 0,
// "SP4.4/4.6", whatever name stands beside it.
TEST(ReservationFile, RateNameOnlyPicksAmongItsCode) {
    struct Case {
        const char* fields;
        const char* expected;
    } cases[] = {
        {"RecRate=4,RecRateName=A1", "A1"},
        {"RecRate=4,RecRateName=ｼﾞｬｽﾄ", "ｼﾞｬｽﾄ"},
        {"RecRate=4", "ｼﾞｬｽﾄ"},
        {"RecRate=4,RecRateName=", "ｼﾞｬｽﾄ"},
        {"RecRate=4,RecRateName=zz", "ｼﾞｬｽﾄ"},
        {"RecRate=5,RecRateName=A1", "A2"},  // the code was changed by an older program
        {"RecRate=2,RecRateName=SP4.4/4.6", "LP2.0/2.2"},
        {"RecRate=zz,RecRateName=A1", "SP4.4/4.6"},  // unknown code: the default as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        ReservationList list;
        ASSERT_TRUE(list.loadReservationLines({"1", s(c.fields)}));
        EXPECT_EQ(u(rateName(list[0].rate)), c.expected);
    }
}

// A file that is to be entered into a recorder: a damaged record refuses the whole
// file with its line number.
TEST(ReservationFile, CheckedLoadRefusesDamagedFilesWhole) {
    TempDir dir;
    ReservationList good;
    for (const char* title : {"first", "second"}) {
        Reservation& r = good.add();
        r.title = title;
        r.channelValue = "4";
        r.dateTimeStart = at(2026, 12, 14, 21, 0, 2);
        r.dateTimeStop = at(2026, 12, 14, 22, 54, 2);
    }
    ASSERT_TRUE(good.saveToFile(dir / "good.rdr"));
    const std::string bytes = readFileBytes(dir / "good.rdr");
    const std::string last = readFileLines(dir / "good.rdr").back();
    // The result is the saved bytes minus the last line and its two-byte CR LF, then the edited
    // line and a new CR LF. The EXPECT_NE makes a case fail if its search text is absent, instead
    // of quietly testing the undamaged file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string changed = last;
        const size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) changed.replace(at, from.size(), to);
        return bytes.substr(0, bytes.size() - last.size() - 2) + changed + "\r\n";
    };
    // line is the line reported in the refusal, 0 when the file loads; reason is a piece of text
    // that the problem's reason must contain.
    const struct {
        const char* name;
        std::string bytes;
        int line;  // 0: loads
        const char* reason;
    } cases[] = {
        {"good", bytes, 0, ""},
        {"no final CR LF", bytes.substr(0, bytes.size() - 2), 3, "no line end"},
        {"cut inside a record", bytes.substr(0, bytes.size() - 40), 3, "no line end"},
        {"no stop time", replaced("DateTimeStop=", "DateTimeEnd="), 3, "stop time"},
        {"no start time", replaced("DateTimeStart=", "DateTimeBegin="), 3, "start time"},
        {"repeat mode 12", replaced("DateTimeStart=Mode=2&", "DateTimeStart=Mode=12&"), 3,
         "repeat mode"},
        {"no channel", replaced("ChannelStr=4", "ChannelStr="), 3, "no channel"},
        {"unknown rate", replaced("RecRate=", "RecRate=zz"), 3, "unknown rate"},
        {"version 2", "2\r\n", 1, "version line"},
    };
    // loadCheckedFile returns true only when problem.line stays 0. On a refusal the list ends
    // empty although it held one item, so nothing from a damaged file is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileAtomic(dir / "x.rdr", c.bytes);
        ReservationList list;
        list.add();
        ReservationFileProblem problem;
        EXPECT_EQ(list.loadCheckedFile(dir / "x.rdr", problem), c.line == 0);
        EXPECT_EQ(problem.line, c.line);
        EXPECT_NE(problem.reason.find(c.reason), std::string::npos) << problem.reason;
        EXPECT_EQ(list.count(), c.line == 0 ? 2 : 0);
    }
    // The lenient load still takes the cut record as a half reservation.
    writeFileAtomic(dir / "x.rdr", bytes.substr(0, bytes.size() - 40));
    ReservationList lenient;
    EXPECT_TRUE(lenient.loadFromFile(dir / "x.rdr"));
    EXPECT_EQ(lenient.count(), 2);
}

// A lone LF or CR inside a comment must not end the record on disk. Each comes back as CR LF, and
// the following reservation is still item 1.
TEST(ReservationFile, LoneLineBreaksDoNotSplitARecord) {
    TempDir dir;
    ReservationList list;
    list.add().comment = "a\nb\rc";
    list.add().title = "next";
    ASSERT_TRUE(list.saveToFile(dir / "x.rdr"));
    ReservationList back;
    ASSERT_TRUE(back.loadFromFile(dir / "x.rdr"));
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back[0].comment, "a\r\nb\r\nc");
    EXPECT_EQ(back[1].title, "next");
}

// A missing parent folder makes the save fail without creating that folder.
TEST(ReservationFile, FailedWriteReturnsFalseAndKeepsOldFile) {
    TempDir dir;
    ReservationList list;
    list.add().title = "a";
    EXPECT_FALSE(list.saveToFile(dir / "no-such-folder" / "x.rdr"));
    // A folder in the way cannot be replaced; it stays as it was.
    std::filesystem::create_directory(dir / "taken.rdr");
    writeFileAtomic(dir / "taken.rdr" / "inside.txt", "old");
    EXPECT_FALSE(list.saveToFile(dir / "taken.rdr"));
    EXPECT_EQ(readFileBytes(dir / "taken.rdr" / "inside.txt"), "old");
    // No temporary file is left behind.
    int entries = 0;
    // The only entry left in the TempDir is the taken.rdr folder, so neither failed save left a
    // file behind.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// --- the conflict test ---

struct ConflictCase {
    const char* what;
    // A is checked against a list that holds B alone. A stop earlier than its start on the same
    // date means the reservation runs past midnight into the next day.
    ReservationTime aStart, aStop;
    int aEncoder;
    ReservationTime bStart, bStop;
    int bEncoder;
    bool conflict;
};

// Weekdays: 2004-05-03 Monday, 05-04 Tuesday, 05-05 Wednesday, 05-10 Monday.
TEST(FindConflict, Table) {
    // Touching ends count as a conflict (20:00-21:00 against 21:00-22:00), but a one-minute gap
    // does not. Different encoders never conflict. In the case names, k is A's day minus B's day
    // for the overlap that is found: k=+1 means A's morning meets B's night before. One-time dates
    // are compared as calendar dates, so May 31 meets June 1 but not June 8.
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
        // One-time reservations compare their calendar dates, across month ends too.
        {"once on two Mondays a week apart", at(2004, 5, 10, 20, 0), at(2004, 5, 10, 21, 0), 0,
         at(2004, 5, 3, 20, 0), at(2004, 5, 3, 21, 0), 0, false},
        {"once, next morning across a month end (k=+1)", at(2004, 6, 1, 0, 30),
         at(2004, 6, 1, 2, 0), 0, at(2004, 5, 31, 23, 0), at(2004, 5, 31, 1, 0), 0, true},
        {"once, that morning a week later", at(2004, 6, 8, 0, 30), at(2004, 6, 8, 2, 0), 0,
         at(2004, 5, 31, 23, 0), at(2004, 5, 31, 1, 0), 0, false},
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
    // B is placed at index 0, so a conflict is reported as 0 and no conflict as -1.
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.what);
        ReservationList list;
        Reservation& b = list.add();
        b.dateTimeStart = c.bStart;
        b.dateTimeStop = c.bStop;
        b.encoder = c.bEncoder;
        Reservation a;
        a.dateTimeStart = c.aStart;
        a.dateTimeStop = c.aStop;
        a.encoder = c.aEncoder;
        EXPECT_EQ(list.findConflict(a, -1), c.conflict ? 0 : -1);
        // Passing B's own index as the one to skip removes the only candidate, so the result is -1
        // in every case.
        EXPECT_EQ(list.findConflict(a, 0), -1);  // the skipped item never conflicts
    }
}

// Item 0 runs 22:00-23:00 and misses A's 20:30-20:45, while items 1 to 3 all overlap it. The
// result is the first match by list position, not by time, and skipping 1 moves it on to 2.
TEST(FindConflict, FirstInListOrderOtherThanSkipped) {
    ReservationList list;
    for (int i = 0; i < 4; ++i) {
        Reservation& r = list.add();
        const int hour = i == 0 ? 22 : 20;  // the first one is later
        r.dateTimeStart = at(2004, 5, 3, hour, 0);
        r.dateTimeStop = at(2004, 5, 3, hour + 1, 0);
    }
    Reservation a;
    a.dateTimeStart = at(2004, 5, 3, 20, 30);
    a.dateTimeStop = at(2004, 5, 3, 20, 45);
    EXPECT_EQ(list.findConflict(a, -1), 1);
    EXPECT_EQ(list.findConflict(a, 1), 2);
}

// --- presets ---

TEST(Presets, CreatedWithOneDefaultPreset) {
    // A new preset collection holds exactly one preset, with the same settings as a fresh
    // reservation.
    RecordingPresets presets;
    ASSERT_EQ(presets.count(), 1);
    Reservation fresh;
    EXPECT_TRUE(presets[0].sameSettings(fresh));
}

// saveToLines writes one line per preset and no version line. Medium, rate and audio are written
// as names ("DVD", rate 2 as "ｼﾞｬｽﾄ", audio 2 as "L-PCM"), unlike the reservation file, which
// writes the rate as a code.
TEST(Presets, RoundTripThroughSectionLines) {
    RecordingPresets presets;
    presets[0].medium = 1;
    presets[0].rate = 2;
    presets[0].audio = 2;
    Reservation& p = presets.add();
    p.name = J("映画用");
    p.medium = 2;
    p.rate = 44;
    p.audio = 1;
    p.dvdCompatibility = 2;
    p.highRateSaved = true;
    p.silentCut = true;
    p.aspect = 1;
    p.linkEnabled = true;
    p.linkGenre = 0;
    p.linkMode = 3;
    p.linkStatus.setValue(MarkNewSeries, true);
    p.linkStatus.setValue(MarkFree, true);

    std::vector<SjisString> lines;
    presets.saveToLines(lines);
    // One line per preset, without a version line.
    ASSERT_EQ(lines.size(), 2u);
    KeyedRecord first;
    first.splitFields(lines[0]);
    EXPECT_EQ(first.indexOfKey("Version"), -1);
    EXPECT_EQ(first.readString("RecMedhia", ""), "DVD");
    EXPECT_EQ(u(first.readString("RecRate", "")), "ｼﾞｬｽﾄ");
    EXPECT_EQ(first.readString("RecAudio", ""), "L-PCM");

    RecordingPresets back;
    // Reading the names back restores the positions. sameAs compares every preset including its
    // link settings, so changing linkMode alone breaks it.
    EXPECT_EQ(back.loadFromLines(lines), RecordingPresets::Loaded);
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back[0].medium, 1);
    EXPECT_EQ(back[0].rate, 2);
    EXPECT_TRUE(back.sameAs(presets));
    EXPECT_TRUE(back[1].linkStatus.value(MarkFree));
    back[1].linkMode = 4;
    EXPECT_FALSE(back.sameAs(presets));

    RecordingPresets copy;
    copy.assignFrom(presets);
    EXPECT_TRUE(copy.sameAs(presets));
    // After remove(0) the counts differ, which is enough for sameAs to fail.
    copy.remove(0);
    EXPECT_FALSE(copy.sameAs(presets));
}

// readPreset keeps the link settings when their keys are missing, but resets the other missing
// fields: aspect to 0 and highRateSaved to false. A RecDvdr value of 9 has no table entry and also
// gives 0.
TEST(Presets, ReadPresetDefaults) {
    Reservation p;
    p.linkEnabled = true;
    p.linkGenre = 5;
    p.linkMode = 2;
    p.dvdCompatibility = 2;
    p.aspect = 1;
    p.highRateSaved = true;
    p.readPreset(KeyedRecord({"Name=n", "RecDvdr=9", "RecRate=MN 9.2"}));
    EXPECT_EQ(p.name, "n");
    EXPECT_TRUE(p.linkEnabled);  // kept
    EXPECT_EQ(p.linkGenre, 5);
    EXPECT_EQ(p.linkMode, 2);
    EXPECT_EQ(p.dvdCompatibility, 0);  // outside the table
    EXPECT_EQ(p.aspect, 0);            // missing numbers read as 0
    EXPECT_FALSE(p.highRateSaved);
    EXPECT_EQ(p.rate, 0);  // the editor's spelling is no rate name
}

// A missing section, another version or an unreadable version gives OldFormat and keeps the
// current presets. Version 1 replaces them, with a blank line skipped. The lower-case "version=1"
// is also taken as the version line, since it yields no preset. Lines without any version line
// load as current.
TEST(Presets, SectionVersions) {
    struct Case {
        const char* what;
        std::vector<SjisString> lines;
        int result;
        std::vector<std::string> names;
    } cases[] = {
        {"missing or empty section", {}, RecordingPresets::OldFormat, {"default"}},
        {"other version", {"Version=2", "Name=a"}, RecordingPresets::OldFormat, {"default"}},
        {"unreadable version", {"Version=x", "Name=a"}, RecordingPresets::OldFormat, {"default"}},
        {"current", {"Version=1", "Name=a", "", "Name=b"}, RecordingPresets::Loaded, {"a", "b"}},
        {"version only: no presets", {"version=1"}, RecordingPresets::Loaded, {}},
        {"no version line", {"Name=a", "Name=b"}, RecordingPresets::Loaded, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPresets presets;
        presets[0].name = "default";
        EXPECT_EQ(presets.loadFromLines(c.lines), c.result);
        std::vector<std::string> names;
        for (int i = 0; i < presets.count(); ++i) names.push_back(presets[i].name);
        EXPECT_EQ(names, c.names);
    }
}

TEST(Presets, LegacyFile) {
    TempDir dir;
    RecordingPresets presets;
    // With no legacy file in the folder the result is NotFound, and the one default preset stays.
    EXPECT_EQ(presets.loadLegacyFile(dir.path()), RecordingPresets::NotFound);
    EXPECT_EQ(presets.count(), 1);

    // The legacy file's rate is read by name ("MN2.0" gives position 8), and its key LinkGenru
    // fills linkGenre.
    dir.writeSjis("RateList.TXT", {"Name=標準,RecMedhia=DVD,RecRate=MN2.0,RecAudio=M2,LinkGenru=2",
                                   "Name=b,RecMedhia=AB面"});
    EXPECT_EQ(presets.loadLegacyFile(dir.path()), RecordingPresets::Loaded);
    ASSERT_EQ(presets.count(), 2);
    EXPECT_EQ(u(presets[0].name), "標準");
    EXPECT_EQ(presets[0].medium, 1);
    EXPECT_EQ(presets[0].rate, 8);
    EXPECT_EQ(presets[0].audio, 1);
    EXPECT_EQ(presets[0].linkGenre, 2);
    EXPECT_EQ(presets[1].medium, 2);

    // A folder of that name is no file.
    TempDir other;
    std::filesystem::create_directory(other / "ratelist.txt");
    // A folder in place of the file gives NotFound and leaves the two presets loaded before.
    EXPECT_EQ(presets.loadLegacyFile(other.path()), RecordingPresets::NotFound);
    EXPECT_EQ(presets.count(), 2);
}

// A reservation is looked for in a list read at another time by the fields its caller
// can trust. A repeating reservation read from a list carries no date, one from a file
// may: the date tells one-time reservations apart only.
TEST(SameReservation, ComparesTheFieldsAsked) {
    // The stop is the start plus one hour, changing only the hour, which is enough for the 19:00
    // and 21:00 starts used here.
    auto make = [](Reservation& r, const char* title, ReservationTime start) {
        r.title = J(title);
        r.channelText = J("NHK");
        r.dateTimeStart.assign(start);
        r.dateTimeStop.assign(start);
        r.dateTimeStop.hour = start.hour + 1;
    };
    Reservation listed;
    // A daily reservation with a zero date, as one read from a list, with recorder number 4.
    make(listed, "ニュース", at(0, 0, 0, 19, 0, 8));
    listed.recorderNumber = 4;
    // keys is a bit mask of the fields to compare. kListedKeys leaves out the recorder number, and
    // the channel is compared by its caption text. A date on a repeating reservation is ignored,
    // but the repeat mode, the stop and the encoder count.
    const struct {
        const char* name;
        std::function<void(Reservation&)> change;
        unsigned keys;
        bool same;
    } cases[] = {
        {"itself", [](Reservation&) {}, kListedKeys | kKeyRecorderNumber, true},
        {"a repeating one with a date", [](Reservation& r) { r.dateTimeStart.day = 3; },
         kListedKeys, true},
        {"another repeat mode", [](Reservation& r) { r.dateTimeStart.setMode(9); }, kListedKeys,
         false},
        {"another stop", [](Reservation& r) { r.dateTimeStop.minute = 5; }, kListedKeys, false},
        {"another stop, stop not asked", [](Reservation& r) { r.dateTimeStop.minute = 5; },
         kListedKeys & ~kKeyStop, true},
        {"another channel caption", [](Reservation& r) { r.channelText = "BS1"; }, kListedKeys,
         false},
        {"another channel, channel not asked", [](Reservation& r) { r.channelText = "BS1"; },
         kKeyTitle | kKeyDays | kKeyStart | kKeyStop, true},
        {"another encoder", [](Reservation& r) { r.encoder = 1; }, kListedKeys, false},
        {"another recorder number", [](Reservation& r) { r.recorderNumber = 5; }, kListedKeys,
         true},
        {"another recorder number, asked", [](Reservation& r) { r.recorderNumber = 5; },
         kListedKeys | kKeyRecorderNumber, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reservation other;
        other.assign(listed);
        // assign keeps the target's recorder number, so it is copied here by hand before each
        // change is applied.
        other.recorderNumber = listed.recorderNumber;
        c.change(other);
        EXPECT_EQ(sameReservation(listed, other, c.keys), c.same);
        // Both argument orders are checked, so the comparison must be symmetric.
        EXPECT_EQ(sameReservation(other, listed, c.keys), c.same);
    }

    // One-time reservations differ by their date.
    Reservation monday, nextMonday;
    make(monday, "ドラマ", at(2004, 5, 3, 21, 0));
    make(nextMonday, "ドラマ", at(2004, 5, 10, 21, 0));
    // For one-time reservations the date does count: the same Monday slot a week apart is not the
    // same reservation.
    EXPECT_FALSE(sameReservation(monday, nextMonday, kListedKeys));

    // Found only when it is there once.
    ReservationList list;
    list.add().assign(monday);
    list.add().assign(nextMonday);
    EXPECT_EQ(findOnly(list, nextMonday, kListedKeys), 1);
    EXPECT_EQ(findOnly(list, listed, kListedKeys), -1);
    list.add().assign(nextMonday);
    EXPECT_EQ(findOnly(list, nextMonday, kListedKeys), -1);
    EXPECT_EQ(countSame(list, nextMonday, kListedKeys), 2);
}

}  // namespace
