#include "guide/programme_filter.h"
#include "records/search_history.h"
#include "records/search_engines.h"
#include "records/list_columns.h"
#include "base/sjis_text.h"

#include <gtest/gtest.h>

#include <set>

#include "fakes.h"
#include "records/genres.h"
#include "guide_support.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"

namespace fs = std::filesystem;

namespace {

std::vector<SjisString> Sjis(const std::vector<std::string>& utf8) {
    std::vector<SjisString> out;
    for (const auto& s : utf8) out.push_back(J(s));
    return out;
}

std::vector<SjisString> Items(const TDataSearchHist& hist) {
    std::vector<SjisString> out;
    for (int i = 0; i < hist.Count(); ++i) out.push_back(hist.Item(i));
    return out;
}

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
    for (const auto& c : cases)
        EXPECT_EQ(SjisContains(c.text, c.needle), c.found) << SjisToUtf8(c.text);
}

class SearchTvTest : public ::testing::Test {
protected:
    SearchTvTest() : filter(genres, bands) {
        TDataGenruItem& drama = genres.Add();
        drama.GenruTvStr = J("ドラマ");
        drama.GenruRdNo = 2;
        TDataGenruItem& film = genres.Add();
        film.GenruTvStr = J("映画");
        film.GenruRdNo = 0;
        TStringListKey definitions;
        definitions.SetSection("TimeRect", Sjis({"ゴールデン,19,22", "深夜,22,4"}));
        bands.LoadDefaults(definitions);
    }
    TDataGenruItems genres;
    TDataTimeRectItems bands;
    TDataSearchTv filter;
};

TEST_F(SearchTvTest, NewFilterAcceptsEverything) {
    EXPECT_EQ(filter.GenreNo(), -1);
    EXPECT_EQ(filter.ChannelIndex(), -1);
    EXPECT_EQ(filter.TimeBandIndex(), -1);
    EXPECT_EQ(filter.NewOrFinal(), -1);
    EXPECT_TRUE(filter.Keyword().empty());
    auto p = Programme(3, At(2026, 12, 12, 12, 0), 30);
    EXPECT_TRUE(filter.Accepts(*p));
}

TEST_F(SearchTvTest, EachConditionFilters) {
    auto p = Programme(3, At(2026, 12, 12, 23, 0), 30, "ニュース");
    p->Comment = J("今夜の映画の紹介");
    p->GenruStr = J("ドラマ");
    p->Status.SetValue(MarkTalkLast, true);
    struct Case {
        const char* name;
        std::function<void(TDataSearchTv&)> set;
        bool accepted;
    };
    const Case cases[] = {
        {"genre 2", [](TDataSearchTv& f) { f.SetGenreNo(2); }, true},
        {"genre 0", [](TDataSearchTv& f) { f.SetGenreNo(0); }, false},
        {"channel 3", [](TDataSearchTv& f) { f.SetChannelIndex(3); }, true},
        {"channel 4", [](TDataSearchTv& f) { f.SetChannelIndex(4); }, false},
        {"band 22-4", [](TDataSearchTv& f) { f.SetTimeBandIndex(1); }, true},
        {"band 19-22", [](TDataSearchTv& f) { f.SetTimeBandIndex(0); }, false},
        {"no such band", [](TDataSearchTv& f) { f.SetTimeBandIndex(9); }, true},
        {"new only", [](TDataSearchTv& f) { f.SetNewOrFinal(0); }, false},
        {"final only", [](TDataSearchTv& f) { f.SetNewOrFinal(1); }, true},
        {"other value", [](TDataSearchTv& f) { f.SetNewOrFinal(5); }, true},
        {"keyword in comment", [](TDataSearchTv& f) { f.SetKeyword(J("映画")); }, true},
        {"keyword in title", [](TDataSearchTv& f) { f.SetKeyword(J("ュー")); }, true},
        {"keyword absent", [](TDataSearchTv& f) { f.SetKeyword(J("天気")); }, false},
        {"keyword case", [](TDataSearchTv& f) { f.SetKeyword("X"); }, false},
    };
    for (const auto& c : cases) {
        filter.Reset();
        c.set(filter);
        EXPECT_EQ(filter.Accepts(*p), c.accepted) << c.name;
    }
    // No mapping for the genre text: lookup gives -1, which no genre filter matches.
    p->GenruStr = J("アニメ");
    filter.Reset();
    filter.SetGenreNo(2);
    EXPECT_FALSE(filter.Accepts(*p));
}

TEST_F(SearchTvTest, OnChangeOnlyForRealChanges) {
    int changes = 0;
    filter.OnChange = [&](TDataSearchTv& f) {
        EXPECT_EQ(&f, &filter);
        ++changes;
    };
    filter.SetKeyword(J("映画"));
    filter.SetKeyword(J("映画"));
    filter.SetGenreNo(-1);
    filter.SetChannelIndex(2);
    filter.SetChannelIndex(2);
    filter.SetTimeBandIndex(0);
    filter.SetNewOrFinal(1);
    filter.SetNewOrFinal(1);
    EXPECT_EQ(changes, 4);
    filter.Reset();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(filter.ChannelIndex(), -1);
    EXPECT_TRUE(filter.Keyword().empty());
}

