// The job runners against emulated recorders on 127.0.0.1: ticks come from ManualTimers,
// the clients' answers from pumping the HeadlessLoop.

#include "recorder/runners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "fakes.h"
#include "recorder/debug_log.h"
#include "recorder/progress_messages.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/genres.h"
#include "records/programme.h"
#include "records/recorder_models.h"
#include "records/settings_file.h"
#include "sim/recorder_sim.h"
#include "text_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The progress window as a list of what it was told.
class RecordingProgress final : public IProgressView {
public:
    // Forwards to the real ProgressMessages and records the joined caption after each show, so
    // tests can see what the window displayed at each step.
    void showFor(int owner, const SjisString& text) override {
        messages.showFor(owner, text);
        captions.push_back(messages.caption());
    }
    void hideFor(int owner) override {
        // hideFor returns true once no message is left, which is counted as the window closing;
        // the number of remaining messages is logged for every hide.
        if (messages.hideFor(owner)) ++closes;
        leftAfterHide.push_back(messages.count());
    }
    void setText(const SjisString& text) override { captions.push_back(text); }

    ProgressMessages messages;
    std::vector<SjisString> captions;
    std::vector<int> leftAfterHide;
    int closes = 0;
};

// 2026/12/12, the fake clock's day, is a Saturday.
RecorderSeed seed(const char* title, int hour, const char* channel = "1") {
    // Each seeded programme starts on the hour and ends half an hour later on the same day.
    return RecorderSeed{.title = J(title),
                        .channel = channel,
                        .medium = 0,
                        .listPosition = 0,
                        .date = J("2026/12/12(土)"),
                        .startHour = hour,
                        .startMinute = 0,
                        .endHour = hour,
                        .endMinute = 30};
}

SjisString valueAt(const std::vector<SjisString>& values, int i) {
    // An index outside the list gives an empty string instead of undefined access, so a short list
    // fails the comparison cleanly.
    return i >= 0 && static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : "";
}

size_t countRequests(const RecorderSim& sim, const std::string& page) {
    size_t n = 0;
    // Matches on substrings, so callers pass a distinctive part of the page name, for example
    // "/proginfo.htm" so that "b_proginfo.htm" is not counted as well.
    for (const std::string& r : sim.requestLog()) n += r.find(page) != std::string::npos;
    return n;
}

class RecorderRunnersTest : public ::testing::Test {
protected:
    RecorderRunnersTest() {
        // Models come from the shipped definitions so that model names resolve; settings live in
        // the fixture's temporary folder.
        models_.load(DefinitionsFile(shippedDataDir()));
        save_ = std::make_unique<SettingsFile>(dir_.path());
        config_ = std::make_unique<Configuration>(*save_, models_, genre_);
    }

    int modelIndex(const char* name) const {
        const int index = models_.indexOfName(name);
        EXPECT_GE(index, 0) << name;
        return index;
    }

    // A recorder entry and its emulator, holding the seeded reservations.
    RecorderSim& addRecorder(const char* model, const char* name,
                             const std::vector<RecorderSeed>& seeds = {}, size_t capacity = 0) {
        // An unknown model name fails the test here and returns a negative index.
        const int index = modelIndex(model);
        RecorderSimConfig simConfig;
        simConfig.model = models_.item(index);
        simConfig.family =
            simConfig.model.netNaviVersion == 3 ? RecorderFamily::Script : RecorderFamily::Frame;
        RecorderState state = defaultRecorderState();
        for (const RecorderSeed& seed : seeds) addSeededReservation(simConfig.family, state, seed);
        simConfig.initial = std::make_unique<RecorderState>(std::move(state));
        // A capacity of 0 is passed through unchanged; a test that needs a full recorder passes a
        // small number.
        simConfig.capacity = capacity;
        sims_.push_back(std::make_unique<RecorderSim>(std::move(simConfig)));
        RecorderSim& sim = *sims_.back();
        // The configured recorder points at the simulator's host and port, so the runners talk to
        // this simulator.
        Recorder& recorder = config_->recorders.add();
        recorder.name = J(name);
        recorder.modelIndex = index;
        recorder.host = sim.host();
        recorder.port = sim.port();
        return sim;
    }

    void build() {
        // Runners are created only after every recorder has been added, since rebuild() builds one
        // runner per configured recorder.
        schedules_ = std::make_unique<RecorderRunners>(*config_, platform_);
        schedules_->rebuild();
        schedules_->setProgressView(&progress_);
        // Records which recorder's list changed, in the order the changes were reported.
        schedules_->onListChanged = [this](RecorderRunners&, int recorderIndex) {
            listChanged_.push_back(recorderIndex);
        };
    }

    RecorderRunner& s(int i) { return schedules_->items(i); }

    bool pump(const std::function<bool()>& done) { return tp_.loop.runUntil(done, 20s); }

    bool idle(int i) {
        // A runner counts as idle only when it has no user job, no list read and no client request
        // in flight.
        return s(i).jobKind == kJobIdle && !s(i).listReadRunning() && !s(i).client().running();
    }

