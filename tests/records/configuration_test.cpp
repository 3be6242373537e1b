#include "records/configuration.h"

#include <gtest/gtest.h>

#include <functional>

#include "fakes.h"
#include "records/reservation.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"
#include "records/recorder_models.h"

namespace fs = std::filesystem;

namespace {

// Models and genre defaults as the shared start-up would have them.
class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() {
        TStringListKey def;
        def.LoadFromLines(
            {"[RD]", "Name=RD-XS40", "Name=RD-X5", "[Genru]", J("映画,0"), J("ドラマ,2")});
        models.Load(def);
        genres.LoadDefaults(def);
    }

    std::vector<SjisString> SectionNames(const TDataSave& save) const {
        std::vector<SjisString> names;
        for (int i = 0; i < save.Store().Count(); ++i) names.push_back(save.Store().Name(i));
        return names;
    }

    TempDir dir;
    TRdDefineItems models;
    TDataGenruItems genres;
    const std::vector<SjisString> fiveSections{"Root", "RDRate", "Channel", "RDConfig", "Genru"};
};

TEST_F(ConfigTest, FirstStartWritesTheDefaultSectionsInOrder) {
    {
        TDataSave save(dir.path());
        TConfigData cfg(save, models, genres);
        EXPECT_EQ(cfg.Load(), 4);
        EXPECT_EQ(SectionNames(save), fiveSections);
        EXPECT_EQ(save.Store().Section("Root")->Lines,
                  (std::vector<SjisString>{"ModePro=0", "VisibleCM=1", "RecSetting=0",
                                           "TvReadDay=3", "UseTvAnalog=0", "UseBsDigital=0",
                                           "UseCsAnalog=0", "UseCsDigital=0", "DebugRdHtml=0"}));
        EXPECT_EQ(save.Store().Section("Channel")->Lines, (std::vector<SjisString>{"Version=3"}));
        EXPECT_EQ(save.Store().Section("RDConfig")->Lines, (std::vector<SjisString>{"Version=1"}));
        EXPECT_EQ(save.Store().Section("Genru")->Count(), 3);
        EXPECT_EQ(cfg.GenruItems.Lookup(J("ドラマ")), 2);
        EXPECT_EQ(cfg.RecConfigItems->Count(), 1);
        EXPECT_EQ(cfg.ChangeMask, 0);
        // Every part reports its missing old file.
        EXPECT_EQ(cfg.LoadErrorMask, 31);
        ASSERT_EQ(cfg.LoadReport.size(), 5u);
        EXPECT_EQ(cfg.LoadReport[0], J("基本設定ファイルが見つかりません。"));
        // The file is written later, so the first-run wizard still sees no config.ini.
        EXPECT_FALSE(fs::exists(dir / "config.ini"));
    }
    ASSERT_TRUE(fs::exists(dir / "config.ini"));  // saved when the store went away
    TDataSave save(dir.path());
    TConfigData cfg(save, models, genres);
    cfg.Load();
    EXPECT_EQ(cfg.LoadErrorMask, 0);
    EXPECT_TRUE(cfg.LoadReport.empty());
    EXPECT_EQ(cfg.AddressCode, "0");
    EXPECT_EQ(cfg.TvReadDay, 3);
    EXPECT_EQ(cfg.VisibleCM, 1);
    EXPECT_EQ(cfg.RecConfigItems->Count(), 1);
}

TEST_F(ConfigTest, AreaCodeIsNormalisedOnceAndStaysPut) {
    struct {
        const char* stored;  // nullptr: no key
        const char* read;
    } cases[] = {{"0123", "0123"}, {"123", "0123"}, {"12345", "012345"},
                 {nullptr, "0"},   {"12", "012"},   {"0013", "0013"}};
    for (const auto& c : cases) {
        TempDir d;
        std::vector<std::string> lines{"[Root]", "TvReadDay=4"};
        if (c.stored) lines.push_back(std::string("AddressCode=") + c.stored);
        d.WriteSjis("config.ini", lines);
        // Three starts in a row read the same code: the added zero does not pile up.
        for (int start = 0; start < 3; ++start) {
            TDataSave save(d.path());
            TConfigData cfg(save, models, genres);
            cfg.Load();
            EXPECT_EQ(cfg.AddressCode, c.read) << (c.stored ? c.stored : "(none)") << " " << start;
            EXPECT_EQ(cfg.TvReadDay, 4);
            cfg.WriteSections(cfg);
        }
    }
    // A code the user picks is written as it is.
    TDataSave save(dir.path());
    TConfigData cfg(save, models, genres);
    cfg.Load();
    cfg.AddressCode = "0013";
    cfg.WriteSections(cfg);
    EXPECT_EQ(save.Store().Section("Root")->ReadString("AddressCode", ""), "0013");
}

