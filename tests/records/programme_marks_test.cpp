/*
 * Exercises the thirteen programme marks: the fixed table of names, letters, captions and colours,
 * the set operations between two mark sets, the comma-separated record line, and turning icon
 * image names found in page text into marks. Each test builds its own ProgrammeMarks, so no state
 * passes between tests.
 */
#include "records/programme_marks.h"

#include <gtest/gtest.h>

namespace {

// A mark's position in the table is its index, its name is its key in record lines, and a new set
// starts with every mark off.
TEST(ProgrammeMarks, TableHasThirteenMarksInFileOrder) {
    const char* keys[] = {"Extended",     "TalkFirst",     "TalkLast",    "TalkRe",
                          "TalkStereo",   "TalkBilingual", "TalkTajyu",   "TalkMoji",
                          "TalkHiVision", "TalkNews",      "TalkFukikae", "TalkWeather",
                          "TalkNoMoney"};
    ProgrammeMarks marks;
    ASSERT_EQ(marks.count(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(marks.mark(i).name(), keys[i]);
        EXPECT_EQ(marks.mark(i).index(), i);
        EXPECT_FALSE(marks.value(i));
    }
}

TEST(ProgrammeMarks, LettersCaptionsAndColours) {
    struct Case {
        int mark;
        const char* letter;
        const char* caption;
        std::uint32_t colour;
    };
    // Each case covers one mark that has a letter, a caption and a colour, with the colour
    // compared as its stored number.
    const Case cases[] = {
        {MarkExtended, "延", "延長", 0x000000},         {MarkNewSeries, "新", "新作", 0xFF0000},
        {MarkFinal, "終", "最終回", 0x0000FF},          {MarkStereo, "Ｓ", "ステレオ", 0x800080},
        {MarkHiVision, "Hv", "ハイビジョン", 0x808080}, {MarkDubbed, "吹替", "吹き替え", 0x0000FF},
        {MarkFree, "無", "無料放送", 0x800000},
    };
    for (const auto& c : cases) {
        // Streaming the mark number names the failing case in the gtest message.
        EXPECT_EQ(markLetter(c.mark), J(c.letter)) << c.mark;
        EXPECT_EQ(markCaption(c.mark), J(c.caption)) << c.mark;
        EXPECT_EQ(markDefinition(c.mark).colour, c.colour) << c.mark;
    }
}

// a and b start with one different mark each, so they neither share a mark nor compare equal;
// after mergeOr a holds both and so shares the rerun mark with b.
TEST(ProgrammeMarks, MergeOrIntersectsEquals) {
    ProgrammeMarks a, b;
    a.setValue(MarkNewSeries, true);
    b.setValue(MarkRerun, true);
    EXPECT_FALSE(a.intersects(b));
    EXPECT_FALSE(a.equals(b));
    a.mergeOr(b);
    EXPECT_TRUE(a.value(MarkNewSeries));
    EXPECT_TRUE(a.value(MarkRerun));
    EXPECT_TRUE(a.intersects(b));
    // assign makes b a copy, then one extra mark in b is enough for operator== to be false.
    b.assign(a);
    EXPECT_TRUE(a.equals(b));
    b.setValue(MarkFree, true);
    EXPECT_FALSE(a == b);
}

TEST(ProgrammeMarks, RecordLineRoundTripAndMissingKeysKeepValues) {
    ProgrammeMarks marks;
    marks.setValue(MarkExtended, true);
    marks.setValue(MarkWeather, true);
    SjisString line = marks.toRecordLine();
    // rfind with position 0 is a prefix test: keys come in table order as key=1 or key=0, joined
    // by commas.
    EXPECT_EQ(line.rfind("Extended=1,TalkFirst=0,", 0), 0u) << line;

    ProgrammeMarks back;
    back.fromRecordLine(line);
    EXPECT_TRUE(back.equals(marks));

    // A record with only some keys (and one unreadable) leaves the others alone.
    ProgrammeMarks partial;
    partial.setValue(MarkFinal, true);
    partial.setValue(MarkNews, true);
    // The lowercase "talkfirst" still sets the new-series mark, so keys match regardless of case;
    // "x" is no number, so the news mark keeps its earlier value, and the final mark, whose key is
    // absent, stays on.
    partial.fromRecordLine("talkfirst=1,TalkNews=x");
    EXPECT_TRUE(partial.value(MarkNewSeries));
    EXPECT_TRUE(partial.value(MarkFinal));
    EXPECT_TRUE(partial.value(MarkNews));
}

// Marks that have an icon are set when their icon name occurs in the text and cleared when it does
// not; marks without an icon keep their value.
TEST(ProgrammeMarks, SetFromIconsMatchesIconNamesAsWritten) {
    ProgrammeMarks marks;
    marks.setValue(MarkExtended, true);  // no icon: left alone
    marks.setValue(MarkStereo, true);    // icon absent from the page: cleared
    marks.setFromIcons(R"(<img src="img/new.gif"><img src="re.gif"><img src="a/hv.gif">)");
    EXPECT_TRUE(marks.value(MarkExtended));
    EXPECT_TRUE(marks.value(MarkNewSeries));
    // "re.gif" follows a quote, not a slash, so the rerun icon name does not occur.
    EXPECT_FALSE(marks.value(MarkRerun));  // the icon name is "/re.gif"
    EXPECT_TRUE(marks.value(MarkHiVision));
    EXPECT_FALSE(marks.value(MarkStereo));
    EXPECT_FALSE(marks.value(MarkFree));
}

TEST(ProgrammeMarks, LettersOfMarksThatAreOnInTableOrder) {
    ProgrammeMarks marks;
    EXPECT_EQ(marks.letters(), "");
    marks.setValue(MarkDubbed, true);
    marks.setValue(MarkNewSeries, true);
    // The new-series letter comes before the dubbed letter although dubbed was set first, because
    // letters follow table order.
    EXPECT_EQ(marks.letters(), J("新吹替"));
}

}  // namespace