    // Every recorder reads its list once.
    void readLists() {
        schedules_->refreshAll();
        // refreshAll only schedules the reads; the first timer tick starts them.
        tp_.timers.tickAll();
        ASSERT_TRUE(pump([this] {
            for (int i = 0; i < schedules_->count(); ++i)
                if (s(i).listState != kListRead || !idle(i)) return false;
            return true;
        }));
    }

    // Member order matters: platform_ is built from tp_ and dir_, which are declared before it,
    // and schedules_ is declared last so it is destroyed before the simulators and configuration
    // its clients use.
    TempDir dir_;
    TestPlatform tp_;
    Platform platform_ = tp_.make(dir_.path());
    RecorderModels models_;
    GenreMap genre_;
    std::unique_ptr<SettingsFile> save_;
    std::unique_ptr<Configuration> config_;
    std::vector<std::unique_ptr<RecorderSim>> sims_;
    RecordingProgress progress_;
    std::vector<int> listChanged_;
    std::unique_ptr<RecorderRunners> schedules_;
};

TEST(ProgressMessages, JoinsMessagesInArrivalOrderAndEmptiesByOwner) {
    ProgressMessages m;
    m.showFor(0, "a");
    m.showFor(1, "b");
    m.showFor(0, "c");
    EXPECT_EQ(m.caption(), "a\nb\nc");
    EXPECT_FALSE(m.hideFor(0));  // only the first message of owner 0 goes
    EXPECT_EQ(m.caption(), "b\nc");
    EXPECT_FALSE(m.hideFor(7));  // no message of that owner: nothing changes
    EXPECT_EQ(m.count(), 2);
    // Owner 1's message goes, but owner 0's "c" remains, so the list is not yet empty.
    EXPECT_FALSE(m.hideFor(1));
    // The last message is removed, so hideFor reports the now empty list.
    EXPECT_TRUE(m.hideFor(0));
    EXPECT_EQ(m.caption(), "");
    EXPECT_TRUE(m.hideFor(0));  // still empty: the window stays closed
}

TEST(DebugLogFolder, NamesTheFolderInUtf8WithoutPathCharacters) {
    const fs::path base = "/program";
    // "ソ" is 0x83 0x5C in CP932: its trail byte is a backslash.
    EXPECT_EQ(debugLogFolder(base, "RD1"), base / "Debug_RD1");
    EXPECT_EQ(debugLogFolder(base, J("ソニー/2")), base / "Debug_ソニー_2");
    // Backslash and colon are replaced with '_' like the slash above.
    EXPECT_EQ(debugLogFolder(base, "a\\b:c"), base / "Debug_a_b_c");
}

TEST_F(RecorderRunnersTest, EncoderBaseSumsTheEncodersOfTheRecordersBefore) {
    for (const char* model : {"RD-XS57", "RD-XS40", "RD-XS40"}) {
        Recorder& recorder = config_->recorders.add();
        recorder.modelIndex = modelIndex(model);
    }
    int changed = 0;
    schedules_ = std::make_unique<RecorderRunners>(*config_, platform_);
    schedules_->onChanged = [&changed](RecorderRunners&) { ++changed; };
    // onChanged is set before rebuild so the three change notifications are counted.
    EXPECT_TRUE(schedules_->rebuild());
    ASSERT_EQ(schedules_->count(), 3);
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(s(0).encoderBase, 0);
    // Each base is the sum of encoderMax over the runners before it: 0, then 0 + 2 = 2, then 2 + 1
    // = 3.
    EXPECT_EQ(s(1).encoderBase, 2);
    EXPECT_EQ(s(2).encoderBase, 3);
    EXPECT_EQ(s(1).recorderIndex, 1);
    EXPECT_EQ(s(0).client().model.encoderMax, 2);
    // The timer stays off until a refresh is asked for.
    EXPECT_FALSE(schedules_->timerEnabled());
}

TEST_F(RecorderRunnersTest, RefreshAllReadsEachListOnceAtTheFirstTick) {
    RecorderSim& frame = addRecorder("RD-XS57", "RD1", {seed("朝", 7)});
    RecorderSim& script = addRecorder("RD-XD91", "RD2", {seed("昼", 12), seed("夜", 21)});
    build();
    schedules_->refreshAll();
    EXPECT_TRUE(schedules_->timerEnabled());
    // refreshAll itself sends nothing to either recorder.
    EXPECT_EQ(frame.requestCount() + script.requestCount(), 0u);

    EXPECT_EQ(tp_.timers.tickAll(), 1);
    EXPECT_EQ(s(0).listState, kListReading);
    EXPECT_EQ(s(1).listState, kListReading);
    EXPECT_EQ(s(0).jobKind, kJobIdle);  // a list read is not a user job
    ASSERT_TRUE(pump([this] { return idle(0) && idle(1); }));
    const size_t requests = frame.requestCount() + script.requestCount();
    // Eight more ticks must add no request, showing that a list once read is not read again.
    for (int tick = 0; tick < 8; ++tick) {
        EXPECT_EQ(tp_.timers.tickAll(), 1);
        tp_.loop.pump();
    }

    EXPECT_EQ(countRequests(frame, "b_prgrm.htm"), 1u);
    EXPECT_EQ(countRequests(script, "b_rsv.htm"), 1u);
    EXPECT_EQ(frame.requestCount() + script.requestCount(), requests);
    // The two reads run in parallel and may finish in either order, so the indices are sorted
    // before comparing.
    std::sort(listChanged_.begin(), listChanged_.end());
    EXPECT_EQ(listChanged_, (std::vector<int>{0, 1}));
    for (int i : {0, 1}) {
        EXPECT_EQ(s(i).listState, kListRead);
        EXPECT_TRUE(s(i).readOk);
        // Recorder i was seeded with i + 1 reservations.
        EXPECT_EQ(s(i).items.count(), i + 1);
    }
    EXPECT_EQ(s(1).items[1].title, J("夜"));
    EXPECT_TRUE(tp_.messages.shown.empty());
}

