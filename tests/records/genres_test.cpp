/*
 * Tests GenreMap, which maps guide genre texts to recorder genre numbers. Its defaults come from a
 * definitions [Genru] section and are overlaid by a versioned user section or an old genru.txt.
 * The tests also cover TimeBands and the inTimeRect hour test. definitions() supplies shared input
 * with a duplicate name, an unreadable number, a blank line and a bad time band.
 */
#include "records/genres.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fakes.h"

namespace {

std::unique_ptr<SectionedText> definitions() {
    auto def = std::make_unique<SectionedText>();
    def->loadFromLines({"[Genru]", J("映画,0"), J("ドラマ,2"), J("ドラマ,5"), J("謎,x"), "",
                        "[TimeRect]", J("深夜,22,4"), J("夜,19,22"), "bad,a"});
    return def;
}

TEST(Genre, DefaultsLookupIsExact) {
    GenreMap g;
    g.loadDefaults(*definitions());
    // Four entries: the two ドラマ lines both count, and the blank line does not.
    ASSERT_EQ(g.count(), 4);              // duplicates kept, the blank line skipped
    EXPECT_EQ(g.lookup(J("ドラマ")), 2);  // first entry wins
    // Matching is exact, so a trailing space misses.
    EXPECT_EQ(g.lookup(J("ドラマ ")), -1);
    // An entry with an unreadable number still exists (indexOf gives 3), but lookup reports -1 for
    // it.
    EXPECT_EQ(g.lookup(J("謎")), -1);  // unreadable number
    EXPECT_EQ(g.indexOf(J("謎")), 3);
    EXPECT_EQ(g.lookup("none"), -1);
    SectionedText empty;
    // Loading definitions without [Genru] empties the map.
    g.loadDefaults(empty);
    EXPECT_EQ(g.count(), 0);
}

TEST(Genre, UserSectionOverlaysWithoutDuplicates) {
    GenreMap defaults;
    defaults.loadDefaults(*definitions());
    GenreMap user;
    user.assign(defaults);
    // 映画 already exists and is updated in place at index 0, ニュース is new, and 時代劇 carries no
    // number.
    KeyedRecord section({"Version=0", J("GenruTvStr=映画,GenruRdNo=8"),
                         J("GenruTvStr=ニュース,GenruRdNo=9"), J("GenruTvStr=時代劇")});
    EXPECT_EQ(user.loadFromSection(&section), 4);
    // 4 defaults plus ニュース and 時代劇.
    EXPECT_EQ(user.count(), 6);
    EXPECT_EQ(user.lookup(J("映画")), 8);
    EXPECT_EQ(user.indexOf(J("映画")), 0);
    EXPECT_EQ(user.lookup(J("ニュース")), 9);
    // A missing number gives 0, unlike the -1 of an unreadable one.
    EXPECT_EQ(user.lookup(J("時代劇")), 0);  // missing number: 0
    EXPECT_FALSE(user.sameAs(defaults));

    KeyedRecord saved;
    user.saveToSection(saved);
    EXPECT_EQ(saved[0], "Version=0");
    GenreMap back;
    EXPECT_EQ(back.loadFromSection(&saved), 4);
    // Loading into an empty map merges entries by name, so the two ドラマ lines become one entry and
    // the later number 5 wins; 6 minus 1 gives 5.
    EXPECT_EQ(back.count(), 5);  // the defaults' duplicate "ドラマ" folds into one
    EXPECT_EQ(back.lookup(J("ドラマ")), 5);

    GenreMap copy;
    copy.assign(user);
    EXPECT_TRUE(copy.sameAs(user));
    copy.item(1).recorderGenre = 3;
    EXPECT_FALSE(copy.sameAs(user));
}

TEST(Genre, OtherVersionsAreNotRead) {
    GenreMap g;
    g.add().guideGenreText = "kept";
    KeyedRecord v1({"Version=1", "GenruTvStr=x,GenruRdNo=1"});
    KeyedRecord noVersion({"GenruTvStr=x,GenruRdNo=1"});
    // Version=1, no version line and a null section each return 2 and leave the map as it was.
    EXPECT_EQ(g.loadFromSection(&v1), 2);
    EXPECT_EQ(g.loadFromSection(&noVersion), 2);
    EXPECT_EQ(g.loadFromSection(nullptr), 2);
    ASSERT_EQ(g.count(), 1);
    EXPECT_EQ(g.item(0).guideGenreText, "kept");
}

TEST(Genre, LegacyFileFoundInAnyCase) {
    TempDir dir;
    GenreMap g;
    // 1 means no genru.txt was found.
    EXPECT_EQ(g.loadLegacyFile(dir.path()), 1);
    dir.writeSjis("genru.txt", {"0", "GenruTvStr=映画,GenruRdNo=4"});
    EXPECT_EQ(g.loadLegacyFile(dir.path()), 4);
    EXPECT_EQ(g.lookup(J("映画")), 4);
    // "x" is not a valid version, so the call returns 2 and the entry from the previous load
    // stays.
    dir.writeSjis("genru.txt", {"x", "GenruTvStr=音楽,GenruRdNo=1"});
    EXPECT_EQ(g.loadLegacyFile(dir.path()), 2);
    EXPECT_EQ(g.count(), 1);
}

TEST(TimeRect, BandsAndTheHourTest) {
    TimeBands bands;
    bands.loadDefaults(*definitions());
    ASSERT_EQ(bands.count(), 3);
    EXPECT_EQ(bands.item(0).name, J("深夜"));
    EXPECT_EQ(bands.item(0).startHour, 22);
    EXPECT_EQ(bands.item(0).endHour, 4);
    // "bad,a" has no readable hours, so both are -1.
    EXPECT_EQ(bands.item(2).startHour, -1);
    EXPECT_EQ(bands.item(2).endHour, -1);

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
            EXPECT_EQ(inTimeRect(h, c.start, c.end), expected)
                << c.start << "-" << c.end << " " << h;
        }
}

}  // namespace
