// The backup tool's three actions against emulated recorders on 127.0.0.1.

#include "backup/backup_procedure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "fakes.h"
#include "records/definitions_file.h"
#include "records/recorder_models.h"
#include "records/settings_file.h"
#include "sim/recorder_sim.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Each seed runs from :15 of the given hour to :00 of the next hour on a fixed date, with genre 2.
// Its detail is a fixed prefix joined to the title, so a test can tell whose detail text was read.
RecorderSeed seed(const char* title, int hour, const char* channel, int encoder = 0) {
    return RecorderSeed{.title = J(title),
                        .channel = channel,
                        .medium = 1,
                        .listPosition = 1,
                        .date = J("2026/12/12(土)"),
                        .startHour = hour,
                        .startMinute = 15,
                        .endHour = hour + 1,
                        .endMinute = 0,
                        .encoder = encoder,
                        .genre = "2",
                        .detail = J(std::string("説明") + title)};
}

// The fields a round trip through a reservation file must keep.
std::vector<std::vector<SjisString>> essentials(const std::vector<RecorderReservation>& list) {
    std::vector<std::vector<SjisString>> out;
    for (const RecorderReservation& r : list) {
        std::vector<SjisString> fields;
        // Only these keys are compared, so other fields may differ after a round trip or between
        // recorders.
        for (const char* key :
             {"bExec", "title_name", "detail", "genre", "channel", "broadcast", "channel_list",
              "date", "start_hour", "start_minute", "end_hour", "end_minute", "enc_type"})
            fields.push_back(r.field(key));
        out.push_back(std::move(fields));
    }
    return out;
}

// Returns the index of the first log entry containing page, or log.size() when none does. Tests
// use size() to mean the page was never requested.
size_t firstRequest(const std::vector<std::string>& log, const std::string& page) {
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].find(page) != std::string::npos) return i;
    return log.size();
}