TEST_F(RecorderRunnersTest, FailedListReadIsRetriedAfterFiveTicksSilently) {
    RecorderSim& sim = addRecorder("RD-XS40", "RD1", {seed("朝", 7)});
    build();
    // With the simulator down the automatic read fails, the list becomes due again and a five-tick
    // countdown starts.
    sim.down();
    schedules_->refreshAll();
    tp_.timers.tickAll();
    ASSERT_TRUE(pump([this] { return idle(0); }));
    EXPECT_EQ(s(0).listState, kListDue);
    EXPECT_EQ(s(0).countdown, 5);
    EXPECT_FALSE(s(0).readOk);

    sim.up();
    sim.clearRequestLog();
    for (int tick = 0; tick < 5; ++tick) {
        tp_.timers.tickAll();
        tp_.loop.pump();
    }
    // While the countdown runs down, nothing is sent to the recorder.
    EXPECT_EQ(sim.requestCount(), 0u);
    EXPECT_EQ(s(0).countdown, 0);
    // The tick after the countdown reaches zero starts the read again.
    tp_.timers.tickAll();
    EXPECT_EQ(s(0).listState, kListReading);
    ASSERT_TRUE(pump([this] { return idle(0); }));
    EXPECT_EQ(s(0).listState, kListRead);
    EXPECT_TRUE(s(0).readOk);
    EXPECT_EQ(s(0).items.count(), 1);
    EXPECT_TRUE(tp_.messages.shown.empty());
    // A failed automatic read neither warns nor touches the progress window.
    EXPECT_TRUE(progress_.captions.empty());
    EXPECT_EQ(progress_.closes, 0);  // the failed read's end message showed nothing
}

