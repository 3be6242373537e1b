/*
 * Tests Configuration, which loads the Root, RDRate, Channel, RDConfig and Genru sections from
 * config.ini through a SettingsFile and migrates the old per-part text files when config.ini is
 * absent. It writes the sections back with writeSections(reference), setting one changeMask bit
 * for each part that differs from reference. The fixture gives every Configuration the same
 * recorder models and default genres, taken from a small definitions text. The SettingsFile writes
 * config.ini when save() is called or when it is destroyed, so several tests scope it to force a
 * write and then construct a fresh one to read the file back. The tests also cover loadErrorMask
 * and loadReport, text fields with line breaks, validation, and damaged input.
 */
#include "records/configuration.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/files.h"
#include "fakes.h"
#include "records/definitions_file.h"
#include "records/recorder_models.h"
#include "records/reservation.h"
#include "records/settings_file.h"

namespace fs = std::filesystem;

namespace {

// Models and genre defaults as the shared start-up would have them.
class ConfigTest : public ::testing::Test {
protected:
    // RD-X5 is the second model, index 1, which the migration test expects as the recorder's
    // modelIndex. The two genres form the defaults that old and user genre records overlay.
    ConfigTest() {
        SectionedText def;
        def.loadFromLines(
            {"[RD]", "Name=RD-XS40", "Name=RD-X5", "[Genru]", J("映画,0"), J("ドラマ,2")});
        models_.load(def);
        genres_.loadDefaults(def);
    }

    // Lists section names in store order, so a test can check the order in which sections were
    // written.
    std::vector<SjisString> sectionNames(const SettingsFile& save) const {
        std::vector<SjisString> names;
        for (int i = 0; i < save.store().count(); ++i) names.push_back(save.store().name(i));
        return names;
    }