// Returns the index of the last log entry containing page, or log.size() when none does.
size_t lastRequest(const std::vector<std::string>& log, const std::string& page) {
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
const std::vector<Family>& families() {
    // The first family puts the evening reservation on encoder 1; otherwise both families hold the
    // same three reservations.
    static const std::vector<Family> families{
        {"RD-XS57", {seed("朝ドラ", 8, "1"), seed("映画", 21, "6", 1), seed("深夜", 23, "4")}},
        {"RD-XD91", {seed("朝ドラ", 8, "1"), seed("映画", 21, "6"), seed("深夜", 23, "4")}},
    };
    return families;
}

class BackupProcedureTest : public ::testing::Test {
protected:
    // Loads the models from the shipped define.ini and routes every callback into the fixture's
    // members. onMessage and onEndMessage move shown_ up and down, so a shown_ of 0 after a run
    // means every message shown was also ended.
    BackupProcedureTest() {
        models_.load(DefinitionsFile(shippedDataDir()));
        backup_ = std::make_unique<BackupProcedure>(models_, tp_.loop, tp_.messages);
        backup_->onProgress = [this](int position, int count) {
            progress_.emplace_back(position, count);
        };
        backup_->onCompleted = [this](const SjisString& text) { completed_.push_back(text); };
        backup_->onFailed = [this](const SjisString& text) { failed_.push_back(text); };
        backup_->onMessage = [this](const SjisString&) { ++shown_; };
        backup_->onEndMessage = [this] { --shown_; };
    }

    std::unique_ptr<RecorderSim> start(const char* model, const std::vector<RecorderSeed>& seeds,
                                       std::string user = {}, std::string password = {}) {
        RecorderSimConfig config;
        config.model = models_.item(models_.indexOfName(model));
        // netNaviVersion 3 selects the script-page emulation, and any other version the frame-page
        // one.
        config.family =
            config.model.netNaviVersion == 3 ? RecorderFamily::Script : RecorderFamily::Frame;
        config.user = std::move(user);
        config.password = std::move(password);
        RecorderState state = defaultRecorderState();
        for (const RecorderSeed& seed : seeds) addSeededReservation(config.family, state, seed);
        config.initial = std::make_unique<RecorderState>(std::move(state));
        // capacity_ is read at this call, so changing it affects only recorders started later. The
        // tests use 0 for a recorder that keeps every reservation.
        config.capacity = capacity_;
        return std::make_unique<RecorderSim>(std::move(config));
    }

    BackupRecorder side(const RecorderSim& sim, const char* model,
                        const char* password = "") const {
        // The user name is fixed and enablePassword is set. The empty default password suits the
        // recorders started without a user and password.
        return BackupRecorder{.modelIndex = models_.indexOfName(model),
                              .host = sim.host(),
                              .port = sim.port(),
                              .user = "TOSHIBA",
                              .password = password,
                              .enablePassword = true};
    }

    // Runs the test loop until the procedure stops running, for at most 30 seconds; false means it
    // timed out.
    bool finish() {
        return tp_.loop.runUntil([this] { return !backup_->running(); }, 30s);
    }

    // Saves the reservations of `source` into `file` and loads them back.
    void saveList(RecorderSim& source, const char* model, const fs::path& file,
                  ReservationList& list) {
        ASSERT_TRUE(backup_->setSource(side(source, model)));
        ASSERT_TRUE(backup_->startSave(file));
        ASSERT_TRUE(finish());
        ASSERT_TRUE(failed_.empty()) << sjisToUtf8(failed_.front()) << " " << backup_->errorText();
        ASSERT_TRUE(list.loadFromFile(file));
    }

    TempDir dir_;
    TestPlatform tp_;
    RecorderModels models_;
    std::unique_ptr<BackupProcedure> backup_;
    std::vector<std::pair<int, int>> progress_;
    std::vector<SjisString> completed_, failed_;
    int shown_ = 0;
    size_t capacity_ = 0;  // of the recorders started from now on
};

TEST_F(BackupProcedureTest, SaveWritesEveryReservationWithItsDetail) {
    for (const Family& family : families()) {
        SCOPED_TRACE(family.model);
        completed_.clear();
        progress_.clear();
        auto sim = start(family.model, family.seeds);
        const fs::path file = dir_ / (std::string(family.model) + ".rdr");
        ASSERT_TRUE(backup_->setSource(side(*sim, family.model)));
        ASSERT_TRUE(backup_->startSave(file));
        EXPECT_FALSE(backup_->startSave(file));  // one run at a time
        ASSERT_TRUE(finish());

        ASSERT_TRUE(failed_.empty()) << backup_->errorText();
        ASSERT_EQ(completed_.size(), 1u);
        EXPECT_EQ(completed_[0], SjisString(family.model) + J("の録画予約データを") + "\r\n" +
                                     file.string() + J("に保存しました。"));
        // A save reports 0 of 0 before the count is known, then 1 and 2 of 3, with no 3-of-3 step,
        // unlike a load.
        EXPECT_EQ(progress_, (std::vector<std::pair<int, int>>{{0, 0}, {1, 3}, {2, 3}}));
        EXPECT_EQ(shown_, 0);
        ReservationList saved;
        ASSERT_TRUE(saved.loadFromFile(file));
        ASSERT_EQ(saved.count(), 3);
        EXPECT_EQ(saved[1].title, J("映画"));
        EXPECT_EQ(saved[2].comment, J("説明深夜"));  // from the detail page
        EXPECT_FALSE(saved[0].channelValue.empty());
        EXPECT_EQ(saved[1].dateTimeStart.hour, 21);
        EXPECT_EQ(saved[1].dateTimeStop.hour, 22);
    }
}

TEST_F(BackupProcedureTest, LoadInAdditionEntersBehindWithoutDeleting) {
    for (const Family& family : families()) {
        SCOPED_TRACE(family.model);
        completed_.clear();
        auto source = start(family.model, family.seeds);
        ReservationList list;
        saveList(*source, family.model, dir_ / "add.rdr", list);
        // The target already holds one reservation of its own.
        auto target = start(family.model, {seed("既存", 5, "3")});
        const auto before = essentials(target->reservations());
        progress_.clear();
        completed_.clear();

        ASSERT_TRUE(backup_->setTarget(side(*target, family.model)));
        ASSERT_TRUE(backup_->startLoad(list, false));
        ASSERT_TRUE(finish());

        ASSERT_TRUE(failed_.empty()) << backup_->errorText();
        // A successful load completes with a single empty text.
        EXPECT_EQ(completed_, std::vector<SjisString>{SjisString()});
        // targetHeld is the number the target held before the load: the one existing reservation
        // here, and 2 in the replace test.
        EXPECT_EQ(backup_->targetHeld(), 1);
        // The added reservations must follow the existing one, in source order.
        auto expected = before;
        for (const auto& r : essentials(source->reservations())) expected.push_back(r);
        EXPECT_EQ(essentials(target->reservations()), expected);
        // firstRequest returning the log size means delete.htm was never requested.
        EXPECT_EQ(firstRequest(target->requestLog(), "delete.htm"), target->requestLog().size());
        // A load reports 0 to 3 of 3, one step per entered reservation.
        EXPECT_EQ(progress_, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
        EXPECT_EQ(shown_, 0);
    }
}

TEST_F(BackupProcedureTest, LoadAsNewDeletesEverythingFirst) {
    for (const Family& family : families()) {
        SCOPED_TRACE(family.model);
        auto source = start(family.model, family.seeds);
        ReservationList list;
        saveList(*source, family.model, dir_ / "new.rdr", list);
        // A fresh start of the target: a page number the tool has never seen.
        auto target = start(family.model, {seed("既存", 5, "3"), seed("別", 6, "3")});
        completed_.clear();

        ASSERT_TRUE(backup_->setTarget(side(*target, family.model)));
        ASSERT_TRUE(backup_->startLoad(list, true));
        ASSERT_TRUE(finish());

        ASSERT_TRUE(failed_.empty()) << backup_->errorText();
        EXPECT_EQ(completed_.size(), 1u);
        EXPECT_EQ(backup_->targetHeld(), 2);
        // The target ends with exactly the source's reservations; the two it held are gone.
        EXPECT_EQ(essentials(target->reservations()), essentials(source->reservations()));
        const auto log = target->requestLog();
        // A delete.htm request happened, and the last one came before the first entry.htm, so all
        // deletion precedes entering.
        ASSERT_LT(lastRequest(log, "delete.htm"), log.size());
        EXPECT_LT(lastRequest(log, "delete.htm"), firstRequest(log, "entry.htm"));
        EXPECT_EQ(shown_, 0);
    }
}

// Before emptying the recorder the tool asks, with the number of reservations the recorder
// holds; "no" ends the run with nothing deleted or entered.
TEST_F(BackupProcedureTest, LoadAsNewAsksBeforeEmptying) {
    for (const Family& family : families()) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(family.model) + (yes ? " yes" : " no"));
            auto source = start(family.model, family.seeds);
            ReservationList list;
            saveList(*source, family.model, dir_ / "ask.rdr", list);
            auto target = start(family.model, {seed("既存", 5, "3"), seed("別", 6, "3")});
            const auto before = essentials(target->reservations());
            std::vector<int> asked;
            int cancelled = 0;
            // confirmEmptying receives the count held, 2 here, and its answer decides the run. On
            // no, onCancelled must fire, neither success nor failure is reported, and no delete or
            // entry request is sent.
            backup_->confirmEmptying = [&](int held) {
                asked.push_back(held);
                return yes;
            };
            backup_->onCancelled = [&] { ++cancelled; };
            completed_.clear();
            failed_.clear();

            ASSERT_TRUE(backup_->setTarget(side(*target, family.model)));
            ASSERT_TRUE(backup_->startLoad(list, true));
            ASSERT_TRUE(finish());

            EXPECT_EQ(asked, std::vector<int>{2});
            EXPECT_EQ(shown_, 0);
            EXPECT_TRUE(failed_.empty()) << backup_->errorText();
            if (yes) {
                EXPECT_EQ(cancelled, 0);
                EXPECT_EQ(completed_.size(), 1u);
                EXPECT_EQ(essentials(target->reservations()), essentials(source->reservations()));
            } else {
                EXPECT_EQ(cancelled, 1);
                EXPECT_TRUE(completed_.empty());
                EXPECT_EQ(essentials(target->reservations()), before);
                const auto log = target->requestLog();
                EXPECT_EQ(firstRequest(log, "delete.htm"), log.size());
                EXPECT_EQ(firstRequest(log, "entry.htm"), log.size());
            }
            // Cleared so that later iterations and tests run without these hooks.
            backup_->confirmEmptying = nullptr;
            backup_->onCancelled = nullptr;
        }
    }
}