TEST_F(RecorderRunnersTest, DeleteIsRefusedWhileADetailReadRuns) {
    RecorderSim& sim = addRecorder("RD-XS40", "RD1", {seed("朝", 7), seed("夜", 21)});
    build();
    readLists();
    std::vector<std::pair<int, int>> details;
    schedules_->onDetailChanged = [&details](RecorderRunners&, int recorderIndex, int item) {
        details.emplace_back(recorderIndex, item);
    };

    // The detail read becomes the runner's user job; until it ends, a delete or another detail
    // read is refused and detailItemIndex stays 1.
    ASSERT_TRUE(schedules_->readDetail(0, 1));
    EXPECT_EQ(s(0).jobKind, kJobDetail);
    EXPECT_FALSE(s(0).startDelete(0));
    EXPECT_FALSE(schedules_->readDetail(0, 0));
    EXPECT_EQ(s(0).jobKind, kJobDetail);
    EXPECT_EQ(schedules_->detailItemIndex, 1);
    ASSERT_TRUE(pump([&] { return !details.empty() && idle(0); }));

    EXPECT_EQ(details, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_TRUE(s(0).items[1].hasDetail);
    EXPECT_FALSE(s(0).items[0].hasDetail);
    EXPECT_EQ(sim.reservations().size(), 2u);
    // The refused delete never reached the recorder.
    EXPECT_EQ(countRequests(sim, "delete.htm"), 0u);
}

TEST_F(RecorderRunnersTest, FailedUserJobShowsTheWarningOfItsKind) {
    RecorderSim& sim = addRecorder("RD-XS40", "RD1", {seed("朝", 7)});
    build();
    readLists();
    // Reading the list first means item 0 exists; the simulator then goes down so that every job
    // fails.
    sim.down();
    Reservation reservation;
    reservation.title = J("新番組");
    const struct {
        std::function<bool(RecorderRunner&)> start;
        const char* text;
    } cases[] = {
        {[&](RecorderRunner& s) { return s.startReadDetail(0); },
         "予約データの詳細取得に失敗しました。"},
        {[&](RecorderRunner& s) { return s.startEntry(reservation); },
         "予約の登録に失敗しました。\n新番組"},
        {[&](RecorderRunner& s) { return s.startDelete(0); }, "予約の削除に失敗しました。\n朝"},
        {[&](RecorderRunner& s) { return s.startChange(0, reservation); },
         "予約の変更に失敗しました。"},
    };
    // The views hear of each warning too, with the recorder it concerns.
    std::vector<std::pair<int, SjisString>> warned;
    schedules_->onWarning = [&](RecorderRunners&, int recorderIndex, const SjisString& text) {
        warned.emplace_back(recorderIndex, text);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tp_.messages.shown.clear();
        warned.clear();
        // Each job is accepted and fails later; exactly one warning of its kind is expected, and
        // the entry and delete warnings name the reservation.
        ASSERT_TRUE(c.start(s(0)));
        ASSERT_TRUE(pump([this] { return idle(0); }));
        ASSERT_EQ(tp_.messages.shown.size(), 1u);
        EXPECT_EQ(tp_.messages.shown[0].kind, MsgKind::Warning);
        EXPECT_EQ(tp_.messages.shown[0].text, J(c.text));
        EXPECT_EQ(warned, (std::vector<std::pair<int, SjisString>>{{0, J(c.text)}}));
        // After a failed job the list is due again with the same five-tick countdown as a failed
        // read.
        EXPECT_EQ(s(0).listState, kListDue);
        EXPECT_EQ(s(0).countdown, 5);
        EXPECT_FALSE(s(0).readOk);
        EXPECT_TRUE(progress_.messages.empty());
    }
}

// The recorder answers a refused entry like a kept one, and a delete may hit another
// reservation than the one asked for: the list read back tells, and the warning names
// the reservation. Both families.
TEST_F(RecorderRunnersTest, EntryOrDeleteWithoutEffectWarnsWithTheTitle) {
    for (const char* model : {"RD-XS40", "RD-XD91"}) {
        SCOPED_TRACE(model);
        // Each round starts from an empty configuration and new simulators; schedules_ is reset at
        // the end of the previous round so that no client still refers to a cleared simulator.
        config_->recorders.clear();
        sims_.clear();
        tp_.messages.shown.clear();
        // Capacity 2 with two seeded reservations makes the recorder full, so the entry below is
        // answered but not kept.
        RecorderSim& sim = addRecorder(model, "RD1", {seed("朝", 7), seed("夜", 21)}, 2);
        build();
        readLists();
        ASSERT_EQ(s(0).items.count(), 2);

        Reservation reservation;
        reservation.execution = true;
        reservation.title = J("新番組");
        reservation.channelValue = "4";
        reservation.dateTimeStart.setFields(2026, 12, 12, 22, 0);
        reservation.dateTimeStop.setFields(2026, 12, 12, 22, 45);
        ASSERT_TRUE(s(0).startEntry(reservation));
        ASSERT_TRUE(pump([this] { return idle(0); }));
        EXPECT_EQ(sim.reservations().size(), 2u);  // full: not kept
        ASSERT_EQ(tp_.messages.shown.size(), 1u);
        EXPECT_EQ(tp_.messages.shown[0].kind, MsgKind::Warning);
        EXPECT_EQ(tp_.messages.shown[0].text, J("予約の登録に失敗しました。\n新番組"));

        // A delete that took effect says nothing.
        tp_.messages.shown.clear();
        ASSERT_TRUE(s(0).startDelete(0));
        ASSERT_TRUE(pump([this] { return idle(0); }));
        EXPECT_EQ(sim.reservations().size(), 1u);
        EXPECT_TRUE(tp_.messages.shown.empty());

        // On the recorder itself "夜" is deleted and entered again behind another one.
        // The frame pages show the same reservation at position 1, and the delete follows
        // it there; on the script pages it has a new number, so it is another reservation
        // and the one asked for is gone: nothing is deleted.
        RecorderState state = sim.state();
        state.reservations.clear();
        addSeededReservation(sim.family(), state, seed("昼", 12));
        addSeededReservation(sim.family(), state, seed("夜", 21));
        sim.setState(state);
        // The runner's list is the one read back after the delete and has not yet seen the
        // simulator's new state.
        ASSERT_EQ(s(0).items.count(), 1);
        ASSERT_TRUE(s(0).startDelete(0));
        ASSERT_TRUE(pump([this] { return idle(0); }));
        if (sim.family() == RecorderFamily::Frame) {
            ASSERT_EQ(sim.reservations().size(), 1u);
            EXPECT_EQ(sim.reservations()[0].field("title_name"), J("昼"));
            EXPECT_TRUE(tp_.messages.shown.empty());
        } else {
            EXPECT_EQ(sim.reservations().size(), 2u);
            // Only the delete made earlier in this round is logged; the script job stopped before
            // posting anything.
            EXPECT_EQ(countRequests(sim, "delete.htm"), 1u);  // the earlier delete only
            ASSERT_EQ(tp_.messages.shown.size(), 1u);
            EXPECT_EQ(tp_.messages.shown[0].text, J("予約の削除に失敗しました。\n夜"));
        }
        // The runners are released before the next round clears the simulators and recorders they
        // refer to.
        schedules_.reset();
    }
}

// A user job asked for while the automatic list read runs waits for the read, which
// completes untouched, and then runs.
TEST_F(RecorderRunnersTest, UserJobWaitsForTheRunningListRead) {
    RecorderSim& sim = addRecorder("RD-XS40", "RD1", {seed("朝", 7)});
    build();
    schedules_->refreshAll();
    tp_.timers.tickAll();
    // The tick has started the automatic list read, so the entry asked for next must wait behind
    // it.
    ASSERT_TRUE(s(0).listReadRunning());

    Reservation reservation;
    reservation.execution = true;
    reservation.title = J("新番組");
    reservation.channelValue = "4";
    reservation.dateTimeStart.setFields(2026, 12, 12, 22, 0);
    reservation.dateTimeStop.setFields(2026, 12, 12, 22, 45);
    EXPECT_TRUE(s(0).startEntry(reservation));
    EXPECT_EQ(s(0).jobKind, kJobEntry);
    // Even while waiting, the entry occupies the runner's single user-job slot.
    EXPECT_FALSE(s(0).startDelete(0));  // one user job at a time still
    ASSERT_TRUE(pump([this] { return idle(0); }));

    const std::vector<std::string> log = sim.requestLog();
    // The first four requests are the read's list page, program page and detail pair; the fifth is
    // the entry job's own fresh list read.
    ASSERT_GE(log.size(), 5u);
    // The read's four requests, whole, before the entry job's first.
    EXPECT_NE(log[0].find("b_prgrm.htm"), std::string::npos);
    EXPECT_NE(log[1].find("program.htm"), std::string::npos);
    EXPECT_NE(log[2].find("b_proginfo.htm"), std::string::npos);
    EXPECT_NE(log[3].find("/proginfo.htm"), std::string::npos);
    EXPECT_NE(log[4].find("b_prgrm.htm"), std::string::npos);
    // Two list changes for recorder 0: the automatic read, then the read-back after the entry.
    EXPECT_EQ(listChanged_, (std::vector<int>{0, 0}));  // the read, then the entry's read-back
    ASSERT_EQ(sim.reservations().size(), 2u);
    EXPECT_EQ(sim.reservations()[1].field("title_name"), J("新番組"));
    EXPECT_EQ(s(0).items.count(), 2);
    EXPECT_EQ(s(0).listState, kListRead);
    EXPECT_TRUE(tp_.messages.shown.empty());
}

// The read that a waiting job follows may move or remove the reservation it was asked for.
TEST_F(RecorderRunnersTest, WaitingJobFollowsItsReservationThroughTheRead) {
    RecorderSim& sim = addRecorder("RD-XS40", "RD1", {seed("朝", 7), seed("夜", 21)});
    build();
    readLists();
    ASSERT_EQ(s(0).items.count(), 2);

    // Someone removes the first reservation on the recorder itself.
    RecorderState state = sim.state();
    // The runner's list still has two items; the recorder now holds only "夜", at position 0.
    state.reservations.erase(state.reservations.begin());
    sim.setState(state);
    schedules_->refreshAll();
    tp_.timers.tickAll();
    // Index 1 refers to the runner's stale list; the delete must find "夜" at its current position
    // and remove it.
    ASSERT_TRUE(s(0).startDelete(1));  // "夜" where the runner's list had it
    ASSERT_TRUE(pump([this] { return idle(0); }));
    EXPECT_TRUE(sim.reservations().empty());
    EXPECT_TRUE(tp_.messages.shown.empty());

    // A reservation gone by the time the read ends is not acted on.
    sim.addReservation(seedReservation(RecorderFamily::Frame, sim.state(), seed("昼", 12)));
    readLists();
    ASSERT_EQ(s(0).items.count(), 1);
    sim.setState(defaultRecorderState());
    schedules_->refreshAll();
    tp_.timers.tickAll();
    Reservation changed;
    changed.assign(s(0).items[0]);
    changed.title = J("変更");
    ASSERT_TRUE(s(0).startChange(0, changed));
    ASSERT_TRUE(pump([this] { return idle(0); }));
    ASSERT_EQ(tp_.messages.shown.size(), 1u);
    EXPECT_EQ(tp_.messages.shown[0].text, J("予約の変更に失敗しました。\n昼"));
    EXPECT_TRUE(sim.reservations().empty());
    // The change stopped after finding its reservation gone, without posting an entry page.
    EXPECT_EQ(countRequests(sim, "entry.htm"), 0u);
}

// Between the list read and a user job the recorder drops or gains reservations (a
// recorded one-time reservation goes, the front panel adds one). Every job reads the list
// first and acts on its reservation where the recorder holds it now; when it is gone or
// no longer told apart, the job stops before it selects anything and names it.
TEST_F(RecorderRunnersTest, JobsActOnTheirReservationWhereTheRecorderHoldsItNow) {
    using Mutation = std::function<void(RecorderFamily, RecorderState&)>;
    const RecorderSeed morning = seed("朝", 7), noon = seed("昼", 12), night = seed("夜", 21);
    const Mutation dropFirst = [](RecorderFamily, RecorderState& st) {
        st.reservations.erase(st.reservations.begin());
    };
    const Mutation addBehind = [](RecorderFamily family, RecorderState& st) {
        addSeededReservation(family, st, seed("晩", 19, "4"));
    };
    const Mutation addInFront = [](RecorderFamily family, RecorderState& st) {
        addSeededReservation(family, st, seed("晩", 19, "4"));
        // Rotating moves the newly added reservation from the back to the front.
        std::rotate(st.reservations.begin(), st.reservations.end() - 1, st.reservations.end());
    };
    const Mutation dropNoon = [](RecorderFamily, RecorderState& st) {
        st.reservations.erase(st.reservations.begin() + 1);
    };
    // Adds a second reservation with the same seed as "昼", so on frame pages the two cannot be
    // told apart.
    const Mutation noonTwice = [noon](RecorderFamily family, RecorderState& st) {
        addSeededReservation(family, st, noon);
    };
    enum Job { Entry, Change, Delete, Detail };
    struct Case {
        const char* name;
        Mutation mutate;
        Job job;
        // Indexes the runner's list as read before the mutation, which may no longer match the
        // recorder.
        int index;  // in the list the runner read before the change
        // Titles the recorder holds afterwards ("+" marks the changed one), and the warning.
        std::vector<const char*> after;
        const char* warning;
        // On script pages the duplicated "昼" has its own number, so the job still acts on the
        // original and gives no warning.
        int detailAt;  // where the detail lands in the fresh list; -1 none
        // The script pages number reservations: a second "昼" entered on the recorder is
        // another reservation there, and the first is still found by its number.
        std::vector<const char*> scriptAfter = {};
    };
    const Case cases[] = {
        {"entry after one was added",
         addBehind,
         Entry,
         0,
         {"朝", "昼", "夜", "晩", "新番組"},
         nullptr,
         -1},
        {"entry after the first was dropped",
         dropFirst,
         Entry,
         0,
         {"昼", "夜", "新番組"},
         nullptr,
         -1},
        {"delete after the first was dropped", dropFirst, Delete, 1, {"夜"}, nullptr, -1},
        {"delete after one was added in front",
         addInFront,
         Delete,
         1,
         {"晩", "朝", "夜"},
         nullptr,
         -1},
        {"change after the list shrank", dropFirst, Change, 2, {"昼", "夜+"}, nullptr, -1},
        {"change after one was added in front",
         addInFront,
         Change,
         1,
         {"晩", "朝", "昼+", "夜"},
         nullptr,
         -1},
        {"detail after the first was dropped", dropFirst, Detail, 2, {"昼", "夜"}, nullptr, 1},
        {"delete of a dropped one",
         dropNoon,
         Delete,
         1,
         {"朝", "夜"},
         "予約の削除に失敗しました。\n昼",
         -1},
        {"change of a dropped one",
         dropNoon,
         Change,
         1,
         {"朝", "夜"},
         "予約の変更に失敗しました。\n昼",
         -1},
        {"detail of a dropped one",
         dropNoon,
         Detail,
         1,
         {"朝", "夜"},
         "予約データの詳細取得に失敗しました。\n昼",
         -1},
        {"delete of one listed twice",
         noonTwice,
         Delete,
         1,
         {"朝", "昼", "夜", "昼"},
         "予約の削除に失敗しました。\n昼",
         -1,
         {"朝", "夜", "昼"}},
        {"change of one listed twice",
         noonTwice,
         Change,
         1,
         {"朝", "昼", "夜", "昼"},
         "予約の変更に失敗しました。\n昼",
         -1,
         {"朝", "昼+", "夜", "昼"}},
    };
    auto withDetail = [](RecorderSeed s) {
        // Each reservation gets a detail text made from its title plus a fixed suffix, which the
        // detail check at the end compares against.
        s.detail = s.title + J("の説明");
        return s;
    };
    for (const char* model : {"RD-XS40", "RD-XD91"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(model) + ": " + c.name);
            config_->recorders.clear();
            schedules_.reset();
            sims_.clear();
            tp_.messages.shown.clear();
            RecorderSim& sim = addRecorder(
                model, "RD1", {withDetail(morning), withDetail(noon), withDetail(night)});
            const bool script = sim.family() == RecorderFamily::Script;
            build();
            std::vector<int> details;
            schedules_->onDetailChanged = [&details](RecorderRunners&, int, int item) {
                details.push_back(item);
            };
            readLists();
            // As the recorder tab does before a change: the detail gives the channel value.
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(schedules_->readDetail(0, i));
                ASSERT_TRUE(pump([&] { return idle(0) && details.size() == size_t(i) + 1; }));
            }
            details.clear();
            ASSERT_EQ(s(0).items.count(), 3);

            RecorderState state = sim.state();
            c.mutate(sim.family(), state);
            sim.setState(state);
            // The recorder's reservations after the mutation are kept so a stopped job can be
            // shown to have changed nothing.
            const std::vector<RecorderReservation> before = sim.reservations();
            sim.clearRequestLog();

            Reservation reservation;
            if (c.job == Change) {
                reservation.assign(s(0).items[c.index]);
                // The changed reservation keeps every field but gains a "+" on its title, which is
                // how `after` marks it.
                reservation.title += "+";
            } else {
                reservation.execution = true;
                reservation.title = J("新番組");
                reservation.channelValue = "4";
                reservation.dateTimeStart.setFields(2026, 12, 12, 22, 0);
                reservation.dateTimeStop.setFields(2026, 12, 12, 22, 45);
            }
            switch (c.job) {
                case Entry:
                    ASSERT_TRUE(s(0).startEntry(reservation));
                    break;
                case Change:
                    ASSERT_TRUE(s(0).startChange(c.index, reservation));
                    break;
                case Delete:
                    ASSERT_TRUE(s(0).startDelete(c.index));
                    break;
                case Detail:
                    ASSERT_TRUE(schedules_->readDetail(0, c.index));
                    break;
            }
            ASSERT_TRUE(pump([this] { return idle(0); }));

            const std::vector<const char*>& after =
                script && !c.scriptAfter.empty() ? c.scriptAfter : c.after;
            const char* warning = script && !c.scriptAfter.empty() ? nullptr : c.warning;
            std::vector<std::string> titles;
            for (const RecorderReservation& r : sim.reservations())
                titles.push_back(u(r.field("title_name")));
            EXPECT_EQ(titles, std::vector<std::string>(after.begin(), after.end()));
            if (warning) {
                ASSERT_EQ(tp_.messages.shown.size(), 1u);
                EXPECT_EQ(tp_.messages.shown[0].kind, MsgKind::Warning);
                EXPECT_EQ(tp_.messages.shown[0].text, J(warning));
                // Stopped behind the list read: nothing selected, posted or deleted.
                EXPECT_EQ(sim.reservations(), before);
                // Two requests in all, one of them a "program.htm" page: the job read the list and
                // stopped before selecting anything.
                EXPECT_EQ(sim.requestCount(), 2u);
                EXPECT_EQ(countRequests(sim, "program.htm"), 1u);
                EXPECT_TRUE(details.empty());
                EXPECT_EQ(s(0).listState, kListDue);  // the list on show is read again
                EXPECT_TRUE(progress_.messages.empty());
            } else {
                EXPECT_TRUE(tp_.messages.shown.empty());
            }
            if (c.job == Change && !warning) {
                // Changed in place: it keeps the recorder's number.
                for (size_t i = 0; i < before.size(); ++i) {
                    // Finds the one before entry whose title plus "+" is the new title at the same
                    // position and checks that its recorder number is unchanged.
                    if (u(before[i].field("title_name")) + "+" != titles[i]) continue;
                    EXPECT_EQ(sim.reservations()[i].recorderNumber, before[i].recorderNumber);
                }
            }
            if (c.detailAt >= 0) {
                // Exactly one detail event, at the item's position in the fresh list rather than
                // in the old one.
                ASSERT_EQ(details, std::vector<int>{c.detailAt});
                const Reservation& read = s(0).items[c.detailAt];
                EXPECT_EQ(u(read.title), after[static_cast<size_t>(c.detailAt)]);
                EXPECT_TRUE(read.hasDetail);
                EXPECT_EQ(read.comment, read.title + J("の説明"));
                EXPECT_EQ(schedules_->detailItemIndex, c.detailAt);
            }
        }
    }
    schedules_.reset();
}

