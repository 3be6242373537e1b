#include "records/genres.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fakes.h"

namespace {

std::unique_ptr<TStringListKey> Definitions() {
    auto def = std::make_unique<TStringListKey>();
    def->LoadFromLines({"[Genru]", J("映画,0"), J("ドラマ,2"), J("ドラマ,5"), J("謎,x"), "",
                        "[TimeRect]", J("深夜,22,4"), J("夜,19,22"), "bad,a"});
    return def;
}

TEST(Genru, DefaultsLookupIsExact) {
    TDataGenruItems g;
    g.LoadDefaults(*Definitions());
    ASSERT_EQ(g.Count(), 4);              // duplicates kept, the blank line skipped
    EXPECT_EQ(g.Lookup(J("ドラマ")), 2);  // first entry wins
    EXPECT_EQ(g.Lookup(J("ドラマ ")), -1);
    EXPECT_EQ(g.Lookup(J("謎")), -1);  // unreadable number
    EXPECT_EQ(g.IndexOf(J("謎")), 3);
    EXPECT_EQ(g.Lookup("none"), -1);
    TStringListKey empty;
    g.LoadDefaults(empty);
    EXPECT_EQ(g.Count(), 0);
}

TEST(Genru, UserSectionOverlaysWithoutDuplicates) {
    TDataGenruItems defaults;
    defaults.LoadDefaults(*Definitions());
    TDataGenruItems user;
    user.Assign(defaults);
    TStringListEx section({"Version=0", J("GenruTvStr=映画,GenruRdNo=8"),
                           J("GenruTvStr=ニュース,GenruRdNo=9"), J("GenruTvStr=時代劇")});
    EXPECT_EQ(user.LoadFromSection(&section), 4);
    EXPECT_EQ(user.Count(), 6);
    EXPECT_EQ(user.Lookup(J("映画")), 8);
    EXPECT_EQ(user.IndexOf(J("映画")), 0);
    EXPECT_EQ(user.Lookup(J("ニュース")), 9);
    EXPECT_EQ(user.Lookup(J("時代劇")), 0);  // missing number: 0
    EXPECT_FALSE(user.SameAs(defaults));

    TStringListEx saved;
    user.SaveToSection(saved);
    EXPECT_EQ(saved[0], "Version=0");
    TDataGenruItems back;
    EXPECT_EQ(back.LoadFromSection(&saved), 4);
    EXPECT_EQ(back.Count(), 5);  // the defaults' duplicate "ドラマ" folds into one
    EXPECT_EQ(back.Lookup(J("ドラマ")), 5);

    TDataGenruItems copy;
    copy.Assign(user);
    EXPECT_TRUE(copy.SameAs(user));
    copy.Item(1).GenruRdNo = 3;
    EXPECT_FALSE(copy.SameAs(user));
}

TEST(Genru, OtherVersionsAreNotRead) {
    TDataGenruItems g;
    g.Add().GenruTvStr = "kept";
    TStringListEx v1({"Version=1", "GenruTvStr=x,GenruRdNo=1"});
    TStringListEx noVersion({"GenruTvStr=x,GenruRdNo=1"});
    EXPECT_EQ(g.LoadFromSection(&v1), 2);
    EXPECT_EQ(g.LoadFromSection(&noVersion), 2);
    EXPECT_EQ(g.LoadFromSection(nullptr), 2);
    ASSERT_EQ(g.Count(), 1);
    EXPECT_EQ(g.Item(0).GenruTvStr, "kept");
}

TEST(Genru, LegacyFileFoundInAnyCase) {
    TempDir dir;
    TDataGenruItems g;
    EXPECT_EQ(g.LoadLegacyFile(dir.path()), 1);
    dir.WriteSjis("genru.txt", {"0", "GenruTvStr=映画,GenruRdNo=4"});
    EXPECT_EQ(g.LoadLegacyFile(dir.path()), 4);
    EXPECT_EQ(g.Lookup(J("映画")), 4);
    dir.WriteSjis("genru.txt", {"x", "GenruTvStr=音楽,GenruRdNo=1"});
    EXPECT_EQ(g.LoadLegacyFile(dir.path()), 2);
    EXPECT_EQ(g.Count(), 1);
}

TEST(TimeRect, BandsAndTheHourTest) {
    TDataTimeRectItems bands;
    bands.LoadDefaults(*Definitions());
    ASSERT_EQ(bands.Count(), 3);
    EXPECT_EQ(bands.Item(0).Name, J("深夜"));
    EXPECT_EQ(bands.Item(0).StartHour, 22);
    EXPECT_EQ(bands.Item(0).EndHour, 4);
    EXPECT_EQ(bands.Item(2).StartHour, -1);
    EXPECT_EQ(bands.Item(2).EndHour, -1);

    struct {
        int start, end;
        std::vector<int> accepted;
    } cases[] = {
        {22, 4, {22, 23, 0, 1, 2, 3, 4}},
        {19, 22, {19, 20, 21, 22}},
        {5, 5, {5}},
    };
    for (const auto& c : cases)
        for (int h = 0; h < 24; ++h) {
            bool expected = std::find(c.accepted.begin(), c.accepted.end(), h) != c.accepted.end();
            EXPECT_EQ(InTimeRect(h, c.start, c.end), expected)
                << c.start << "-" << c.end << " " << h;
        }
}

}  // namespace