void WriteOldFiles(const TempDir& dir, const std::string& generalVersion = "") {
    std::vector<std::string> general{"ModePro=1",   "AddressCode=0013", "VisibleCM=0",
                                     "TvReadDay=5", "UseBsDigital=1",   "DebugRdHtml=1"};
    if (!generalVersion.empty()) general.insert(general.begin(), "Version=" + generalVersion);
    dir.WriteSjis("config.txt", general);
    dir.WriteSjis("Channel.txt",
                  {"3", "Name=ＮＨＫ総合,Visible=1,ChannelEx=1", "Name=ＣＳ,Mode=1,ChannelEx=300"});
    dir.WriteSjis("RDLIST.TXT",
                  {"1", "Name=居間,MatineCode=RD-X5,Channels=Name=ＮＨＫ総合&acLine=1&acLineXD=0"});
    dir.WriteSjis("Genru.txt", {"0", "GenruTvStr=映画,GenruRdNo=6", "GenruTvStr=新,GenruRdNo=9"});
    dir.WriteSjis("ratelist.txt",
                  {"Name=高画質,RecMedhia=DVD,RecRate=MN9.2", "Name=長時間,RecRate=LP2.0/2.2"});
    dir.WriteSjis("timerect.txt", {"anything"});
}

TEST_F(ConfigTest, OldFilesMigrateIntoSectionsAndAreDeleted) {
    WriteOldFiles(dir);
    TDataSave save(dir.path());
    TConfigData cfg(save, models, genres);
    cfg.Load();
    EXPECT_TRUE(cfg.LoadReport.empty());
    EXPECT_EQ(cfg.LoadErrorMask, 0);
    EXPECT_EQ(cfg.ModePro, 1);
    EXPECT_EQ(cfg.AddressCode, "0013");
    EXPECT_EQ(cfg.VisibleCM, 0);
    EXPECT_EQ(cfg.TvReadDay, 5);
    EXPECT_EQ(cfg.UseBsDigital, 1);
    EXPECT_EQ(cfg.UseKind(1), 1);
    EXPECT_EQ(cfg.DebugRdHtml, 1);
    ASSERT_EQ(cfg.ChannelItems.Count(), 2);
    EXPECT_EQ(cfg.ChannelItems.Item(0).Name, J("ＮＨＫ総合"));
    ASSERT_EQ(cfg.RdItems.Count(), 1);
    EXPECT_EQ(cfg.RdItems.Item(0).MatineCode, 1);
    EXPECT_EQ(cfg.RdItems.Item(0).ChannelText(cfg.ChannelItems.Item(0)), "1");
    EXPECT_EQ(cfg.GenruItems.Lookup(J("映画")), 6);
    EXPECT_EQ(cfg.GenruItems.Lookup(J("ドラマ")), 2);
    EXPECT_EQ(cfg.GenruItems.Lookup(J("新")), 9);
    ASSERT_EQ(cfg.RecConfigItems->Count(), 2);
    EXPECT_EQ(cfg.RecConfigItems->Items(0).RecRate, 44);
    EXPECT_EQ(cfg.ChangeMask, 0);

    for (const char* old :
         {"config.txt", "Channel.txt", "RDLIST.TXT", "Genru.txt", "ratelist.txt", "timerect.txt"})
        EXPECT_FALSE(fs::exists(dir / old)) << old;
    // config.ini is on disk before the old files go.
    ASSERT_TRUE(fs::exists(dir / "config.ini"));
    TStringListKey onDisk;
    onDisk.LoadFromFile((dir / "config.ini").string());
    ASSERT_EQ(onDisk.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(onDisk.Name(i), fiveSections[static_cast<size_t>(i)]);

    // The next start reads the same configuration from config.ini.
    TDataSave save2(dir.path());
    TConfigData again(save2, models, genres);
    again.Load();
    EXPECT_TRUE(again.LoadReport.empty());
    again.WriteSections(cfg);
    EXPECT_EQ(again.ChangeMask, 0);
}

TEST_F(ConfigTest, ConfigIniWinsOverOldFiles) {
    WriteOldFiles(dir);
    dir.WriteSjis("config.ini", {"[Root]", "TvReadDay=7"});
    TDataSave save(dir.path());
    TConfigData cfg(save, models, genres);
    cfg.Load();
    EXPECT_EQ(cfg.TvReadDay, 7);
    EXPECT_EQ(cfg.ModePro, 0);
    EXPECT_EQ(cfg.ChannelItems.Count(), 0);
    // The four missing list sections are reported as old format.
    EXPECT_EQ(cfg.LoadErrorMask, 8 | 2 | 4 | 16);
    for (const char* old :
         {"config.txt", "Channel.txt", "RDLIST.TXT", "Genru.txt", "ratelist.txt", "timerect.txt"})
        EXPECT_TRUE(fs::exists(dir / old)) << old;
}

TEST_F(ConfigTest, OldGeneralRecordIsIgnoredButStillDeleted) {
    WriteOldFiles(dir, "2");
    TDataSave save(dir.path());
    TConfigData cfg(save, models, genres);
    cfg.Load();
    EXPECT_EQ(cfg.LoadErrorMask, 1);
    EXPECT_EQ(cfg.LoadReport, (std::vector<SjisString>{J("基本設定ファイルが旧形式です。")}));
    EXPECT_EQ(cfg.ModePro, 0);
    EXPECT_EQ(cfg.TvReadDay, 3);
    EXPECT_EQ(cfg.ChannelItems.Count(), 2);  // the other parts still load
    EXPECT_FALSE(fs::exists(dir / "config.txt"));
}

TEST_F(ConfigTest, UnreadableOldFileIsReportedAndKept) {
    WriteOldFiles(dir);
    dir.WriteSjis("RDLIST.TXT", {"1", "Name=a", "Name=b,RecMarkColor=purple"});
    TDataSave save(dir.path());
    TConfigData cfg(save, models, genres);
    cfg.Load();
    EXPECT_EQ(cfg.LoadErrorMask, 4);
    EXPECT_EQ(cfg.LoadReport,
              (std::vector<SjisString>{J("RD本体設定ファイル読み込みエラーです。")}));
    EXPECT_EQ(cfg.RdItems.Count(), 0);
    EXPECT_EQ(cfg.ChannelItems.Count(), 2);
    EXPECT_TRUE(fs::exists(dir / "RDLIST.TXT"));
    EXPECT_FALSE(fs::exists(dir / "Channel.txt"));
}

TEST_F(ConfigTest, ChangeMaskNamesWhatDiffers) {
    WriteOldFiles(dir);
    TDataSave save(dir.path());
    TConfigData live(save, models, genres);
    live.Load();
    struct {
        const char* what;
        std::function<void(TConfigData&)> change;
        unsigned char mask;
    } cases[] = {
        {"nothing", [](TConfigData&) {}, 0},
        {"guide days", [](TConfigData& c) { c.TvReadDay = 7; }, 1},
        {"area code", [](TConfigData& c) { c.AddressCode = "0014"; }, 1},
        {"debug flag", [](TConfigData& c) { c.DebugRdHtml = 0; }, 1},
        {"channel shown", [](TConfigData& c) { c.ChannelItems.Item(1).Visible = 1; }, 2},
        {"channel added", [](TConfigData& c) { c.ChannelItems.Add(); }, 2},
        {"recorder port", [](TConfigData& c) { c.RdItems.Item(0).Port = 81; }, 4},
        {"recorder line", [](TConfigData& c) { c.RdItems.Item(0).Channels.Item(0).Line = 2; }, 4},
        {"preset rate", [](TConfigData& c) { c.RecConfigItems->Items(1).RecRate = 3; }, 8},
        {"genre", [](TConfigData& c) { c.GenruItems.Item(0).GenruRdNo = 1; }, 16},
        {"all",
         [](TConfigData& c) {
             c.ModePro = 0;
             c.ChannelItems.Clear();
             c.RdItems.Clear();
             c.RecConfigItems->Add();
             c.GenruItems.Add();
         },
         31},
    };
    for (const auto& c : cases) {
        TConfigData copy(save, models, genres);
        copy.Assign(live);
        c.change(copy);
        copy.WriteSections(live);
        EXPECT_EQ(copy.ChangeMask, c.mask) << c.what;
        // The sections now hold the copy: a configuration loaded from them equals it.
        TConfigData reread(save, models, genres);
        reread.Load();
        reread.WriteSections(copy);
        EXPECT_EQ(reread.ChangeMask, 0) << c.what;
    }
}

TEST_F(ConfigTest, ValidateWantsAVisibleChannel) {
    TDataSave save(dir.path());
    TConfigData cfg(save, models, genres);
    cfg.ChannelItems.Add().Name = "hidden";
    SjisString message;
    EXPECT_FALSE(cfg.Validate(message));
    EXPECT_EQ(message, J("表示チャンネルを必ず１件以上選択してください。"));
    EXPECT_EQ(cfg.ChannelItems.Count(), 1);
    cfg.ChannelItems.Item(0).Visible = 1;
    EXPECT_TRUE(cfg.Validate(message));
    EXPECT_THROW(cfg.UseKind(4), std::out_of_range);
}

// Damaged files load what they can and keep the defaults for the rest.
TEST_F(ConfigTest, BadInputNeverCrashes) {
    const std::string huge(10 * 1024 * 1024, '7');
    struct Case {
        const char* name;
        std::vector<SjisString> config;
        std::vector<SjisString> define;
        int tvReadDay;
        unsigned char mask;
        int recorders;
        int models;
    } cases[] = {
        {"garbage lines",
         {"junk before any header", "[Root]", "ModePro=1", "no equals", "=", "==x", "TvReadDay=abc",
          "VisibleCM=", "[RDConfig]", "Version=1", "junk", "[Channel]", "Version=3",
          "&&&,,,===", "[Genru]", "Version=0", "???"},
         {"[RD]", "Name=RD-XS40", "garbage", "[ChannelEx]", "a,b,c", "[Genru]", ",,,", "[TimeRect]",
          "x"},
         3,
         8,
         1,
         2},
        {"missing sections", {"[Desktop]", "Left=1"}, {"[Other]"}, 3, 30, 0, 0},
        {"bracket lines",
         {"[", "[]", "[Root", "TvReadDay=5", "[root]", "TvReadDay=6"},
         {"[", "[]", "[RD", "Name=X"},
         6,
         30,
         0,
         0},
        {"non-numeric values",
         {"[Root]", "ModePro=one", "TvReadDay=99999999999", "UseTvAnalog=yes", "[Channel]",
          "Version=three", "Name=x", "[RDConfig]", "Version=1", "Port=http,Name=x"},
         {"[RD]", "Name=A,EncoderMax=two"},
         3,
         30 & ~4,
         1,
         1},
        {"bad colour",
         {"[RDConfig]", "Version=1", "Name=x,RecMarkColor=notacolour"},
         {},
         3,
         30,
         0,
         0},
        {"10 MB line",
         {"[Root]", "AddressCode=" + huge, "TvReadDay=4", "[RDConfig]", "Version=1",
          "Name=" + huge},
         {"[RD]", "Name=" + huge, "[ChannelEx]", huge},
         4,
         26,
         1,
         1},
        {"invalid CP932",
         {"[Root]", "ModePro=\x81\xff", "AddressCode=\xfd\xfe\x80", "TvReadDay=\x82", "[RDConfig]",
          "Version=1", "Name=\x81,RecMarkText=\xff\xff,Channels=\x81&"},
         {"[RD]", "Name=RD-\x81\x7f", "\xa0\xa0", "[TimeRect]", "\xa0,\x81,5"},
         3,
         26,
         1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        WriteFileLines(d / "config.ini", c.config);
        WriteFileLines(d / "define.ini", c.define);
        TDataDef def(d.path());
        TRdDefineItems m;
        m.Load(def);
        TDefineChannelItems kinds;
        kinds.Load(def);
        TDataGenruItems g;
        g.LoadDefaults(def);
        TDataTimeRectItems bands;
        bands.LoadDefaults(def);
        EXPECT_EQ(m.Count(), c.models);

        TDataSave save(d.path());
        TConfigData cfg(save, m, g);
        ASSERT_NO_THROW(cfg.Load());
        EXPECT_EQ(cfg.TvReadDay, c.tvReadDay);
        EXPECT_EQ(cfg.LoadErrorMask, c.mask);
        EXPECT_EQ(cfg.RdItems.Count(), c.recorders);
        // Whatever was read can be written and read back the same.
        cfg.WriteSections(cfg);
        TConfigData again(save, m, g);
        again.Load();
        again.WriteSections(cfg);
        EXPECT_EQ(again.ChangeMask, 0);
    }
}

}  // namespace