TEST_F(RecorderRunnersTest, ProgressShowsBothRecordersAndClosesAfterTheLast) {
    RecorderSim& first = addRecorder("RD-XS40", "RD1");
    RecorderSim& second = addRecorder("RD-XD91", "RD2");
    build();
    readLists();
    Reservation reservation;
    reservation.title = J("番組");
    reservation.channelValue = "1";
    reservation.dateTimeStart.setFields(2026, 12, 12, 20, 0);
    reservation.dateTimeStop.setFields(2026, 12, 12, 21, 0);

    ASSERT_TRUE(s(0).startEntry(reservation));
    ASSERT_TRUE(s(1).startEntry(reservation));
    // Both jobs' messages show together, joined in the order they arrived.
    EXPECT_EQ(progress_.messages.caption(), J("予約を登録中です") + "\n" + J("予約を登録中です"));
    ASSERT_TRUE(pump([this] { return idle(0) && idle(1); }));

    // The first hide leaves one message and the second leaves none, so the window closes only
    // once, after the last job.
    EXPECT_EQ(progress_.leftAfterHide, (std::vector<int>{1, 0}));
    EXPECT_EQ(progress_.closes, 1);
    EXPECT_EQ(first.reservations().size(), 1u);
    EXPECT_EQ(second.reservations().size(), 1u);
}