TEST(SearchHist, AddMovesToTheTopAndKeepsTwenty) {
    TDataSearchHist hist;
    for (const char* k : {"映画", "ニュース", "ドラマ"}) hist.Add(J(k));
    EXPECT_EQ(Items(hist), Sjis({"ドラマ", "ニュース", "映画"}));
    hist.Add(J("ニュース"));
    EXPECT_EQ(Items(hist), Sjis({"ニュース", "ドラマ", "映画"}));
    hist.Add("");
    EXPECT_EQ(hist.Count(), 3);

    TDataSearchHist full;
    for (int i = 0; i < 21; ++i) full.Add("k" + std::to_string(i));
    ASSERT_EQ(full.Count(), 20);
    EXPECT_EQ(full.Item(0), "k20");
    EXPECT_EQ(full.Item(19), "k1");
}

TEST(SearchHist, LoadsTheOldFileOnceThenTheSection) {
    TempDir dir;
    dir.WriteSjis("SearchHist.TXT", {"天気", "", "映画"});
    {
        TDataSave store(dir.path());
        store.Store().SetSection("SearchHist", Sjis({"使われない"}));
        TDataSearchHist hist(store);
        EXPECT_EQ(Items(hist), Sjis({"天気", "映画"}));
        EXPECT_FALSE(FileExistsNoCase(dir.path(), "searchhist.txt"));
        hist.Add(J("アニメ"));
    }  // the history writes its section, then the store writes config.ini
    TDataSave store(dir.path());
    TDataSearchHist hist(store);
    EXPECT_EQ(Items(hist), Sjis({"アニメ", "天気", "映画"}));
}

TEST(SearchHist, KeywordsThatWouldBreakTheSectionAreNotSaved) {
    TDataSearchHist hist;
    for (const char* k : {"ok", "[Root]", "two\r\nlines", "[]"}) hist.Add(k);
    TStringListKey store;
    hist.SaveUser(store);
    std::vector<SjisString> lines;
    store.SaveToLines(lines);
    EXPECT_EQ(lines, (std::vector<SjisString>{"[SearchHist]", "[]", "ok"}));

    TStringListKey many;
    std::vector<SjisString> keywords;
    for (int i = 0; i < 30; ++i) keywords.push_back("k" + std::to_string(i));
    many.SetSection("SearchHist", keywords);
    TDataSearchHist loaded;
    EXPECT_TRUE(loaded.LoadUser(many));
    EXPECT_EQ(loaded.Count(), 20);
    EXPECT_FALSE(loaded.LoadUser(TStringListKey()));
    EXPECT_EQ(loaded.Count(), 20);
}

TEST(SearchEngines, ShippedTableAndSearchUrl) {
    TDataDef definitions(ShippedDataDir());
    TDataSearchEngineItems engines(definitions);
    ASSERT_GE(engines.Count(), 3);
    for (int i = 0; i < engines.Count(); ++i) {
        const TDataSearchEngineItem& e = engines.Item(i);
        EXPECT_FALSE(e.Caption.empty());
        EXPECT_EQ(e.UrlPrefix.rfind("https://", 0), 0u) << e.UrlPrefix;
        EXPECT_FALSE(e.StartPageText.empty());
        EXPECT_FALSE(e.ShortCut.empty());
    }
    EXPECT_NE(engines.Item(0).UrlPrefix.find("&q="), SjisString::npos);  // "&" survived
    std::string url = engines.SearchUrl(0, J("ア") + " 1");
    EXPECT_EQ(url, engines.Item(0).UrlPrefix + "%83%41%201" + engines.Item(0).UrlSuffix);

    TStringListKey none;
    engines.Load(none);
    EXPECT_EQ(engines.Count(), 0);
}

TEST(SearchEngines, PositionalRecordsInFieldOrder) {
    TStringListKey definitions;
    definitions.SetSection("SearchEngine",
                           Sjis({"検索,http://a/?x=1&aq=,&ax=2,img.gif,Ctrl+S", ""}));
    TDataSearchEngineItems engines;
    engines.Load(definitions);
    ASSERT_EQ(engines.Count(), 1);
    EXPECT_EQ(engines.Item(0).Caption, J("検索"));
    EXPECT_EQ(engines.Item(0).UrlPrefix, "http://a/?x=1&q=");
    EXPECT_EQ(engines.Item(0).UrlSuffix, "&x=2");
    EXPECT_EQ(engines.Item(0).StartPageText, "img.gif");
    EXPECT_EQ(engines.Item(0).ShortCut, "Ctrl+S");
    EXPECT_EQ(engines.SearchUrl(0, "ab"), "http://a/?x=1&q=ab&x=2");
}

