#include "records/programme_marks.h"

#include <gtest/gtest.h>

namespace {

TEST(TvStatus, TableHasThirteenMarksInFileOrder) {
    const char* keys[] = {"Extended",     "TalkFirst",     "TalkLast",    "TalkRe",
                          "TalkStereo",   "TalkBilingual", "TalkTajyu",   "TalkMoji",
                          "TalkHiVision", "TalkNews",      "TalkFukikae", "TalkWeather",
                          "TalkNoMoney"};
    TTvScheduleStatus marks;
    ASSERT_EQ(marks.count(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(marks.mark(i).name(), keys[i]);
        EXPECT_EQ(marks.mark(i).index(), i);
        EXPECT_FALSE(marks.value(i));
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
        EXPECT_EQ(tvMarkLetter(c.mark), J(c.letter)) << c.mark;
        EXPECT_EQ(tvMarkCaption(c.mark), J(c.caption)) << c.mark;
        EXPECT_EQ(tvMarkDef(c.mark).colour, c.colour) << c.mark;
    }
}

TEST(TvStatus, MergeOrIntersectsEquals) {
    TTvScheduleStatus a, b;
    a.setValue(MarkTalkFirst, true);
    b.setValue(MarkTalkRe, true);
    EXPECT_FALSE(a.intersects(b));
    EXPECT_FALSE(a.equals(b));
    a.mergeOr(b);
    EXPECT_TRUE(a.value(MarkTalkFirst));
    EXPECT_TRUE(a.value(MarkTalkRe));
    EXPECT_TRUE(a.intersects(b));
    b.assign(a);
    EXPECT_TRUE(a.equals(b));
    b.setValue(MarkTalkNoMoney, true);
    EXPECT_FALSE(a == b);
}

TEST(TvStatus, RecordLineRoundTripAndMissingKeysKeepValues) {
    TTvScheduleStatus marks;
    marks.setValue(MarkExtended, true);
    marks.setValue(MarkTalkWeather, true);
    SjisString line = marks.toRecordLine();
    EXPECT_EQ(line.rfind("Extended=1,TalkFirst=0,", 0), 0u) << line;

    TTvScheduleStatus back;
    back.fromRecordLine(line);
    EXPECT_TRUE(back.equals(marks));

    // A record with only some keys (and one unreadable) leaves the others alone.
    TTvScheduleStatus partial;
    partial.setValue(MarkTalkLast, true);
    partial.setValue(MarkTalkNews, true);
    partial.fromRecordLine("talkfirst=1,TalkNews=x");
    EXPECT_TRUE(partial.value(MarkTalkFirst));
    EXPECT_TRUE(partial.value(MarkTalkLast));
    EXPECT_TRUE(partial.value(MarkTalkNews));
}

TEST(TvStatus, SetFromIconsMatchesIconNamesAsWritten) {
    TTvScheduleStatus marks;
    marks.setValue(MarkExtended, true);    // no icon: left alone
    marks.setValue(MarkTalkStereo, true);  // icon absent from the page: cleared
    marks.setFromIcons(R"(<img src="img/new.gif"><img src="re.gif"><img src="a/hv.gif">)");
    EXPECT_TRUE(marks.value(MarkExtended));
    EXPECT_TRUE(marks.value(MarkTalkFirst));
    EXPECT_FALSE(marks.value(MarkTalkRe));  // the icon name is "/re.gif"
    EXPECT_TRUE(marks.value(MarkTalkHiVision));
    EXPECT_FALSE(marks.value(MarkTalkStereo));
    EXPECT_FALSE(marks.value(MarkTalkNoMoney));
}

TEST(TvStatus, LettersOfMarksThatAreOnInTableOrder) {
    TTvScheduleStatus marks;
    EXPECT_EQ(marks.letters(), "");
    marks.setValue(MarkTalkFukikae, true);
    marks.setValue(MarkTalkFirst, true);
    EXPECT_EQ(marks.letters(), J("新吹替"));
}

}  // namespace