TEST_F(RecorderRunnersTest, DebugLogWritesEachStepsRequestAndPage) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        TempDir folder;
        Platform logPlatform = tp_.make(folder.path());
        config_->recorders.clear();
        sims_.clear();
        // The two rounds use different recorder names, so a log written in the off round would
        // land in its own folder rather than in the on round's.
        addRecorder("RD-XS40", on ? "RD1" : "RD2", {seed("朝", 7)});
        config_->debugRecorderPages = on ? 1 : 0;
        schedules_ = std::make_unique<RecorderRunners>(*config_, logPlatform);
        schedules_->rebuild();
        readLists();

        const fs::path logs = folder.path() / "Debug_RD1";
        if (!on) {
            // With page logging off, nothing at all is written into the platform's folder.
            EXPECT_TRUE(fs::is_empty(folder.path()));
            continue;
        }
        const std::string request = readFileBytes(logs / "フレームチェック.txt");
        EXPECT_NE(request.find("b_prgrm.htm"), std::string::npos);
        const std::string page = readFileBytes(logs / "録画予約リスト取得.html");
        EXPECT_NE(page.find(J("朝")), std::string::npos);
        EXPECT_NE(page.find("</html>\r\n"), std::string::npos);
        for (const std::string* text : {&request, &page}) {
            ASSERT_GE(text->size(), 2u);
            EXPECT_EQ(text->substr(text->size() - 2), "\r\n");
            // Every line ends in CR LF.
            EXPECT_EQ(std::count(text->begin(), text->end(), '\n'),
                      std::count(text->begin(), text->end(), '\r'));
            EXPECT_EQ(text->find("\r\r"), std::string::npos);
            EXPECT_EQ(text->find("\n\n"), std::string::npos);
        }
    }
    schedules_.reset();  // its clients write into the last round's folder
}