    TempDir dir_;
    RecorderModels models_;
    GenreMap genres_;
    const std::vector<SjisString> fiveSections_{"Root", "RDRate", "Channel", "RDConfig", "Genru"};
};

TEST_F(ConfigTest, FirstStartWritesTheDefaultSectionsInOrder) {
    {
        SettingsFile save(dir_.path());
        Configuration cfg(save, models_, genres_);
        // 4 is what load returns on a first start with no files at all.
        EXPECT_EQ(cfg.load(), 4);
        EXPECT_EQ(sectionNames(save), fiveSections_);
        EXPECT_EQ(save.store().section("Root")->lines,
                  (std::vector<SjisString>{"ModePro=0", "VisibleCM=1", "RecSetting=0",
                                           "TvReadDay=3", "UseTvAnalog=0", "UseBsDigital=0",
                                           "UseCsAnalog=0", "UseCsDigital=0", "DebugRdHtml=0"}));
        // The one default preset, on a line of its own: this section has no version line.
        ASSERT_EQ(save.store().section("RDRate")->count(), 1);
        EXPECT_EQ(KeyedRecord::keyOf((*save.store().section("RDRate"))[0]), "Name");
        EXPECT_EQ(save.store().section("Channel")->lines, (std::vector<SjisString>{"Version=3"}));
        EXPECT_EQ(save.store().section("RDConfig")->lines, (std::vector<SjisString>{"Version=1"}));
        // The version line plus the two default genres.
        EXPECT_EQ(save.store().section("Genru")->count(), 3);
        EXPECT_EQ(cfg.genres.lookup(J("ドラマ")), 2);
        EXPECT_EQ(cfg.presets->count(), 1);
        EXPECT_EQ(cfg.changeMask, 0);
        // Every part reports its missing old file.
        EXPECT_EQ(cfg.loadErrorMask, 31);
        ASSERT_EQ(cfg.loadReport.size(), 5u);
        EXPECT_EQ(cfg.loadReport[0], J("基本設定ファイルが見つかりません。"));
        // The file is written later, so the first-run wizard still sees no config.ini.
        EXPECT_FALSE(fs::exists(dir_ / "config.ini"));
    }
    ASSERT_TRUE(fs::exists(dir_ / "config.ini"));  // saved when the store went away
    SettingsFile save(dir_.path());
    Configuration cfg(save, models_, genres_);
    cfg.load();
    EXPECT_EQ(cfg.loadErrorMask, 0);
    EXPECT_TRUE(cfg.loadReport.empty());
    // With no AddressCode key the code reads as "0".
    EXPECT_EQ(cfg.addressCode, "0");
    EXPECT_EQ(cfg.readDays, 3);
    EXPECT_EQ(cfg.visibleCm, 1);
    EXPECT_EQ(cfg.presets->count(), 1);
}

TEST_F(ConfigTest, AreaCodeIsNormalisedOnceAndStaysPut) {
    // The cases fit one rule: a zero is put in front of a code unless it already starts with one,
    // so "12" gives "012", "12345" gives "012345", and an absent code gives "0".
    struct {
        const char* stored;  // nullptr: no key
        const char* read;
    } cases[] = {{"0123", "0123"}, {"123", "0123"}, {"12345", "012345"},
                 {nullptr, "0"},   {"12", "012"},   {"0013", "0013"}};
    for (const auto& c : cases) {
        TempDir d;
        std::vector<std::string> lines{"[Root]", "TvReadDay=4"};
        if (c.stored) lines.push_back(std::string("AddressCode=") + c.stored);
        d.writeSjis("config.ini", lines);
        // Three starts in a row read the same code: the added zero does not pile up.
        for (int start = 0; start < 3; ++start) {
            SettingsFile save(d.path());
            Configuration cfg(save, models_, genres_);
            cfg.load();
            EXPECT_EQ(cfg.addressCode, c.read) << (c.stored ? c.stored : "(none)") << " " << start;
            EXPECT_EQ(cfg.readDays, 4);
            cfg.writeSections(cfg);
        }
    }
    // A code the user picks is written as it is.
    SettingsFile save(dir_.path());
    Configuration cfg(save, models_, genres_);
    cfg.load();
    cfg.addressCode = "0013";
    cfg.writeSections(cfg);
    // A code set by hand is stored verbatim, with no zero added.
    EXPECT_EQ(save.store().section("Root")->readString("AddressCode", ""), "0013");
}

TEST_F(ConfigTest, OldAreaCodeMigratesNormalised) {
    // In migration, "123" is written to config.ini as "0123", while "12" and "12345" are written
    // as they were stored. Every read then gives the same normalised code, and a missing key stays
    // missing.
    struct {
        const char* stored;   // in config.txt; nullptr: no key
        const char* written;  // in config.ini; nullptr: no key
        const char* read;
    } cases[] = {{"123", "0123", "0123"},
                 {"0123", "0123", "0123"},
                 {"12", "12", "012"},
                 {"12345", "12345", "012345"},
                 {nullptr, nullptr, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        TempDir d;
        std::vector<std::string> general{"TvReadDay=4"};
        if (c.stored) general.push_back(std::string("AddressCode=") + c.stored);
        d.writeSjis("config.txt", general);
        {
            SettingsFile save(d.path());
            Configuration cfg(save, models_, genres_);
            cfg.load();
            EXPECT_EQ(cfg.addressCode, c.read);
        }
        SectionedText onDisk;
        onDisk.loadFromFile((d / "config.ini").string());
        const KeyedRecord* root = onDisk.section("Root");
        ASSERT_NE(root, nullptr);
        // The key must be present exactly when the case expects a written value.
        EXPECT_EQ(root->indexOfKey("AddressCode") >= 0, c.written != nullptr);
        if (c.written) {
            EXPECT_EQ(root->readString("AddressCode", ""), c.written);
        }
        // Later starts read the same code.
        SettingsFile save(d.path());
        Configuration cfg(save, models_, genres_);
        cfg.load();
        EXPECT_EQ(cfg.addressCode, c.read);
    }
}

// Writes all six old files. A non-empty generalVersion puts a Version line first in config.txt,
// which makes that record unreadable. timerect.txt is only checked for deletion.
void writeOldFiles(const TempDir& dir, const std::string& generalVersion = "") {
    std::vector<std::string> general{"ModePro=1",   "AddressCode=0013", "VisibleCM=0",
                                     "TvReadDay=5", "UseBsDigital=1",   "DebugRdHtml=1"};
    if (!generalVersion.empty()) general.insert(general.begin(), "Version=" + generalVersion);
    dir.writeSjis("config.txt", general);
    dir.writeSjis("Channel.txt",
                  {"3", "Name=ＮＨＫ総合,Visible=1,ChannelEx=1", "Name=ＣＳ,Mode=1,ChannelEx=300"});
    dir.writeSjis("RDLIST.TXT",
                  {"1", "Name=居間,MatineCode=RD-X5,Channels=Name=ＮＨＫ総合&acLine=1&acLineXD=0"});
    // 映画 is remapped to 6 and 新 is added as 9, while the default ドラマ stays untouched.
    dir.writeSjis("Genru.txt", {"0", "GenruTvStr=映画,GenruRdNo=6", "GenruTvStr=新,GenruRdNo=9"});
    dir.writeSjis("ratelist.txt",
                  {"Name=高画質,RecMedhia=DVD,RecRate=MN9.2", "Name=長時間,RecRate=LP2.0/2.2"});
    dir.writeSjis("timerect.txt", {"anything"});
}

TEST_F(ConfigTest, OldFilesMigrateIntoSectionsAndAreDeleted) {
    writeOldFiles(dir_);
    SettingsFile save(dir_.path());
    Configuration cfg(save, models_, genres_);
    cfg.load();
    EXPECT_TRUE(cfg.loadReport.empty());
    EXPECT_EQ(cfg.loadErrorMask, 0);
    EXPECT_EQ(cfg.advancedMode, 1);
    EXPECT_EQ(cfg.addressCode, "0013");
    EXPECT_EQ(cfg.visibleCm, 0);
    EXPECT_EQ(cfg.readDays, 5);
    EXPECT_EQ(cfg.useBsDigital, 1);
    // useBsDigital is the only kind flag set, and useKind(1) returns it.
    EXPECT_EQ(cfg.useKind(1), 1);
    EXPECT_EQ(cfg.debugRecorderPages, 1);
    ASSERT_EQ(cfg.channels.count(), 2);
    EXPECT_EQ(cfg.channels.item(0).name, J("ＮＨＫ総合"));
    ASSERT_EQ(cfg.recorders.count(), 1);
    // RD-X5 is matched to the second model in the fixture.
    EXPECT_EQ(cfg.recorders.item(0).modelIndex, 1);
    // The recorder's acLine=1 for this channel comes back as the text "1".
    EXPECT_EQ(cfg.recorders.item(0).channelText(cfg.channels.item(0)), "1");
    EXPECT_EQ(cfg.genres.lookup(J("映画")), 6);
    EXPECT_EQ(cfg.genres.lookup(J("ドラマ")), 2);
    EXPECT_EQ(cfg.genres.lookup(J("新")), 9);
    // Both presets from ratelist.txt are loaded. The test expects rate 44 for the first one,
    // converted from its RecRate text.
    ASSERT_EQ(cfg.presets->count(), 2);
    EXPECT_EQ(cfg.presets->items(0).rate, 44);
    // Migrating writes sections but marks no change.
    EXPECT_EQ(cfg.changeMask, 0);

    for (const char* old :
         {"config.txt", "Channel.txt", "RDLIST.TXT", "Genru.txt", "ratelist.txt", "timerect.txt"})
        EXPECT_FALSE(fs::exists(dir_ / old)) << old;
    // config.ini is on disk before the old files go.
    ASSERT_TRUE(fs::exists(dir_ / "config.ini"));
    SectionedText onDisk;
    onDisk.loadFromFile((dir_ / "config.ini").string());
    // Loading the file from disk shows all five sections, in order, were written before the old
    // files were removed.
    ASSERT_EQ(onDisk.count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(onDisk.name(i), fiveSections_[static_cast<size_t>(i)]);

    // The next start reads the same configuration from config.ini.
    SettingsFile save2(dir_.path());
    Configuration again(save2, models_, genres_);
    again.load();
    EXPECT_TRUE(again.loadReport.empty());
    // Compared against the first configuration, changeMask 0 proves that reading config.ini back
    // gives exactly what migration produced.
    again.writeSections(cfg);
    EXPECT_EQ(again.changeMask, 0);
}

TEST_F(ConfigTest, ConfigIniWinsOverOldFiles) {
    writeOldFiles(dir_);
    // config.ini already exists, holding only Root, so no old file is read or deleted.
    dir_.writeSjis("config.ini", {"[Root]", "TvReadDay=7"});
    SettingsFile save(dir_.path());
    Configuration cfg(save, models_, genres_);
    cfg.load();
    EXPECT_EQ(cfg.readDays, 7);
    EXPECT_EQ(cfg.advancedMode, 0);
    EXPECT_EQ(cfg.channels.count(), 0);
    // The four missing list sections are reported as old format.
    EXPECT_EQ(cfg.loadErrorMask, 8 | 2 | 4 | 16);
    for (const char* old :
         {"config.txt", "Channel.txt", "RDLIST.TXT", "Genru.txt", "ratelist.txt", "timerect.txt"})
        EXPECT_TRUE(fs::exists(dir_ / old)) << old;
}

TEST_F(ConfigTest, OldGeneralRecordIsIgnoredButStillDeleted) {
    // A Version=2 line makes the general record unreadable: bit 1 is set and the defaults stay
    // (readDays 3, advancedMode 0), but config.txt is still deleted.
    writeOldFiles(dir_, "2");
    SettingsFile save(dir_.path());
    Configuration cfg(save, models_, genres_);
    cfg.load();
    EXPECT_EQ(cfg.loadErrorMask, 1);
    EXPECT_EQ(cfg.loadReport, (std::vector<SjisString>{J("基本設定ファイルが旧形式です。")}));
    EXPECT_EQ(cfg.advancedMode, 0);
    EXPECT_EQ(cfg.readDays, 3);
    EXPECT_EQ(cfg.channels.count(), 2);  // the other parts still load
    EXPECT_FALSE(fs::exists(dir_ / "config.txt"));
}

TEST_F(ConfigTest, UnreadableOldFileIsReportedAndKept) {
    writeOldFiles(dir_);
    // An unreadable colour fails the whole recorder part. Bit 4 is set, no recorder is kept, and
    // RDLIST.TXT is left on disk, while the other parts migrate and their files are removed.
    dir_.writeSjis("RDLIST.TXT", {"1", "Name=a", "Name=b,RecMarkColor=purple"});
    SettingsFile save(dir_.path());
    Configuration cfg(save, models_, genres_);
    cfg.load();
    EXPECT_EQ(cfg.loadErrorMask, 4);
    EXPECT_EQ(cfg.loadReport,
              (std::vector<SjisString>{J("RD本体設定ファイル読み込みエラーです。")}));
    EXPECT_EQ(cfg.recorders.count(), 0);
    EXPECT_EQ(cfg.channels.count(), 2);
    EXPECT_TRUE(fs::exists(dir_ / "RDLIST.TXT"));
    EXPECT_FALSE(fs::exists(dir_ / "Channel.txt"));
}

TEST_F(ConfigTest, ChangeMaskNamesWhatDiffers) {
    writeOldFiles(dir_);
    SettingsFile save(dir_.path());
    Configuration live(save, models_, genres_);
    live.load();
    struct {
        const char* what;
        std::function<void(Configuration&)> change;
        // The expected bits: 1 general, 2 channels, 4 recorders, 8 presets, 16 genres.
        unsigned char mask;
    } cases[] = {
        {"nothing", [](Configuration&) {}, 0},
        {"guide days", [](Configuration& c) { c.readDays = 7; }, 1},
        {"area code", [](Configuration& c) { c.addressCode = "0014"; }, 1},
        {"debug flag", [](Configuration& c) { c.debugRecorderPages = 0; }, 1},
        {"channel shown", [](Configuration& c) { c.channels.item(1).visible = 1; }, 2},
        {"channel added", [](Configuration& c) { c.channels.add(); }, 2},
        {"recorder port", [](Configuration& c) { c.recorders.item(0).port = 81; }, 4},
        {"recorder line", [](Configuration& c) { c.recorders.item(0).channels.item(0).line = 2; },
         4},
        {"preset rate", [](Configuration& c) { c.presets->items(1).rate = 3; }, 8},
        {"genre", [](Configuration& c) { c.genres.item(0).recorderGenre = 1; }, 16},
        {"all",
         [](Configuration& c) {
             // One change in each part, so all five bits add up to 31.
             c.advancedMode = 0;
             c.channels.clear();
             c.recorders.clear();
             c.presets->add();
             c.genres.add();
         },
         31},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy of live; writeSections(live) then compares the
        // changed copy against live.
        Configuration copy(save, models_, genres_);
        copy.assign(live);
        c.change(copy);
        copy.writeSections(live);
        EXPECT_EQ(copy.changeMask, c.mask) << c.what;
        // The sections now hold the copy: a configuration loaded from them equals it.
        Configuration reread(save, models_, genres_);
        reread.load();
        reread.writeSections(copy);
        EXPECT_EQ(reread.changeMask, 0) << c.what;
    }
}

TEST_F(ConfigTest, TextsWithLineBreaksSurviveEverySectionWriter) {
    // A lone CR or LF reads back as CR LF; nothing else changes, and no entry appears or
    // shifts.
    struct Text {
        SjisString written, read;
    } texts[] = {
        {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"\na,b&c\r", "\r\na,b&c\r\n"},
        {"a\r\nb\n\n", "a\r\nb\r\n\r\n"},
    };
    // Each field pairs a setter with a getter that reads the value back after a reload. The texts
    // are put through every section writer that stores free text.
    struct Field {
        const char* name;
        std::function<void(Configuration&, const SjisString&)> set;
        std::function<SjisString(const Configuration&)> get;
    } fields[] = {
        {"channel name",
         [](Configuration& c, const SjisString& t) {
             c.channels.item(0).name = t;
             // The recorder's entry gets the same name, so it still matches the channel it belongs
             // to.
             c.recorders.item(0).channels.item(0).name = t;
         },
         [](const Configuration& c) { return c.channels.item(0).name; }},
        {"channel genre",
         [](Configuration& c, const SjisString& t) { c.channels.item(0).genreName = t; },
         [](const Configuration& c) { return c.channels.item(0).genreName; }},
        {"channel area",
         [](Configuration& c, const SjisString& t) { c.channels.item(0).addressNumber = t; },
         [](const Configuration& c) { return c.channels.item(0).addressNumber; }},
        {"recorder name",
         [](Configuration& c, const SjisString& t) { c.recorders.item(0).name = t; },
         [](const Configuration& c) { return c.recorders.item(0).name; }},
        {"recorder host",
         [](Configuration& c, const SjisString& t) { c.recorders.item(0).host = t; },
         [](const Configuration& c) { return c.recorders.item(0).host; }},
        {"recorder user",
         [](Configuration& c, const SjisString& t) { c.recorders.item(0).user = t; },
         [](const Configuration& c) { return c.recorders.item(0).user; }},
        {"recorder password",
         [](Configuration& c, const SjisString& t) { c.recorders.item(0).password = t; },
         [](const Configuration& c) { return c.recorders.item(0).password; }},
        {"recorder mark",
         [](Configuration& c, const SjisString& t) { c.recorders.item(0).markText = t; },
         [](const Configuration& c) { return c.recorders.item(0).markText; }},
        {"preset name", [](Configuration& c, const SjisString& t) { c.presets->items(0).name = t; },
         [](const Configuration& c) { return c.presets->items(0).name; }},
        {"genre",
         [](Configuration& c, const SjisString& t) {
             // The last genre is the "extra" one added below with number 7. After a reload it may
             // sit elsewhere, so the getter searches for it by number.
             c.genres.item(c.genres.count() - 1).guideGenreText = t;
         },
         [](const Configuration& c) {
             // Found by its number, the first one the defaults do not have.
             for (int i = 0; i < c.genres.count(); ++i)
                 if (c.genres.item(i).recorderGenre == 7) return c.genres.item(i).guideGenreText;
             // A sentinel that no expected text equals, so a lost entry fails the check.
             return SjisString("(lost)");
         }},
    };
    for (const Field& f : fields) {
        for (const Text& t : texts) {
            SCOPED_TRACE(std::string(f.name) + " " + testing::PrintToString(t.written));
            TempDir d;
            {
                SettingsFile save(d.path());
                Configuration cfg(save, models_, genres_);
                cfg.load();
                // Two entries in each list, so the checks below can see that line breaks in the
                // first one neither remove nor shift the second.
                for (const char* name : {"first", "second"}) {
                    Channel& c = cfg.channels.add();
                    c.name = name;
                    c.visible = 1;
                }
                for (const char* name : {"first", "second"}) {
                    Recorder& r = cfg.recorders.add();
                    r.name = name;
                    // Gives the recorder one entry per channel, which is why recorder 0 must later
                    // hold two entries.
                    syncWithChannels(cfg.channels, r.channels);
                }
                GenreMapping& genre = cfg.genres.add();
                genre.guideGenreText = "extra";
                genre.recorderGenre = 7;
                cfg.presets->add().name = "second";
                f.set(cfg, t.written);
                cfg.writeSections(cfg);
                // An explicit save writes config.ini before the scope ends and the second
                // SettingsFile reads it.
                save.save();
            }
            SettingsFile save(d.path());
            Configuration cfg(save, models_, genres_);
            cfg.load();
            EXPECT_TRUE(cfg.loadReport.empty());
            EXPECT_EQ(f.get(cfg), t.read);
            ASSERT_EQ(cfg.channels.count(), 2);
            EXPECT_EQ(cfg.channels.item(1).name, "second");
            ASSERT_EQ(cfg.recorders.count(), 2);
            EXPECT_EQ(cfg.recorders.item(1).name, "second");
            ASSERT_EQ(cfg.recorders.item(0).channels.count(), 2);
            EXPECT_EQ(cfg.recorders.item(0).channels.item(1).name, "second");
            ASSERT_EQ(cfg.presets->count(), 2);
            EXPECT_EQ(cfg.presets->items(1).name, "second");
            // The defaults plus the one extra genre: a text ending in line breaks must not split
            // or drop an entry.
            EXPECT_EQ(cfg.genres.count(), genres_.count() + 1);
        }
    }
}

TEST_F(ConfigTest, ValidateWantsAVisibleChannel) {
    SettingsFile save(dir_.path());
    Configuration cfg(save, models_, genres_);
    cfg.channels.add().name = "hidden";
    SjisString message;
    // validate gives the same message as the channel table's visible check, and it leaves the
    // hidden channel in place.
    EXPECT_FALSE(cfg.validate(message));
    EXPECT_EQ(message, J("表示チャンネルを必ず１件以上選択してください。"));
    EXPECT_EQ(cfg.channels.count(), 1);
    cfg.channels.item(0).visible = 1;
    EXPECT_TRUE(cfg.validate(message));
    // Index 4 is outside the kind flags, and useKind throws std::out_of_range.
    EXPECT_THROW(cfg.useKind(4), std::out_of_range);
}

// Damaged files load what they can and keep the defaults for the rest.
TEST_F(ConfigTest, BadInputNeverCrashes) {
    // A 10 MB run of digits, used as a value, as a name and as a whole line.
    const std::string huge(10 * 1024 * 1024, '7');
    // For each damaged config.ini and define.ini pair: the expected readDays, loadErrorMask,
    // recorder count and model count.
    struct Case {
        const char* name;
        std::vector<SjisString> config;
        std::vector<SjisString> define;
        int readDays;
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
        writeFileLines(d / "config.ini", c.config);
        writeFileLines(d / "define.ini", c.define);
        // Every loader takes the definitions from define.ini, as the fixture does for its models
        // and genres.
        DefinitionsFile def(d.path());
        RecorderModels m;
        m.load(def);
        BroadcastKinds kinds;
        kinds.load(def);
        GenreMap g;
        g.loadDefaults(def);
        TimeBands bands;
        bands.loadDefaults(def);
        EXPECT_EQ(m.count(), c.models);

        SettingsFile save(d.path());
        Configuration cfg(save, m, g);
        // Whatever the input, load must finish without throwing.
        ASSERT_NO_THROW(cfg.load());
        EXPECT_EQ(cfg.readDays, c.readDays);
        EXPECT_EQ(cfg.loadErrorMask, c.mask);
        EXPECT_EQ(cfg.recorders.count(), c.recorders);
        // Whatever was read can be written and read back the same.
        cfg.writeSections(cfg);
        Configuration again(save, m, g);
        again.load();
        again.writeSections(cfg);
        EXPECT_EQ(again.changeMask, 0);
    }
}

}  // namespace
