// The backup tool's three actions against emulated recorders on 127.0.0.1.

#include "backup/backup_procedure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fakes.h"
#include "sim/recorder_sim.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"
#include "records/recorder_models.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

RecorderSeed Seed(const char* title, int hour, const char* channel, int encoder = 0) {
    return RecorderSeed{.Title = J(title),
                        .Channel = channel,
                        .Medium = 1,
                        .ListPosition = 1,
                        .Date = J("2026/12/12(土)"),
                        .StartHour = hour,
                        .StartMinute = 15,
                        .EndHour = hour + 1,
                        .EndMinute = 0,
                        .Encoder = encoder,
                        .Genre = "2",
                        .Detail = J(std::string("説明") + title)};
}

// The fields a round trip through a reservation file must keep.
std::vector<std::vector<SjisString>> Essentials(const std::vector<RecorderReservation>& list) {
    std::vector<std::vector<SjisString>> out;
    for (const RecorderReservation& r : list) {
        std::vector<SjisString> fields;
        for (const char* key :
             {"bExec", "title_name", "detail", "genre", "channel", "broadcast", "channel_list",
              "date", "start_hour", "start_minute", "end_hour", "end_minute", "enc_type"})
            fields.push_back(r.Field(key));
        out.push_back(std::move(fields));
    }
    return out;
}

size_t FirstRequest(const std::vector<std::string>& log, const std::string& page) {
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].find(page) != std::string::npos) return i;
    return log.size();
}

size_t LastRequest(const std::vector<std::string>& log, const std::string& page) {
    size_t last = log.size();
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].find(page) != std::string::npos) last = i;
    return last;
}

struct Family {
    const char* model;
    std::vector<RecorderSeed> seeds;
};

// The frame-page family with two encoders and the script-page family.
const std::vector<Family>& Families() {
    static const std::vector<Family> families{
        {"RD-XS57", {Seed("朝ドラ", 8, "1"), Seed("映画", 21, "6", 1), Seed("深夜", 23, "4")}},
        {"RD-XD91", {Seed("朝ドラ", 8, "1"), Seed("映画", 21, "6"), Seed("深夜", 23, "4")}},
    };
    return families;
}

class RdRecBackupTest : public ::testing::Test {
protected:
    RdRecBackupTest() {
        models.Load(TDataDef(ShippedDataDir()));
        backup = std::make_unique<TRdRecBackup>(models, tp.loop, tp.messages);
        backup->OnProgress = [this](int position, int count) {
            progress.emplace_back(position, count);
        };
        backup->OnCompleted = [this](const SjisString& text) { completed.push_back(text); };
        backup->OnFailed = [this](const SjisString& text) { failed.push_back(text); };
        backup->OnMessage = [this](const SjisString&) { ++shown; };
        backup->OnEndMessage = [this] { --shown; };
    }

    std::unique_ptr<RecorderSim> Start(const char* model, const std::vector<RecorderSeed>& seeds,
                                       std::string user = {}, std::string password = {}) {
        RecorderSimConfig config;
        config.Model = models.Item(models.IndexOfName(model));
        config.Family =
            config.Model.NetNaviVer == 3 ? RecorderFamily::Script : RecorderFamily::Frame;
        config.User = std::move(user);
        config.Password = std::move(password);
        RecorderState state = DefaultRecorderState();
        for (const RecorderSeed& seed : seeds) AddSeededReservation(config.Family, state, seed);
        config.Initial = std::make_unique<RecorderState>(std::move(state));
        return std::make_unique<RecorderSim>(std::move(config));
    }

    TRdBackupRecorder Side(const RecorderSim& sim, const char* model,
                           const char* password = "") const {
        return TRdBackupRecorder{.ModelIndex = models.IndexOfName(model),
                                 .Host = sim.Host(),
                                 .Port = sim.Port(),
                                 .User = "TOSHIBA",
                                 .Password = password,
                                 .EnablePassword = true};
    }

    bool Finish() {
        return tp.loop.RunUntil([this] { return !backup->Running(); }, 30s);
    }

    // Saves the reservations of `source` into `file` and loads them back.
    void SaveList(RecorderSim& source, const char* model, const fs::path& file,
                  TRdScheduleItems& list) {
        ASSERT_TRUE(backup->SetSource(Side(source, model)));
        ASSERT_TRUE(backup->StartSave(file));
        ASSERT_TRUE(Finish());
        ASSERT_TRUE(failed.empty()) << SjisToUtf8(failed.front()) << " " << backup->ErrorText();
        ASSERT_TRUE(list.LoadFromFile(file));
    }

    TempDir dir;
    TestPlatform tp;
    TRdDefineItems models;
    std::unique_ptr<TRdRecBackup> backup;
    std::vector<std::pair<int, int>> progress;
    std::vector<SjisString> completed, failed;
    int shown = 0;
};