TEST_F(RecorderRunnersTest, ListReadMarksTheGuidesReservedProgrammes) {
    config_->channels.add().name = J("NHK総合");
    addRecorder("RD-XS40", "RD1", {seed("朝", 7)});
    ChannelLine& line = config_->recorders.item(0).channels.add();
    line.name = J("NHK総合");
    line.line = 1;
    ProgrammeList guide;
    auto programme = [&guide](int hour) {
        auto p = std::make_unique<Programme>();
        p->channel = 0;
        p->dateTimeStart.setFields(2026, 12, 12, hour, 0);
        p->dateTimeStop.setFields(2026, 12, 12, hour, 30);
        guide.add(std::move(p));
    };
    programme(7);
    programme(8);
    build();
    schedules_->connectGuide(&guide);
    // connectGuide installs the marking callback on the guide; nothing is marked until a list has
    // been read.
    ASSERT_TRUE(guide.markReservedProgramme);
    EXPECT_FALSE(guide.item(0).reserved);

    readLists();
    // Only the 7:00 programme matches the reservation's channel and time; the 8:00 one stays
    // unmarked.
    EXPECT_TRUE(guide.item(0).reserved);
    EXPECT_EQ(guide.item(0).reservedRecorder, 0);
    EXPECT_FALSE(guide.item(1).reserved);
    Programme later;
    later.channel = 0;
    later.dateTimeStart.setFields(2026, 12, 12, 7, 0);
    later.dateTimeStop.setFields(2026, 12, 12, 7, 30);
    // The callback also marks programmes arriving after the read from the reservations already
    // held.
    guide.markReservedProgramme(later);  // what the cache does with programmes it takes in
    EXPECT_TRUE(later.reserved);

    schedules_.reset();
    // Releasing the runners removes the callback from the guide.
    EXPECT_FALSE(guide.markReservedProgramme);
}

