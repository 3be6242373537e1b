#include "records/programme_marks.h"

#include <gtest/gtest.h>

namespace {

TEST(TvStatus, TableHasThirteenMarksInFileOrder) {
    const char* keys[] = {"Extended",     "TalkFirst",     "TalkLast",    "TalkRe",
                          "TalkStereo",   "TalkBilingual", "TalkTajyu",   "TalkMoji",
                          "TalkHiVision", "TalkNews",      "TalkFukikae", "TalkWeather",
                          "TalkNoMoney"};
    TTvScheduleStatus marks;
    ASSERT_EQ(marks.Count(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(marks.Mark(i).Name(), keys[i]);
        EXPECT_EQ(marks.Mark(i).Index(), i);
        EXPECT_FALSE(marks.Value(i));
    }
}

TEST(TvStatus, LettersCaptionsAndColours) {
    struct Case {
        int mark;
        const char* letter;
        const char* caption;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {MarkExtended, "延", "延長", 0x000000},
        {MarkTalkFirst, "新", "新作", 0xFF0000},
        {MarkTalkLast, "終", "最終回", 0x0000FF},
        {MarkTalkStereo, "Ｓ", "ステレオ", 0x800080},
        {MarkTalkHiVision, "Hv", "ハイビジョン", 0x808080},
        {MarkTalkFukikae, "吹替", "吹き替え", 0x0000FF},
        {MarkTalkNoMoney, "無", "無料放送", 0x800000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TvMarkLetter(c.mark), J(c.letter)) << c.mark;
        EXPECT_EQ(TvMarkCaption(c.mark), J(c.caption)) << c.mark;
        EXPECT_EQ(TvMarkDef(c.mark).Colour, c.colour) << c.mark;
    }
}

TEST(TvStatus, MergeOrIntersectsEquals) {
    TTvScheduleStatus a, b;
    a.SetValue(MarkTalkFirst, true);
    b.SetValue(MarkTalkRe, true);
    EXPECT_FALSE(a.Intersects(b));
    EXPECT_FALSE(a.Equals(b));
    a.MergeOr(b);
    EXPECT_TRUE(a.Value(MarkTalkFirst));
    EXPECT_TRUE(a.Value(MarkTalkRe));
    EXPECT_TRUE(a.Intersects(b));
    b.Assign(a);
    EXPECT_TRUE(a.Equals(b));
    b.SetValue(MarkTalkNoMoney, true);
    EXPECT_FALSE(a == b);
}

TEST(TvStatus, RecordLineRoundTripAndMissingKeysKeepValues) {
    TTvScheduleStatus marks;
    marks.SetValue(MarkExtended, true);
    marks.SetValue(MarkTalkWeather, true);
    SjisString line = marks.ToRecordLine();
    EXPECT_EQ(line.rfind("Extended=1,TalkFirst=0,", 0), 0u) << line;

    TTvScheduleStatus back;
    back.FromRecordLine(line);
    EXPECT_TRUE(back.Equals(marks));

    // A record with only some keys (and one unreadable) leaves the others alone.
    TTvScheduleStatus partial;
    partial.SetValue(MarkTalkLast, true);
    partial.SetValue(MarkTalkNews, true);
    partial.FromRecordLine("talkfirst=1,TalkNews=x");
    EXPECT_TRUE(partial.Value(MarkTalkFirst));
    EXPECT_TRUE(partial.Value(MarkTalkLast));
    EXPECT_TRUE(partial.Value(MarkTalkNews));
}

TEST(TvStatus, SetFromIconsMatchesIconNamesAsWritten) {
    TTvScheduleStatus marks;
    marks.SetValue(MarkExtended, true);    // no icon: left alone
    marks.SetValue(MarkTalkStereo, true);  // icon absent from the page: cleared
    marks.SetFromIcons(R"(<img src="img/new.gif"><img src="re.gif"><img src="a/hv.gif">)");
    EXPECT_TRUE(marks.Value(MarkExtended));
    EXPECT_TRUE(marks.Value(MarkTalkFirst));
    EXPECT_FALSE(marks.Value(MarkTalkRe));  // the icon name is "/re.gif"
    EXPECT_TRUE(marks.Value(MarkTalkHiVision));
    EXPECT_FALSE(marks.Value(MarkTalkStereo));
    EXPECT_FALSE(marks.Value(MarkTalkNoMoney));
}

TEST(TvStatus, LettersOfMarksThatAreOnInTableOrder) {
    TTvScheduleStatus marks;
    EXPECT_EQ(marks.Letters(), "");
    marks.SetValue(MarkTalkFukikae, true);
    marks.SetValue(MarkTalkFirst, true);
    EXPECT_EQ(marks.Letters(), J("新吹替"));
}

}  // namespace
