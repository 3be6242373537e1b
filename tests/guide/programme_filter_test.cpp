/*
 * Tests the programme filter and several stored-settings records. It covers Shift-JIS substring
 * search that matches only on character boundaries, each filter condition and its change callback,
 * and the search-keyword history, including its move from an old text file into config.ini. It
 * also covers the search-engine table and URL building, and the list and grid column sets laid
 * over shipped defaults. Most tests build records from SectionedText sections and check both how
 * they load and how they save back to that text form.
 */
#include "guide/programme_filter.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "base/files.h"
#include "base/sjis_text.h"
#include "fakes.h"
#include "guide_support.h"
#include "records/definitions_file.h"
#include "records/genres.h"
#include "records/list_columns.h"
#include "records/search_engines.h"
#include "records/search_history.h"
#include "records/settings_file.h"

namespace fs = std::filesystem;

namespace {

// Runs each UTF-8 literal through J in order, so expected section lines and keyword lists can be
// written readably in the source.
std::vector<SjisString> sjis(const std::vector<std::string>& utf8) {
    std::vector<SjisString> out;
    for (const auto& s : utf8) out.push_back(J(s));
    return out;
}

// Copies the history from index 0 (the newest entry, as the add test shows) to the end, so the
// whole history can be compared in one EXPECT_EQ.
std::vector<SjisString> items(const SearchHistory& hist) {
    std::vector<SjisString> out;
    for (int i = 0; i < hist.count(); ++i) out.push_back(hist.item(i));
    return out;
}

// In the first case the needle "A" equals the second byte of ア, so a plain byte search would
// wrongly report a hit. The last two cases show the scan must step over whole two-byte characters
// from the start: the 0x83 0x41 pair that begins on the second byte does not count. An empty
// needle is always found, while an empty text does not contain "x".
TEST(SjisContains, MatchesOnlyOnCharacterBoundaries) {
    struct Case {
        SjisString text, needle;
        bool found;
    };
    const Case cases[] = {
        {J("アニメ"), "A", false},  // "ア" is 0x83 0x41
        {J("アA"), "A", true},
        {J("映画の話"), J("画の"), true},
        {J("ドラマ"), "", true},
        {"", "x", false},
        {J("ー一"), J("ー"), true},
        {"\x83\x83\x41", J("ア"), false},     // "ャ" then "A"
        {"\x83\x83\x83\x41", J("ア"), true},  // "ャ" then "ア"
    };
    // The failure message prints the text converted to UTF-8, so the failing case can be read.
    for (const auto& c : cases)
        EXPECT_EQ(sjisContains(c.text, c.needle), c.found) << sjisToUtf8(c.text);
}

// Fixture with two genre mappings: ドラマ maps to recorder genre 2 and 映画 to 0. It also has two time
// bands read from a TimeRect section. genres_ and bands_ are declared before filter_, so both
// exist when filter_ is built from them; declaring filter_ first would hand it unconstructed
// objects.
class ProgrammeFilterTest : public ::testing::Test {
protected:
    ProgrammeFilterTest() : filter_(genres_, bands_) {
        GenreMapping& drama = genres_.add();
        drama.guideGenreText = J("ドラマ");
        drama.recorderGenre = 2;
        GenreMapping& film = genres_.add();
        film.guideGenreText = J("映画");
        film.recorderGenre = 0;
        SectionedText definitions;
        // Band 0 runs from 19 to 22 and band 1 from 22 to 4, crossing midnight. The 23:00
        // programme in EachConditionFilters falls in band 1 only.
        definitions.setSection("TimeRect", sjis({"ゴールデン,19,22", "深夜,22,4"}));
        bands_.loadDefaults(definitions);
    }
    GenreMap genres_;
    TimeBands bands_;
    ProgrammeFilter filter_;
};

// -1 means "no condition" for every integer setting. With all of them at -1 and an empty keyword,
// any programme passes.
TEST_F(ProgrammeFilterTest, NewFilterAcceptsEverything) {
    EXPECT_EQ(filter_.genreNo(), -1);
    EXPECT_EQ(filter_.channelIndex(), -1);
    EXPECT_EQ(filter_.timeBandIndex(), -1);
    EXPECT_EQ(filter_.newOrFinal(), -1);
    EXPECT_TRUE(filter_.keyword().empty());
    auto p = programme(3, at(2026, 12, 12, 12, 0), 30);
    EXPECT_TRUE(filter_.accepts(*p));
}

// One programme is used throughout: channel 3, 23:00 for 30 minutes, title ニュース, genre text mapped
// to genre 2, marked final. It is tested against one condition at a time.
TEST_F(ProgrammeFilterTest, EachConditionFilters) {
    auto p = programme(3, at(2026, 12, 12, 23, 0), 30, "ニュース");
    p->comment = J("今夜の映画の紹介");
    p->genreText = J("ドラマ");
    p->status.setValue(MarkFinal, true);
    struct Case {
        const char* name;
        std::function<void(ProgrammeFilter&)> set;
        bool accepted;
    };
    // Band index 9 does not exist and newOrFinal 5 is neither new (0) nor final (1); both accept,
    // as if no condition were set. The keyword is searched in the title and the comment, and a
    // part of a word such as ュー inside ニュース is enough.
    const Case cases[] = {
        {"genre 2", [](ProgrammeFilter& f) { f.setGenreNo(2); }, true},
        {"genre 0", [](ProgrammeFilter& f) { f.setGenreNo(0); }, false},
        {"channel 3", [](ProgrammeFilter& f) { f.setChannelIndex(3); }, true},
        {"channel 4", [](ProgrammeFilter& f) { f.setChannelIndex(4); }, false},
        {"band 22-4", [](ProgrammeFilter& f) { f.setTimeBandIndex(1); }, true},
        {"band 19-22", [](ProgrammeFilter& f) { f.setTimeBandIndex(0); }, false},
        {"no such band", [](ProgrammeFilter& f) { f.setTimeBandIndex(9); }, true},
        {"new only", [](ProgrammeFilter& f) { f.setNewOrFinal(0); }, false},
        {"final only", [](ProgrammeFilter& f) { f.setNewOrFinal(1); }, true},
        {"other value", [](ProgrammeFilter& f) { f.setNewOrFinal(5); }, true},
        {"keyword in comment", [](ProgrammeFilter& f) { f.setKeyword(J("映画")); }, true},
        {"keyword in title", [](ProgrammeFilter& f) { f.setKeyword(J("ュー")); }, true},
        {"keyword absent", [](ProgrammeFilter& f) { f.setKeyword(J("天気")); }, false},
        {"keyword case", [](ProgrammeFilter& f) { f.setKeyword("X"); }, false},
    };
    for (const auto& c : cases) {
        // reset clears the previous case's condition, so each case tests only its own setter.
        filter_.reset();
        c.set(filter_);
        EXPECT_EQ(filter_.accepts(*p), c.accepted) << c.name;
    }
    // No mapping for the genre text: lookup gives -1, which no genre filter matches.
    p->genreText = J("アニメ");
    // The programme's genre text is now unmapped, so even genre 2, which matched before, rejects
    // it.
    filter_.reset();
    filter_.setGenreNo(2);
    EXPECT_FALSE(filter_.accepts(*p));
}

// Of the eight setter calls, only four change a value: keyword, channel 2, band 0 and newOrFinal
// 1. The repeats are no-ops, and so is setGenreNo(-1), since -1 is already the value. reset clears
// every condition without calling onChange.
TEST_F(ProgrammeFilterTest, OnChangeOnlyForRealChanges) {
    int changes = 0;
    // The callback receives the filter that changed, checked here to be filter_ itself.
    filter_.onChange = [&](ProgrammeFilter& f) {
        EXPECT_EQ(&f, &filter_);
        ++changes;
    };
    filter_.setKeyword(J("映画"));
    filter_.setKeyword(J("映画"));
    filter_.setGenreNo(-1);
    filter_.setChannelIndex(2);
    filter_.setChannelIndex(2);
    filter_.setTimeBandIndex(0);
    filter_.setNewOrFinal(1);
    filter_.setNewOrFinal(1);
    EXPECT_EQ(changes, 4);
    filter_.reset();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(filter_.channelIndex(), -1);
    EXPECT_TRUE(filter_.keyword().empty());
}

// add puts a keyword at index 0. Re-adding an existing keyword moves it to the top instead of
// adding a duplicate, and an empty keyword is ignored. After 21 adds the oldest, k0, has been
// dropped, leaving k20 at index 0 and k1 at index 19.
TEST(SearchHist, AddMovesToTheTopAndKeepsTwenty) {
    SearchHistory hist;
    for (const char* k : {"映画", "ニュース", "ドラマ"}) hist.add(J(k));
    EXPECT_EQ(items(hist), sjis({"ドラマ", "ニュース", "映画"}));
    hist.add(J("ニュース"));
    EXPECT_EQ(items(hist), sjis({"ニュース", "ドラマ", "映画"}));
    hist.add("");
    EXPECT_EQ(hist.count(), 3);

    SearchHistory full;
    for (int i = 0; i < 21; ++i) full.add("k" + std::to_string(i));
    ASSERT_EQ(full.count(), 20);
    EXPECT_EQ(full.item(0), "k20");
    EXPECT_EQ(full.item(19), "k1");
}

// With the old file present, the first load takes the history from the file, skipping its blank
// line, and ignores the SearchHist section already in the store. The second load finds no old file
// and reads the section, with アニメ on top. The file name is checked without regard to case.
TEST(SearchHist, LoadsTheOldFileOnceThenTheSection) {
    TempDir dir;
    dir.writeSjis("SearchHist.TXT", {"天気", "", "映画"});
    {
        SettingsFile store(dir.path());
        store.store().setSection("SearchHist", sjis({"使われない"}));
        SearchHistory hist(store);
        EXPECT_EQ(items(hist), sjis({"天気", "映画"}));
        hist.add(J("アニメ"));
    }  // the history writes its section, then the store writes config.ini
    EXPECT_FALSE(fileExistsNoCase(dir.path(), "searchhist.txt"));
    SettingsFile store(dir.path());
    SearchHistory hist(store);
    EXPECT_EQ(items(hist), sjis({"アニメ", "天気", "映画"}));
}

// The old file is the only copy of the history until config.ini holds it: a run that
// ends without writing the history there keeps the file for the next start.
TEST(SearchHist, TheOldFileStaysUntilConfigIniHoldsTheHistory) {
    // Each case acts on the store while both it and the history are alive; both are then
    // destroyed.
    struct Case {
        const char* name;
        std::function<void(const TempDir&, SettingsFile&)> run;
        bool oldFileKept;
    };
    // The three cases: config.ini is replaced by a directory so it cannot be written; the store is
    // limited to the Desktop section only; or the store saves explicitly while the history still
    // lives.
    const std::vector<Case> cases = {
        {"config.ini cannot be written",
         [](const TempDir& dir, SettingsFile&) { fs::create_directory(dir / "config.ini"); }, true},
        {"only the window layout is saved (cancelled first start)",
         [](const TempDir&, SettingsFile& store) { store.limitTo({"Desktop"}); }, true},
        {"settings saved while running",
         [](const TempDir& dir, SettingsFile& store) {
             // An explicit save while the history lives already writes its section, so the old
             // file is gone before any destructor runs.
             store.save();
             EXPECT_FALSE(fileExistsNoCase(dir.path(), "searchhist.txt"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.writeSjis("searchhist.txt", {"天気", "映画"});
        {
            SettingsFile store(dir.path());
            SearchHistory hist(store);
            c.run(dir, store);
        }
        EXPECT_EQ(fileExistsNoCase(dir.path(), "searchhist.txt"), c.oldFileKept);
        // Removing config.ini makes the reload depend on the old file alone: the history comes
        // back from the file if it was kept, otherwise it is empty.
        fs::remove(dir / "config.ini");
        SettingsFile store(dir.path());
        SearchHistory hist(store);
        EXPECT_EQ(items(hist), c.oldFileKept ? sjis({"天気", "映画"}) : std::vector<SjisString>());
    }
}

// saveUser leaves out keywords that would read back as section structure: "[Root]" would start a
// new section and the line break would split the entry, so both are dropped, while "[]" is kept.
// The saved lines are newest first. loadUser keeps 20 of 30 stored lines, and returns false when
// there is no section, leaving the current items as they were.
TEST(SearchHist, KeywordsThatWouldBreakTheSectionAreNotSaved) {
    SearchHistory hist;
    for (const char* k : {"ok", "[Root]", "two\r\nlines", "[]"}) hist.add(k);
    SectionedText store;
    hist.saveUser(store);
    std::vector<SjisString> lines;
    store.saveToLines(lines);
    EXPECT_EQ(lines, (std::vector<SjisString>{"[SearchHist]", "[]", "ok"}));

    SectionedText many;
    std::vector<SjisString> keywords;
    for (int i = 0; i < 30; ++i) keywords.push_back("k" + std::to_string(i));
    many.setSection("SearchHist", keywords);
    SearchHistory loaded;
    EXPECT_TRUE(loaded.loadUser(many));
    EXPECT_EQ(loaded.count(), 20);
    EXPECT_FALSE(loaded.loadUser(SectionedText()));
    EXPECT_EQ(loaded.count(), 20);
}

// searchUrl percent-encodes the keyword byte by byte: ア's bytes 0x83 0x41 become %83%41, the space
// becomes %20 and "1" stays. Loading an empty SectionedText empties the table.
TEST(SearchEngines, ShippedTableAndSearchUrl) {
    DefinitionsFile definitions(shippedDataDir());
    SearchEngines engines(definitions);
    ASSERT_GE(engines.count(), 3);
    for (int i = 0; i < engines.count(); ++i) {
        const SearchEngine& e = engines.item(i);
        EXPECT_FALSE(e.caption.empty());
        EXPECT_EQ(e.urlPrefix.rfind("https://", 0), 0u) << e.urlPrefix;
        EXPECT_FALSE(e.startPageText.empty());
        EXPECT_FALSE(e.shortCut.empty());
    }
    EXPECT_NE(engines.item(0).urlPrefix.find("&q="), SjisString::npos);  // "&" survived
    std::string url = engines.searchUrl(0, J("ア") + " 1");
    EXPECT_EQ(url, engines.item(0).urlPrefix + "%83%41%201" + engines.item(0).urlSuffix);

    SectionedText none;
    engines.load(none);
    EXPECT_EQ(engines.count(), 0);
}

// Fields in order: caption, URL prefix, URL suffix, start-page text, shortcut. The blank line
// yields no record. As the expectations show, "&aq=" is stored as "&q=" and "&ax=2" as "&x=2".
// searchUrl joins prefix, keyword and suffix, and "ab" needs no escaping.
TEST(SearchEngines, PositionalRecordsInFieldOrder) {
    SectionedText definitions;
    definitions.setSection("SearchEngine",
                           sjis({"検索,http://a/?x=1&aq=,&ax=2,img.gif,Ctrl+S", ""}));
    SearchEngines engines;
    engines.load(definitions);
    ASSERT_EQ(engines.count(), 1);
    EXPECT_EQ(engines.item(0).caption, J("検索"));
    EXPECT_EQ(engines.item(0).urlPrefix, "http://a/?x=1&q=");
    EXPECT_EQ(engines.item(0).urlSuffix, "&x=2");
    EXPECT_EQ(engines.item(0).startPageText, "img.gif");
    EXPECT_EQ(engines.item(0).shortCut, "Ctrl+S");
    EXPECT_EQ(engines.searchUrl(0, "ab"), "http://a/?x=1&q=ab&x=2");
}

// A multiset is compared so that both a missing mode and a mode listed twice fail the test.
TEST(ListColumns, ShippedDefaultsOfferEveryColumnKindOnce) {
    DefinitionsFile definitions(shippedDataDir());
    ListColumnSet defaults(definitions);
    EXPECT_EQ(defaults.listFontSize, 12);
    std::multiset<int> modes;
    for (int i = 0; i < defaults.columns.count(); ++i) {
        const ListColumn& c = defaults.columns.item(i);
        modes.insert(c.mode);
        EXPECT_FALSE(c.caption.empty());
        EXPECT_FALSE(c.comment.empty());
        EXPECT_GT(c.width, 0);
    }
    EXPECT_EQ(modes, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// With no config.ini, the user set starts as a copy of the defaults. Trace with defaults d0, d1,
// d2, d3, d4: remove(0) gives d1 d2 d3 d4, and move(0, 3) gives d2 d3 d4 d1. Column 0 is then d2
// with width 77 and column 3 is d1. The inner scope's end saves both user sections, which the
// reload checks.
TEST(ListColumns, UserSetOverlaysTheDefaultsAndIsSavedAtTheEnd) {
    TempDir dir;
    DefinitionsFile definitions(shippedDataDir());
    ListColumnSet defaults(definitions);
    {
        SettingsFile store(dir.path());  // no config.ini yet
        ListColumnSet user(defaults, store);
        EXPECT_TRUE(user.columns.sameAs(defaults.columns));
        EXPECT_EQ(user.listFontSize, 12);
        user.columns.remove(0);
        user.columns.move(0, 3);
        user.columns.item(0).width = 77;
        user.listFontSize = 16;
    }
    SettingsFile store(dir.path());
    ASSERT_NE(store.store().section("TvColumnPro"), nullptr);
    // TvColumnRoot holds only the font size, as one keyed line.
    EXPECT_EQ(store.store().section("TvColumnRoot")->lines,
              (std::vector<SjisString>{"ListFontSize=16"}));
    ListColumnSet user(defaults, store);
    ASSERT_EQ(user.columns.count(), defaults.columns.count() - 1);
    EXPECT_EQ(user.columns.item(0).mode, defaults.columns.item(2).mode);
    EXPECT_EQ(user.columns.item(0).width, 77);
    EXPECT_EQ(user.columns.item(3).caption, defaults.columns.item(1).caption);
    EXPECT_EQ(user.columns.item(3).comment, defaults.columns.item(1).comment);
    EXPECT_EQ(user.listFontSize, 16);
}

// TvColumn records are positional: caption, comment, mode, width. The unreadable "x" width becomes
// -1. loadUser returns false with no user sections. A TvColumnRoot without ListFontSize keeps size
// 12 and the columns. A TvColumnPro section replaces the columns wholesale from keyed records, and
// any key a record lacks takes the ListColumn default.
TEST(ListColumns, UserSectionsReplaceColumnsAndFontSizeSeparately) {
    SectionedText definitions;
    definitions.setSection("TvColumn", sjis({"番組名,番組名,7,300", "開始,開始,3,x"}));
    ListColumnSet set;
    set.loadDefaults(definitions);
    ASSERT_EQ(set.columns.count(), 2);
    EXPECT_EQ(set.columns.item(1).width, -1);  // unreadable positional number

    SectionedText store;
    EXPECT_FALSE(set.loadUser(store));
    store.setSection("TvColumnRoot", std::vector<SjisString>{"Other=1"});
    EXPECT_TRUE(set.loadUser(store));
    EXPECT_EQ(set.listFontSize, 12);  // a missing key keeps the size
    EXPECT_EQ(set.columns.count(), 2);
    store.setSection("TvColumnPro", sjis({"Caption=題,Mode=7", "Mode=5,Width=90"}));
    EXPECT_TRUE(set.loadUser(store));
    ASSERT_EQ(set.columns.count(), 2);
    EXPECT_EQ(set.columns.item(0).caption, J("題"));
    EXPECT_EQ(set.columns.item(0).width, ListColumn().width);
    EXPECT_EQ(set.columns.item(1).mode, 5);
    EXPECT_EQ(set.columns.item(1).width, 90);
}

// Five channels with channel 1 hidden, so the default order lists the visible channels 0, 2, 3, 4.
// loadUser returns false without a section and leaves the columns as they were. From the stored
// lines, 40 and -1 are out of range and the blank line is skipped. A line with no Value key gives
// 0, so 3, 0, 1 remain.
TEST(GridColumns, VisibleChannelsThenTheUserOrder) {
    ChannelTable channels;
    makeChannels(channels, {0, 0, 1, 2, 3});
    channels.item(1).visible = 0;
    GridColumns columns;
    columns.setDefault(channels);
    EXPECT_EQ(columns.count(), 4);
    EXPECT_EQ(columns.item(1), 2);

    SectionedText store;
    EXPECT_FALSE(columns.loadUser(store, channels.count()));
    EXPECT_EQ(columns.count(), 4);
    store.setSection("TvColumnSch", std::vector<SjisString>{"Value=3", "Value=40", "Value=-1", "",
                                                            "Other=2", "Value=1"});
    GridColumns loaded(channels, store);
    ASSERT_EQ(loaded.count(), 3);
    EXPECT_EQ(loaded.item(0), 3);
    EXPECT_EQ(loaded.item(1), 0);  // no "Value": 0
    EXPECT_EQ(loaded.item(2), 1);

    SectionedText saved;
    loaded.saveUser(saved);
    EXPECT_EQ(saved.section("TvColumnSch")->lines,
              (std::vector<SjisString>{"Value=3", "Value=0", "Value=1"}));
    GridColumns back;
    // The limit of 30 is above every stored value, so the round trip must reproduce loaded
    // exactly.
    back.loadUser(saved, 30);
    EXPECT_TRUE(back == loaded);
}

// With 30 channels, index 29 is the last valid one and is kept, while 40 is dropped: the limit is
// exclusive.
TEST(GridColumns, AStoredColumnBeyondTheChannelTableIsDropped) {
    ChannelTable channels;
    for (int i = 0; i < 30; ++i) channels.add().visible = 1;
    SectionedText store;
    store.setSection("TvColumnSch", std::vector<SjisString>{"Value=40", "Value=29"});
    GridColumns columns(channels, store);
    ASSERT_EQ(columns.count(), 1);
    EXPECT_EQ(columns.item(0), 29);
}

}  // namespace