TEST_F(RecorderRunnersTest, ListReadOfAScriptRecorderMarksItsReservedProgrammes) {
    // A BS digital "BS2" reservation; the emulator's channel arrays hold a "BS2" in the BS
    // analogue array too, before it.
    RecorderSeed bs2 = seed("衛星", 7);
    bs2.medium = 2;        // BS digital
    bs2.listPosition = 1;  // its "BS2"
    addRecorder("RD-XD91", "RD2", {bs2});
    const RecorderState state = defaultRecorderState();
    // Script line numbers run through the media entries and the first three channel lists, so the
    // first BS digital channel sits at that sum and BS2 one after it.
    const int bsDigital =
        static_cast<int>(state.media.size() + state.channelLists[0].size() +
                         state.channelLists[1].size() + state.channelLists[2].size());
    for (auto [name, index] : {std::pair{"BS1", bsDigital}, {"BS2", bsDigital + 1}}) {
        config_->channels.add().name = name;
        ChannelLine& line = config_->recorders.item(0).channels.add();
        line.name = name;
        line.setScriptLine(index);
    }
    ProgrammeList guide;
    auto programme = [&guide](int channel, int hour) {
        auto p = std::make_unique<Programme>();
        p->channel = channel;
        p->dateTimeStart.setFields(2026, 12, 12, hour, 0);
        p->dateTimeStop.setFields(2026, 12, 12, hour, 30);
        guide.add(std::move(p));
    };
    programme(1, 7);  // BS2 at the reservation's time
    programme(0, 7);  // BS1 at the same time
    programme(1, 8);
    build();
    schedules_->connectGuide(&guide);

    readLists();
    const ReservationList& list = s(0).items;
    EXPECT_EQ(list.count(), 1);
    if (list.count() == 1) {
        EXPECT_EQ(list.items(0).channelText, "BS2");
    }
    // The list's channel texts must hold "BS2" at the BS digital position, not only the earlier
    // analogue "BS2".
    EXPECT_EQ(valueAt(list.channelTexts, bsDigital + 1), "BS2");
    EXPECT_TRUE(guide.item(0).reserved);
    EXPECT_EQ(guide.item(0).reservedRecorder, 0);
    // BS1 at the same hour must stay unmarked, showing the match went to the digital BS2 line
    // only.
    EXPECT_FALSE(guide.item(1).reserved);
    EXPECT_FALSE(guide.item(2).reserved);
    schedules_.reset();  // before the guide it marks
}

}  // namespace
