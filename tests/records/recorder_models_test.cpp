/*
 * Tests the recorder model list read from a sectioned definitions text, the fixed recording-rate
 * and option tables with their name and code lookups, and, through DefinitionsFile, that the
 * shipped definitions hold models, broadcast kinds, genres and time bands that cover every hour.
 */
#include "records/recorder_models.h"

#include <gtest/gtest.h>

#include <set>

#include "fakes.h"
#include "records/channel_table.h"
#include "records/definitions_file.h"
#include "records/genres.h"
#include "records/settings_file.h"

namespace {

// Only lines of the [rd] section become models, one per line in file order; keys absent from a
// line give their defaults, and the [Other] section is skipped.
TEST(RecorderDefine, ModelsLoadInFileOrderWithDefaultsForMissingKeys) {
    SectionedText def;
    def.loadFromLines({"[Other]", "Name=Nope", "[rd]",
                       "Name=RD-XS40,NetNaviVer=1,EncoderMax=1,Folder=0",
                       "Name=RD-XD91,NetNaviVer=3,Folder=1,Ex5=2,NetNaviSelectStyle=1,RateVer=x"});
    RecorderModels models;
    models.add().name = "stale";  // Load replaces what was there
    models.load(def);
    ASSERT_EQ(models.count(), 2);
    EXPECT_EQ(models.item(0).name, "RD-XS40");
    EXPECT_EQ(models.item(0).encoderMax, 1);
    const RecorderModel& xd = models.item(1);
    EXPECT_EQ(xd.netNaviVersion, 3);
    EXPECT_EQ(xd.folder, 1);
    EXPECT_EQ(xd.ex5, 2);
    EXPECT_EQ(xd.netNaviSelectStyle, 1);
    EXPECT_EQ(xd.encoderMax, 0);  // missing: counts no encoders
    EXPECT_EQ(xd.rateRow, 0);     // not a number: the default
    // last() returns a reference to the final item itself, so the addresses agree.
    EXPECT_EQ(&models.last(), &models.item(1));
    EXPECT_EQ(models.indexOfName("RD-XD91"), 1);
    EXPECT_EQ(models.indexOfName("rd-xd91"), -1);  // model names match exactly
    // item checks its index and throws std::out_of_range past the end.
    EXPECT_THROW(models.item(2), std::out_of_range);

    RecorderModel copy;
    copy.assign(xd);
    EXPECT_EQ(copy.name, "RD-XD91");
    EXPECT_EQ(copy.ex5, 2);

    // Loading a text with no [rd] section empties the list.
    SectionedText empty;
    models.load(empty);
    EXPECT_EQ(models.count(), 0);
}

// Rate names, codes and form codes are three parallel tables of 45 entries, indexed by rate
// position.
TEST(RecorderDefine, RateTable) {
    ASSERT_EQ(rateNames().size(), 45u);
    ASSERT_EQ(rateCodes().size(), 45u);
    ASSERT_EQ(rateFormCodes().size(), 45u);
    EXPECT_EQ(rateName(2), J("ｼﾞｬｽﾄ"));
    EXPECT_EQ(rateName(8), "MN2.0");
    EXPECT_EQ(rateName(44), "MN9.2");
    EXPECT_EQ(rateCodes()[8], "2000");
    EXPECT_EQ(rateCodes()[44], "9200");
    EXPECT_EQ(rateFormCodes()[5], "9201");
    EXPECT_EQ(rateFormCodes()[7], "1400");
    EXPECT_THROW(rateName(45), std::out_of_range);

    // ratePosition gives 0 for a name it does not know.
    EXPECT_EQ(ratePosition("MN9.2"), 44);
    EXPECT_EQ(ratePosition("MN 9.2"), 0);  // the editor's spelling is not a rate name
    EXPECT_EQ(ratePosition("DL"), 7);
    // The file code "4" is shared by positions 2 and 5: reading takes the first.
    KeyedRecord rec({"RecRate=4"});
    EXPECT_EQ(rec.readIndex("RecRate", rateCodes(), 0), 2);

    // Each of the two editor rows lists 42 choices, and rateChoiceIndexes maps each choice to a
    // position in the rate table; empty choices are skipped here.
    for (int row : {0, 1}) {
        ASSERT_EQ(rateChoiceNames(row).size(), 42u) << row;
        ASSERT_EQ(rateChoiceIndexes(row).size(), 42u) << row;
        for (size_t i = 0; i < 42; ++i) {
            int rate = rateChoiceIndexes(row)[i];
            const SjisString& choice = rateChoiceNames(row)[i];
            if (choice.empty()) continue;
            // The editor's "MN x.y" is the rate name "MNx.y" with a blank.
            SjisString plain = choice.rfind("MN ", 0) == 0 ? "MN" + choice.substr(3) : choice;
            EXPECT_EQ(rateName(rate), plain) << row << " " << i;
        }
    }
    // The rows differ: the fourth choice is "MN 1.4" in row 0 and "MN 1.0" in row 1, and both rows
    // end with rate position 44.
    EXPECT_EQ(rateChoiceNames(0)[3], "MN 1.4");
    EXPECT_EQ(rateChoiceNames(0).back(), "");
    EXPECT_EQ(rateChoiceIndexes(0).back(), 44);
    EXPECT_EQ(rateChoiceNames(1)[3], "MN 1.0");
    EXPECT_EQ(rateChoiceIndexes(1).back(), 44);
}

// A name not in a table, such as "X", gives 0, the same position as the first entry.
TEST(RecorderDefine, NameLookupsAndOptionTables) {
    EXPECT_EQ(audioPosition("L-PCM"), 2);
    EXPECT_EQ(audioPosition("D2"), 1);
    EXPECT_EQ(audioPosition("M1"), 0);
    EXPECT_EQ(audioPosition("X"), 0);
    EXPECT_EQ(audioName(1), "M2");
    EXPECT_EQ(mediumPosition(J("AB面")), 2);
    EXPECT_EQ(mediumPosition("DVD"), 1);
    EXPECT_EQ(mediumPosition("BD"), 0);

    // Each row pairs a names table with its codes table, which must hold the same number of
    // entries because one position indexes both.
    struct Table {
        const std::vector<SjisString>& names;
        const std::vector<SjisString>& codes;
        size_t size;
    } tables[] = {
        {mediumNames(), mediumCodes(), 3},
        {audioNames(1), audioCodes(), 3},
        {dvdrNames(), dvdrCodes(), 3},
        {aspectNames(), aspectCodes(), 2},
        {audioChapterNames(), audioChapterCodes(), 2},
        {lineAudioNames(), lineAudioCodes(), 4},
        {dvdChapterNames(), dvdChapterCodes(), 5},
        {sportExtNames(), sportExtCodes(), 5},
        {repeatNames(), repeatCodes(), 12},
    };
    for (const Table& t : tables) {
        EXPECT_EQ(t.names.size(), t.size);
        EXPECT_EQ(t.codes.size(), t.size);
    }
    EXPECT_EQ(dvdChapterCodes()[4], "16");
    EXPECT_EQ(dvdrCodes()[2], "5");
    EXPECT_EQ(autoDeleteCodes(), (std::vector<SjisString>{"0", "254"}));
    EXPECT_EQ(priorityNames().size(), 3u);
    // The first repeat choice is written with an empty code.
    EXPECT_EQ(repeatCodes()[0], "");
    EXPECT_EQ(repeatCodes()[8], "11");
    EXPECT_EQ(repeatNames()[10], J("月～金曜日"));
    EXPECT_EQ(recorderGenreNames().size(), 11u);
    EXPECT_EQ(recorderGenreNames()[10], J("なし"));
    EXPECT_EQ(guideGenreNames().size(), 11u);
    EXPECT_EQ(guideGenreNames()[3], J("アニメ・キッズ"));
}

// The shipped define.ini carries the models and tables the program relies on.
TEST(ShippedDefine, HoldsModelsKindsGenresAndBands) {
    DefinitionsFile def(shippedDataDir());
    RecorderModels models;
    models.load(def);
    ASSERT_GE(models.indexOfName("RD-XS40"), 0);
    // Each flag records that at least one model has that feature, so the file must hold models
    // with two encoders, with Ex5, with version 2 and a select style, and with version 3 and
    // folders.
    bool twoEncoders = false, ex5 = false, styledV2 = false, scriptWithFolder = false;
    for (int i = 0; i < models.count(); ++i) {
        const RecorderModel& m = models.item(i);
        twoEncoders |= m.encoderMax == 2;
        ex5 |= m.ex5 != 0;
        styledV2 |= m.netNaviVersion == 2 && m.netNaviSelectStyle != 0;
        scriptWithFolder |= m.netNaviVersion == 3 && m.folder != 0;
    }
    EXPECT_TRUE(twoEncoders && ex5 && styledV2 && scriptWithFolder);

    BroadcastKinds kinds;
    kinds.load(def);
    ASSERT_EQ(kinds.count(), 4);
    EXPECT_EQ(kinds.item(0).name, J("地上波アナログ"));
    EXPECT_EQ(kinds.item(1).name, J("BSデジタル"));
    std::set<int> numbers;
    for (int i = 0; i < 4; ++i) numbers.insert(kinds.item(i).number);
    // The four kinds carry the numbers 0 to 3, each once, whatever order the file lists them in.
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3}));

    GenreMap genres;
    genres.loadDefaults(def);
    // The default genre map turns each guide genre name into its own position.
    for (size_t i = 0; i < guideGenreNames().size(); ++i)
        EXPECT_EQ(genres.lookup(guideGenreNames()[i]), static_cast<int>(i)) << i;

    TimeBands bands;
    bands.loadDefaults(def);
    ASSERT_GE(bands.count(), 4);
    // Every hour of the day is in some band.
    for (int h = 0; h < 24; ++h) {
        bool any = false;
        for (int i = 0; i < bands.count(); ++i) any |= inTimeRect(h, bands.item(i));
        EXPECT_TRUE(any) << h;
    }
}

}  // namespace