// A full recorder keeps fewer reservations than were posted (or, on the frame pages,
// has no slot left to open): the run fails and names what is missing, and after a
// deletion says that the recorder was emptied.
TEST_F(BackupProcedureTest, LoadReportsReservationsTheRecorderDidNotKeep) {
    // The target has capacity 2 and already holds one reservation. Adding fits one more, so 1 of 3
    // is entered and two titles are missing. Replacing empties the target first, so two fit and
    // only the last title is missing.
    const struct {
        bool replace;
        int entered;
        std::vector<const char*> missing;
        const char* summary;
    } cases[] = {
        {false, 1, {"映画", "深夜"}, "1 of 3 reservations were entered"},
        {true,
         2,
         {"深夜"},
         "the recorder was emptied; 2 of 3 reservations were entered; the file is unchanged"},
    };
    for (const Family& family : families()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(family.model) + (c.replace ? " replace" : " add"));
            // The source is started with capacity 0 so the save reads all three reservations; only
            // the target gets capacity 2.
            capacity_ = 0;
            failed_.clear();
            auto source = start(family.model, family.seeds);
            ReservationList list;
            saveList(*source, family.model, dir_ / "full.rdr", list);
            capacity_ = 2;
            auto target = start(family.model, {seed("既存", 5, "3")});
            completed_.clear();
            failed_.clear();

            ASSERT_TRUE(backup_->setTarget(side(*target, family.model)));
            ASSERT_TRUE(backup_->startLoad(list, c.replace));
            ASSERT_TRUE(finish());

            EXPECT_TRUE(completed_.empty());
            ASSERT_EQ(failed_.size(), 1u);
            const std::string text = sjisToUtf8(failed_[0]);
            // The failure text starts with the model name and lists each missing title after a
            // CRLF.
            EXPECT_EQ(text.rfind(family.model, 0), 0u) << text;
            EXPECT_NE(text.find(c.summary), std::string::npos) << text;
            std::vector<SjisString> missing;
            for (const char* title : c.missing) {
                missing.push_back(J(title));
                EXPECT_NE(text.find(std::string("\r\n") + title), std::string::npos) << text;
            }
            EXPECT_EQ(backup_->missingTitles(), missing);
            EXPECT_EQ(backup_->enteredCount(), c.entered);
            // Either way, the target ends at its capacity of 2.
            EXPECT_EQ(target->reservations().size(), 2u);
            EXPECT_EQ(shown_, 0);
        }
    }
}

