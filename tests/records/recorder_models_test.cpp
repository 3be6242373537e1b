#include "records/recorder_models.h"

#include <gtest/gtest.h>

#include <set>

#include "fakes.h"
#include "records/genres.h"
#include "records/channel_table.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"

namespace {

TEST(RdDefine, ModelsLoadInFileOrderWithDefaultsForMissingKeys) {
    TStringListKey def;
    def.LoadFromLines({"[Other]", "Name=Nope", "[rd]",
                       "Name=RD-XS40,NetNaviVer=1,EncoderMax=1,Folder=0",
                       "Name=RD-XD91,NetNaviVer=3,Folder=1,Ex5=2,NetNaviSelectStyle=1,RateVer=x"});
    TRdDefineItems models;
    models.Add().Name = "stale";  // Load replaces what was there
    models.Load(def);
    ASSERT_EQ(models.Count(), 2);
    EXPECT_EQ(models.Item(0).Name, "RD-XS40");
    EXPECT_EQ(models.Item(0).EncoderMax, 1);
    const TRdDefineItem& xd = models.Item(1);
    EXPECT_EQ(xd.NetNaviVer, 3);
    EXPECT_EQ(xd.Folder, 1);
    EXPECT_EQ(xd.Ex5, 2);
    EXPECT_EQ(xd.NetNaviSelectStyle, 1);
    EXPECT_EQ(xd.EncoderMax, 0);  // missing: counts no encoders
    EXPECT_EQ(xd.RateVer, 0);     // not a number: the default
    EXPECT_EQ(&models.Last(), &models.Item(1));
    EXPECT_EQ(models.IndexOfName("RD-XD91"), 1);
    EXPECT_EQ(models.IndexOfName("rd-xd91"), -1);  // model names match exactly
    EXPECT_THROW(models.Item(2), std::out_of_range);

    TRdDefineItem copy;
    copy.Assign(xd);
    EXPECT_EQ(copy.Name, "RD-XD91");
    EXPECT_EQ(copy.Ex5, 2);

    TStringListKey empty;
    models.Load(empty);
    EXPECT_EQ(models.Count(), 0);
}

TEST(RdDefine, RateTable) {
    ASSERT_EQ(RateNames().size(), 45u);
    ASSERT_EQ(RateCodes().size(), 45u);
    ASSERT_EQ(RateFormCodes().size(), 45u);
    EXPECT_EQ(RateName(2), J("ｼﾞｬｽﾄ"));
    EXPECT_EQ(RateName(8), "MN2.0");
    EXPECT_EQ(RateName(44), "MN9.2");
    EXPECT_EQ(RateCodes()[8], "2000");
    EXPECT_EQ(RateCodes()[44], "9200");
    EXPECT_EQ(RateFormCodes()[5], "9201");
    EXPECT_EQ(RateFormCodes()[7], "1400");
    EXPECT_THROW(RateName(45), std::out_of_range);

    EXPECT_EQ(RatePosition("MN9.2"), 44);
    EXPECT_EQ(RatePosition("MN 9.2"), 0);  // the editor's spelling is not a rate name
    EXPECT_EQ(RatePosition("DL"), 7);
    // The file code "4" is shared by positions 2 and 5: reading takes the first.
    TStringListEx rec({"RecRate=4"});
    EXPECT_EQ(rec.ReadIndex("RecRate", RateCodes(), 0), 2);

    for (int row : {0, 1}) {
        ASSERT_EQ(RateChoiceNames(row).size(), 42u) << row;
        ASSERT_EQ(RateChoiceIndexes(row).size(), 42u) << row;
        for (size_t i = 0; i < 42; ++i) {
            int rate = RateChoiceIndexes(row)[i];
            const SjisString& choice = RateChoiceNames(row)[i];
            if (choice.empty()) continue;
            // The editor's "MN x.y" is the rate name "MNx.y" with a blank.
            SjisString plain = choice.rfind("MN ", 0) == 0 ? "MN" + choice.substr(3) : choice;
            EXPECT_EQ(RateName(rate), plain) << row << " " << i;
        }
    }
    EXPECT_EQ(RateChoiceNames(0)[3], "MN 1.4");
    EXPECT_EQ(RateChoiceNames(0).back(), "");
    EXPECT_EQ(RateChoiceIndexes(0).back(), 44);
    EXPECT_EQ(RateChoiceNames(1)[3], "MN 1.0");
    EXPECT_EQ(RateChoiceIndexes(1).back(), 44);
}

TEST(RdDefine, NameLookupsAndOptionTables) {
    EXPECT_EQ(AudioPosition("L-PCM"), 2);
    EXPECT_EQ(AudioPosition("D2"), 1);
    EXPECT_EQ(AudioPosition("M1"), 0);
    EXPECT_EQ(AudioPosition("X"), 0);
    EXPECT_EQ(AudioName(1), "M2");
    EXPECT_EQ(MediumPosition(J("AB面")), 2);
    EXPECT_EQ(MediumPosition("DVD"), 1);
    EXPECT_EQ(MediumPosition("BD"), 0);

    struct Table {
        const std::vector<SjisString>& names;
        const std::vector<SjisString>& codes;
        size_t size;
    } tables[] = {
        {MediumNames(), MediumCodes(), 3},
        {AudioNames(1), AudioCodes(), 3},
        {DvdrNames(), DvdrCodes(), 3},
        {AspectNames(), AspectCodes(), 2},
        {AudioChapterNames(), AudioChapterCodes(), 2},
        {LineAudioNames(), LineAudioCodes(), 4},
        {DvdChapterNames(), DvdChapterCodes(), 5},
        {SportExtNames(), SportExtCodes(), 5},
        {RepeatNames(), RepeatCodes(), 12},
    };
    for (const Table& t : tables) {
        EXPECT_EQ(t.names.size(), t.size);
        EXPECT_EQ(t.codes.size(), t.size);
    }
    EXPECT_EQ(DvdChapterCodes()[4], "16");
    EXPECT_EQ(DvdrCodes()[2], "5");
    EXPECT_EQ(AutoDeleteCodes(), (std::vector<SjisString>{"0", "254"}));
    EXPECT_EQ(PriorityNames().size(), 3u);
    EXPECT_EQ(RepeatCodes()[0], "");
    EXPECT_EQ(RepeatCodes()[8], "11");
    EXPECT_EQ(RepeatNames()[10], J("月～金曜日"));
    EXPECT_EQ(RdGenruNames().size(), 11u);
    EXPECT_EQ(RdGenruNames()[10], J("なし"));
    EXPECT_EQ(TvGenruNames().size(), 11u);
    EXPECT_EQ(TvGenruNames()[3], J("アニメ・キッズ"));
}

// The shipped define.ini carries the models and tables the program relies on.
TEST(ShippedDefine, HoldsModelsKindsGenresAndBands) {
    TDataDef def(ShippedDataDir());
    TRdDefineItems models;
    models.Load(def);
    ASSERT_GE(models.IndexOfName("RD-XS40"), 0);
    bool twoEncoders = false, ex5 = false, styledV2 = false, scriptWithFolder = false;
    for (int i = 0; i < models.Count(); ++i) {
        const TRdDefineItem& m = models.Item(i);
        twoEncoders |= m.EncoderMax == 2;
        ex5 |= m.Ex5 != 0;
        styledV2 |= m.NetNaviVer == 2 && m.NetNaviSelectStyle != 0;
        scriptWithFolder |= m.NetNaviVer == 3 && m.Folder != 0;
    }
    EXPECT_TRUE(twoEncoders && ex5 && styledV2 && scriptWithFolder);

    TDefineChannelItems kinds;
    kinds.Load(def);
    ASSERT_EQ(kinds.Count(), 4);
    EXPECT_EQ(kinds.Item(0).Name, J("地上波アナログ"));
    EXPECT_EQ(kinds.Item(1).Name, J("BSデジタル"));
    std::set<int> numbers;
    for (int i = 0; i < 4; ++i) numbers.insert(kinds.Item(i).Number);
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3}));

    TDataGenruItems genres;
    genres.LoadDefaults(def);
    for (size_t i = 0; i < TvGenruNames().size(); ++i)
        EXPECT_EQ(genres.Lookup(TvGenruNames()[i]), static_cast<int>(i)) << i;

    TDataTimeRectItems bands;
    bands.LoadDefaults(def);
    ASSERT_GE(bands.Count(), 4);
    // Every hour of the day is in some band.
    for (int h = 0; h < 24; ++h) {
        bool any = false;
        for (int i = 0; i < bands.Count(); ++i) any |= InTimeRect(h, bands.Item(i));
        EXPECT_TRUE(any) << h;
    }
}

}  // namespace
