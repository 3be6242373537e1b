// The Shift-JIS text functions and the episode analysis of the guide readers.

#include "base/sjis_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "guide/guide_reader.h"

namespace {

// Converts each UTF-8 test string to Shift-JIS with J, so the lists of markers and choices can be
// written readably; J throws ConvertError for a character CP932 lacks.
std::vector<SjisString> js(const std::vector<std::string>& utf8) {
    std::vector<SjisString> out;
    for (const auto& s : utf8) out.push_back(J(s));
    return out;
}

// Converts each Shift-JIS result back to UTF-8, so a failing EXPECT_EQ prints readable text rather
// than raw bytes.
std::vector<std::string> utf8(const std::vector<SjisString>& sjis) {
    std::vector<std::string> out;
    for (const auto& s : sjis) out.push_back(sjisToUtf8(s));
    return out;
}

TEST(SjisText, CharacterFunctions) {
    EXPECT_TRUE(isLeadByte(J("あ")));
    EXPECT_TRUE(isLeadByte("\xE0"));
    EXPECT_FALSE(isLeadByte("a"));
    EXPECT_FALSE(isLeadByte("\xA0"));  // half-width katakana range
    EXPECT_FALSE(isLeadByte(""));

    // Characters are counted, not bytes: the two single bytes, the two double-byte kanji and "c"
    // make 5 characters in 7 bytes.
    EXPECT_EQ(charLength(J("ab日本c")), 5);
    EXPECT_EQ(charLength(""), 0);
    EXPECT_EQ(charLength("a\x82"), 2);  // a lead byte at the very end is one character

    // Positions are 1-based character positions: from the 2nd character, 3 characters give 本, 語
    // and a.
    EXPECT_EQ(charCopy(J("日本語abc"), 2, 3), J("本語a"));
    EXPECT_EQ(charCopy(J("日本語"), -2, 2), J("日本"));  // counts from the first character
    // A count that runs past the end is cut at the last character, and a start past the end gives
    // an empty result.
    EXPECT_EQ(charCopy(J("日本語"), 3, 10), J("語"));
    EXPECT_EQ(charCopy(J("日本語"), 5, 1), "");

    EXPECT_TRUE(isDigitChar("0"));
    EXPECT_TRUE(isDigitChar(J("９")));
    EXPECT_FALSE(isDigitChar(J("Ａ")));
    EXPECT_FALSE(isDigitChar("x"));

    EXPECT_TRUE(isOneOf(J("休止"), js({"放送", "休止"})));
    EXPECT_FALSE(isOneOf(J("休"), js({"放送", "休止"})));
}

// Every digit in the text, half- or full-width, joins one number ("第1話と2" gives 12); text with no
// digit gives the default, and a value that does not fit in int stops at INT_MAX.
TEST(SjisText, ExtractNumber) {
    struct Case {
        std::string text;
        int def;
        int want;
    } cases[] = {
        {"全１２話", 0, 12},           {"なし", 0, 0}, {"なし", -1, -1},
        {"第1話と2", 0, 12},           {"", 7, 7},     {"０３", 0, 3},
        {"9999999999999", 0, INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(extractNumber(J(c.text), c.def), c.want) << c.text;
}

// Half-width and full-width spaces are both taken off the two ends, while blanks inside the text
// stay.
TEST(SjisText, TrimBlanks) {
    struct Case {
        std::string text, want;
    } cases[] = {
        {"　 題名　", "題名"},
        {" a b ", "a b"},
        {"　　", "　　"},  // blanks only: unchanged
        {"", ""},
        {"題　名", "題　名"},
    };
    for (const Case& c : cases) EXPECT_EQ(sjisToUtf8(trimBlanks(J(c.text))), c.want) << c.text;
}

TEST(SjisText, FindBetweenAny) {
    struct Case {
        std::string text;
        bool found;
        std::string between, rest;
    } cases[] = {
        {"説明【全12話】続き", true, "12", "続き"},
        {"説明／全３話です", true, "３", "です"},  // "話】" missing: "話" ends it
        {"【全12", false, "", ""},
        {"説明のみ", false, "", ""},
    };
    for (const Case& c : cases) {
        // Preset to "x" and "y" so that the not-found cases can show the outputs are left
        // untouched.
        SjisString between = "x", rest = "y";
        bool found =
            findBetweenAny(J(c.text), js({"／全", "【全"}), js({"話】", "話"}), between, rest);
        EXPECT_EQ(found, c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(sjisToUtf8(between), c.between);
            EXPECT_EQ(sjisToUtf8(rest), c.rest);
        } else {
            EXPECT_EQ(between, "x");
            EXPECT_EQ(rest, "y");
        }
    }
    // A marker is never found from the second byte of a character: "ア" is 83 41, "A" 41.
    SjisString between, rest;
    EXPECT_FALSE(findBetweenAny(J("ア"), {"A"}, {""}, between, rest));
    // The result 2 comes from the standalone A after the two-byte ア, not from the 41 trail byte
    // inside ア.
    EXPECT_EQ(findChars(J("アA"), "A"), 2u);
}

TEST(SjisText, SplitTrailingNumbers) {
    struct Case {
        std::string title;
        std::vector<std::string> want;
    } cases[] = {
        {"ドラマ＃1＃2", {"ドラマ", "1", "2"}},
        {"ドラマ(12)", {"ドラマ", "12"}},
        {"ニュース 7", {"ニュース 7"}},
        {"ABC#", {"ABC"}},
        {"#1", {"1"}},
        {"特集♯３,４", {"特集", "３", "４"}},
        {"第2部 完結編", {"第2部 完結編"}},
        {"A(1)", {"A", "1"}},
        {"A#1x", {"A", "1"}},               // what follows a number's separator goes
        {"A)B", {"AB"}},                    // a separator without a number drops out
        {"話 (1) 2#3", {"話 (1) 2", "3"}},  // the title keeps what came before its numbers
        {"", {}},
    };
    for (const Case& c : cases) {
        // Starts non-empty so the test shows splitTrailingNumbers replaces the output instead of
        // appending to it.
        std::vector<SjisString> out{"stale"};
        splitTrailingNumbers(J(c.title), out);
        EXPECT_EQ(utf8(out), c.want) << c.title;
    }
}

// Fills one programme for the analysis: channel 2, a start of 2006-12-24 23:30, a stop the given
// minutes later, and MarkFree set so each test can check that flags are carried into every
// episode.
void programme(Programme& p, const std::string& title, const std::string& comment, int minutes) {
    p.title = J(title);
    p.comment = J(comment);
    p.channel = 2;
    p.dateTimeStart = ProgrammeTime(2006, 12, 24, 23, 30);
    p.dateTimeStop = p.dateTimeStart;
    p.dateTimeStop.incMinutes(minutes);
    p.status.setValue(MarkFree, true);
}

// The programme's time is shared evenly among its episodes: 60 minutes over #3 and #4 gives 30
// each, starting 23:30 and 0:00. Episode 1 gets MarkNewSeries, and the episode whose number equals
// the total gets MarkFinal (4 of 4, 5 of 5).
TEST(EpisodeAnalysis, SplitsTitlesTotalsCommentsAndTimes) {
    struct Want {
        std::string title;
        int episodeNumber, episodeCount;
        bool first, last;
        std::string comment;
        int startHour, startMinute, minutes;
    };
    struct Case {
        std::string title, comment;
        int minutes;
        std::vector<Want> want;
    } cases[] = {
        {"特集＃3＃4",
         "#3 出発\r\n#4 到着\r\n【全4話】",
         60,
         {{"特集", 3, 4, false, false, "#3 出発\r\n【全4話】", 23, 30, 30},
          {"特集", 4, 4, false, true, "#4 到着\r\n【全4話】", 0, 0, 30}}},
        // No line for an episode: the next line is taken; the rest follows every one.
        {"ドラマ＃1＃2＃3",
         "#1 始まり\r\n第二話\r\n続きは来週",
         90,
         {{"ドラマ", 1, 0, true, false, "#1 始まり\r\n続きは来週", 23, 30, 30},
          {"ドラマ", 2, 0, false, false, "#2 第二話\r\n続きは来週", 0, 0, 30},
          {"ドラマ", 3, 0, false, false, "#3 \r\n続きは来週", 0, 30, 30}}},
        {"名作劇場(5)",
         "第5話／全5話",
         30,
         {{"名作劇場", 5, 5, false, true, "第5話／全5話", 23, 30, 30}}},
        {"ニュース 7",
         "【全12話】",
         45,
         {{"ニュース 7", 0, 12, false, false, "【全12話】", 23, 30, 45}}},
        {"#1", "", 20, {{"#1", 0, 0, false, false, "", 23, 30, 20}}},
        // A total without a number marks no last episode.
        {"映画", "【全話】", 120, {{"映画", 0, 0, false, false, "【全話】", 23, 30, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Programme p;
        programme(p, c.title, c.comment, c.minutes);
        ProgrammeList out;
        GuideReader::analyseEpisodes(p, out);
        // ASSERT rather than EXPECT, so the loop below never reads past the wanted episodes.
        ASSERT_EQ(out.count(), static_cast<int>(c.want.size()));
        for (int i = 0; i < out.count(); ++i) {
            const Programme& e = out.item(i);
            const Want& w = c.want[static_cast<size_t>(i)];
            EXPECT_EQ(sjisToUtf8(e.title), w.title);
            EXPECT_EQ(e.episodeNumber, w.episodeNumber);
            EXPECT_EQ(e.episodeCount, w.episodeCount);
            EXPECT_EQ(e.status.value(MarkNewSeries), w.first);
            EXPECT_EQ(e.status.value(MarkFinal), w.last);
            EXPECT_TRUE(e.status.value(MarkFree));  // the rest of the programme is kept
            EXPECT_EQ(e.channel, 2);
            EXPECT_EQ(sjisToUtf8(e.comment), w.comment);
            EXPECT_EQ(e.dateTimeStart.hour, w.startHour);
            EXPECT_EQ(e.dateTimeStart.minute, w.startMinute);
            EXPECT_EQ(e.durationMinutes(), w.minutes);
        }
    }
}

// The second 30-minute episode starts at midnight, so the day moves from the 24th to the 25th for
// both its start and stop.
TEST(EpisodeAnalysis, EpisodesAfterMidnightAreOnTheNextDay) {
    Programme p;
    programme(p, "特集＃3＃4", "", 60);
    ProgrammeList out;
    GuideReader::analyseEpisodes(p, out);
    ASSERT_EQ(out.count(), 2);
    EXPECT_EQ(out.item(1).dateTimeStart.toDateTime(), (DateTime{2006, 12, 25, 0, 0, 0}));
    EXPECT_EQ(out.item(1).dateTimeStop.toDateTime(), (DateTime{2006, 12, 25, 0, 30, 0}));
}

}  // namespace