TEST(ListColumns, ShippedDefaultsOfferEveryColumnKindOnce) {
    TDataDef definitions(ShippedDataDir());
    TDataListViewTv defaults(definitions);
    EXPECT_EQ(defaults.ListFontSize, 12);
    std::multiset<int> modes;
    for (int i = 0; i < defaults.Columns.Count(); ++i) {
        const TDataListViewTvColumnItem& c = defaults.Columns.Item(i);
        modes.insert(c.Mode);
        EXPECT_FALSE(c.Caption.empty());
        EXPECT_FALSE(c.Comment.empty());
        EXPECT_GT(c.Width, 0);
    }
    EXPECT_EQ(modes, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(ListColumns, UserSetOverlaysTheDefaultsAndIsSavedAtTheEnd) {
    TempDir dir;
    TDataDef definitions(ShippedDataDir());
    TDataListViewTv defaults(definitions);
    {
        TDataSave store(dir.path());  // no config.ini yet
        TDataListViewTv user(defaults, store);
        EXPECT_TRUE(user.Columns.SameAs(defaults.Columns));
        EXPECT_EQ(user.ListFontSize, 12);
        user.Columns.Remove(0);
        user.Columns.Move(0, 3);
        user.Columns.Item(0).Width = 77;
        user.ListFontSize = 16;
    }
    TDataSave store(dir.path());
    ASSERT_NE(store.Store().Section("TvColumnPro"), nullptr);
    EXPECT_EQ(store.Store().Section("TvColumnRoot")->Lines,
              (std::vector<SjisString>{"ListFontSize=16"}));
    TDataListViewTv user(defaults, store);
    ASSERT_EQ(user.Columns.Count(), defaults.Columns.Count() - 1);
    EXPECT_EQ(user.Columns.Item(0).Mode, defaults.Columns.Item(2).Mode);
    EXPECT_EQ(user.Columns.Item(0).Width, 77);
    EXPECT_EQ(user.Columns.Item(3).Caption, defaults.Columns.Item(1).Caption);
    EXPECT_EQ(user.Columns.Item(3).Comment, defaults.Columns.Item(1).Comment);
    EXPECT_EQ(user.ListFontSize, 16);
}

TEST(ListColumns, UserSectionsReplaceColumnsAndFontSizeSeparately) {
    TStringListKey definitions;
    definitions.SetSection("TvColumn", Sjis({"番組名,番組名,7,300", "開始,開始,3,x"}));
    TDataListViewTv set;
    set.LoadDefaults(definitions);
    ASSERT_EQ(set.Columns.Count(), 2);
    EXPECT_EQ(set.Columns.Item(1).Width, -1);  // unreadable positional number

    TStringListKey store;
    EXPECT_FALSE(set.LoadUser(store));
    store.SetSection("TvColumnRoot", std::vector<SjisString>{"Other=1"});
    EXPECT_TRUE(set.LoadUser(store));
    EXPECT_EQ(set.ListFontSize, 12);  // a missing key keeps the size
    EXPECT_EQ(set.Columns.Count(), 2);
    store.SetSection("TvColumnPro", Sjis({"Caption=題,Mode=7", "Mode=5,Width=90"}));
    EXPECT_TRUE(set.LoadUser(store));
    ASSERT_EQ(set.Columns.Count(), 2);
    EXPECT_EQ(set.Columns.Item(0).Caption, J("題"));
    EXPECT_EQ(set.Columns.Item(0).Width, TDataListViewTvColumnItem().Width);
    EXPECT_EQ(set.Columns.Item(1).Mode, 5);
    EXPECT_EQ(set.Columns.Item(1).Width, 90);
}

TEST(GridColumns, VisibleChannelsThenTheUserOrder) {
    TConfigChannelItems channels;
    MakeChannels(channels, {0, 0, 1, 2, 3});
    channels.Item(1).Visible = 0;
    TDataListTvScheduleItems columns;
    columns.SetDefault(channels);
    EXPECT_EQ(columns.Count(), 4);
    EXPECT_EQ(columns.Item(1), 2);

    TStringListKey store;
    EXPECT_FALSE(columns.LoadUser(store, channels.Count()));
    EXPECT_EQ(columns.Count(), 4);
    store.SetSection("TvColumnSch", std::vector<SjisString>{"Value=3", "Value=40", "Value=-1", "",
                                                            "Other=2", "Value=1"});
    TDataListTvScheduleItems loaded(channels, store);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.Item(0), 3);
    EXPECT_EQ(loaded.Item(1), 0);  // no "Value": 0
    EXPECT_EQ(loaded.Item(2), 1);

    TStringListKey saved;
    loaded.SaveUser(saved);
    EXPECT_EQ(saved.Section("TvColumnSch")->Lines,
              (std::vector<SjisString>{"Value=3", "Value=0", "Value=1"}));
    TDataListTvScheduleItems back;
    back.LoadUser(saved, 30);
    EXPECT_TRUE(back == loaded);
}

TEST(GridColumns, AStoredColumnBeyondTheChannelTableIsDropped) {
    TConfigChannelItems channels;
    for (int i = 0; i < 30; ++i) channels.Add().Visible = 1;
    TStringListKey store;
    store.SetSection("TvColumnSch", std::vector<SjisString>{"Value=40", "Value=29"});
    TDataListTvScheduleItems columns(channels, store);
    ASSERT_EQ(columns.Count(), 1);
    EXPECT_EQ(columns.Item(0), 29);
}

}  // namespace