// The recorder goes down after the deletion and one entry.
TEST_F(BackupProcedureTest, LoadFailingAfterTheDeletionSaysTheRecorderWasEmptied) {
    for (const Family& family : families()) {
        SCOPED_TRACE(family.model);
        failed_.clear();
        // Cleared during the save so the hook installed below cannot fire while the source is
        // being read.
        backup_->onProgress = nullptr;
        auto source = start(family.model, family.seeds);
        ReservationList list;
        saveList(*source, family.model, dir_ / "down.rdr", list);
        auto target = start(family.model, {seed("既存", 5, "3"), seed("別", 6, "3")});
        failed_.clear();
        backup_->onProgress = [&](int position, int count) {
            // At 1 of 3, after the deletion and one entry, the target goes down, so the message
            // must say the recorder was emptied with 1 of 3 entered.
            if (position == 1 && count == 3) target->down();
        };

        ASSERT_TRUE(backup_->setTarget(side(*target, family.model)));
        ASSERT_TRUE(backup_->startLoad(list, true));
        ASSERT_TRUE(finish());

        ASSERT_EQ(failed_.size(), 1u);
        EXPECT_EQ(sjisToUtf8(failed_[0]),
                  std::string(family.model) + "の処理中にエラーが発生しました。\r\n" +
                      "the recorder was emptied; 1 of 3 reservations were entered; the file is "
                      "unchanged");
        // Only the one entered reservation remains.
        EXPECT_EQ(target->reservations().size(), 1u);
        EXPECT_EQ(shown_, 0);
    }
}

TEST_F(BackupProcedureTest, FailureNamesTheModelAndChangesNothing) {
    auto source = start("RD-XS40", {seed("朝ドラ", 8, "1")});
    ReservationList list;
    saveList(*source, "RD-XS40", dir_ / "list.rdr", list);

    // A recorder that is down: the old file stays as it was.
    writeFileAtomic(dir_ / "old.rdr", "old");
    source->down();
    completed_.clear();
    ASSERT_TRUE(backup_->startSave(dir_ / "old.rdr"));
    ASSERT_TRUE(finish());
    ASSERT_EQ(failed_, std::vector<SjisString>{"RD-XS40" + J("の処理中にエラーが発生しました。")});
    EXPECT_TRUE(completed_.empty());
    EXPECT_EQ(readFileBytes(dir_ / "old.rdr"), "old");
    EXPECT_EQ(shown_, 0);

    // A wrong password: neither load touches the recorder.
    auto target = start("RD-XD91", {seed("既存", 5, "3")}, "TOSHIBA", "secret");
    const auto before = target->reservations();
    for (const bool replace : {true, false}) {
        failed_.clear();
        ASSERT_TRUE(backup_->setTarget(side(*target, "RD-XD91", "wrong")));
        ASSERT_TRUE(backup_->startLoad(list, replace));
        ASSERT_TRUE(finish());
        ASSERT_EQ(failed_,
                  std::vector<SjisString>{"RD-XD91" + J("の処理中にエラーが発生しました。")});
        // The reservations are unchanged in both modes, so the login failure stops the run before
        // any deletion.
        EXPECT_EQ(target->reservations(), before);
        EXPECT_EQ(shown_, 0);
    }
    EXPECT_TRUE(completed_.empty());

    // Nothing to load, or no such model: nothing starts.
    ReservationList empty;
    // startLoad refuses an empty list, and setTarget refuses a model index equal to count(), one
    // past the last model. Neither starts a run.
    EXPECT_FALSE(backup_->startLoad(empty, false));
    BackupRecorder unknown = side(*target, "RD-XD91");
    unknown.modelIndex = models_.count();
    EXPECT_FALSE(backup_->setTarget(unknown));
    EXPECT_FALSE(backup_->running());
}

}  // namespace