TEST_F(RdRecBackupTest, SaveWritesEveryReservationWithItsDetail) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.model);
        completed.clear();
        progress.clear();
        auto sim = Start(family.model, family.seeds);
        const fs::path file = dir / (std::string(family.model) + ".rdr");
        ASSERT_TRUE(backup->SetSource(Side(*sim, family.model)));
        ASSERT_TRUE(backup->StartSave(file));
        EXPECT_FALSE(backup->StartSave(file));  // one run at a time
        ASSERT_TRUE(Finish());

        ASSERT_TRUE(failed.empty()) << backup->ErrorText();
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(completed[0], SjisString(family.model) + J("の録画予約データを") + "\r\n" +
                                    file.string() + J("に保存しました。"));
        EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 0}, {1, 3}, {2, 3}}));
        EXPECT_EQ(shown, 0);
        TRdScheduleItems saved;
        ASSERT_TRUE(saved.LoadFromFile(file));
        ASSERT_EQ(saved.Count(), 3);
        EXPECT_EQ(saved[1].Title, J("映画"));
        EXPECT_EQ(saved[2].Comment, J("説明深夜"));  // from the detail page
        EXPECT_FALSE(saved[0].ChannelStr.empty());
        EXPECT_EQ(saved[1].DateTimeStart.Hou, 21);
        EXPECT_EQ(saved[1].DateTimeStop.Hou, 22);
    }
}

TEST_F(RdRecBackupTest, LoadInAdditionEntersBehindWithoutDeleting) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.model);
        completed.clear();
        auto source = Start(family.model, family.seeds);
        TRdScheduleItems list;
        SaveList(*source, family.model, dir / "add.rdr", list);
        auto target = Start(family.model, {Seed("既存", 5, "3")});
        const auto before = Essentials(target->Reservations());
        progress.clear();
        completed.clear();

        ASSERT_TRUE(backup->SetTarget(Side(*target, family.model)));
        ASSERT_TRUE(backup->StartLoad(list, false));
        ASSERT_TRUE(Finish());

        ASSERT_TRUE(failed.empty()) << backup->ErrorText();
        EXPECT_EQ(completed, std::vector<SjisString>{SjisString()});
        EXPECT_EQ(backup->TargetHeld(), 1);
        auto expected = before;
        for (const auto& r : Essentials(source->Reservations())) expected.push_back(r);
        EXPECT_EQ(Essentials(target->Reservations()), expected);
        EXPECT_EQ(FirstRequest(target->RequestLog(), "delete.htm"), target->RequestLog().size());
        EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
        EXPECT_EQ(shown, 0);
    }
}

TEST_F(RdRecBackupTest, LoadAsNewDeletesEverythingFirst) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.model);
        auto source = Start(family.model, family.seeds);
        TRdScheduleItems list;
        SaveList(*source, family.model, dir / "new.rdr", list);
        // A fresh start of the target: a page number the tool has never seen.
        auto target = Start(family.model, {Seed("既存", 5, "3"), Seed("別", 6, "3")});
        completed.clear();

        ASSERT_TRUE(backup->SetTarget(Side(*target, family.model)));
        ASSERT_TRUE(backup->StartLoad(list, true));
        ASSERT_TRUE(Finish());

        ASSERT_TRUE(failed.empty()) << backup->ErrorText();
        EXPECT_EQ(completed.size(), 1u);
        EXPECT_EQ(backup->TargetHeld(), 2);
        EXPECT_EQ(Essentials(target->Reservations()), Essentials(source->Reservations()));
        const auto log = target->RequestLog();
        ASSERT_LT(LastRequest(log, "delete.htm"), log.size());
        EXPECT_LT(LastRequest(log, "delete.htm"), FirstRequest(log, "entry.htm"));
        EXPECT_EQ(shown, 0);
    }
}

TEST_F(RdRecBackupTest, FailureNamesTheModelAndChangesNothing) {
    auto source = Start("RD-XS40", {Seed("朝ドラ", 8, "1")});
    TRdScheduleItems list;
    SaveList(*source, "RD-XS40", dir / "list.rdr", list);

    // A recorder that is down: the old file stays as it was.
    WriteFileAtomic(dir / "old.rdr", "old");
    source->Down();
    completed.clear();
    ASSERT_TRUE(backup->StartSave(dir / "old.rdr"));
    ASSERT_TRUE(Finish());
    ASSERT_EQ(failed, std::vector<SjisString>{"RD-XS40" + J("の処理中にエラーが発生しました。")});
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(ReadFileBytes(dir / "old.rdr"), "old");
    EXPECT_EQ(shown, 0);

    // A wrong password: neither load touches the recorder.
    auto target = Start("RD-XD91", {Seed("既存", 5, "3")}, "TOSHIBA", "secret");
    const auto before = target->Reservations();
    for (const bool replace : {true, false}) {
        failed.clear();
        ASSERT_TRUE(backup->SetTarget(Side(*target, "RD-XD91", "wrong")));
        ASSERT_TRUE(backup->StartLoad(list, replace));
        ASSERT_TRUE(Finish());
        ASSERT_EQ(failed,
                  std::vector<SjisString>{"RD-XD91" + J("の処理中にエラーが発生しました。")});
        EXPECT_EQ(target->Reservations(), before);
        EXPECT_EQ(shown, 0);
    }
    EXPECT_TRUE(completed.empty());

    // Nothing to load, or no such model: nothing starts.
    TRdScheduleItems empty;
    EXPECT_FALSE(backup->StartLoad(empty, false));
    TRdBackupRecorder unknown = Side(*target, "RD-XD91");
    unknown.ModelIndex = models.Count();
    EXPECT_FALSE(backup->SetTarget(unknown));
    EXPECT_FALSE(backup->Running());
}

}  // namespace
