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

#include "fakes.h"
#include "records/genres.h"
#include "records/programme.h"
#include "recorder/progress_messages.h"
#include "recorder/debug_log.h"
#include "sim/recorder_sim.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"
#include "records/recorder_models.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The progress window as a list of what it was told.
class RecordingProgress final : public IProgressView {
public:
    void ShowFor(int owner, const SjisString& text) override {
        messages.ShowFor(owner, text);
        captions.push_back(messages.Caption());
    }
    void HideFor(int owner) override {
        if (messages.HideFor(owner)) ++closes;
        leftAfterHide.push_back(messages.Count());
    }
    void SetText(const SjisString& text) override { captions.push_back(text); }

    TProcMessages messages;
    std::vector<SjisString> captions;
    std::vector<int> leftAfterHide;
    int closes = 0;
};

// 2026/12/12, the fake clock's day, is a Saturday.
RecorderSeed Seed(const char* title, int hour, const char* channel = "1") {
    return RecorderSeed{.Title = J(title),
                        .Channel = channel,
                        .Medium = 0,
                        .ListPosition = 0,
                        .Date = J("2026/12/12(土)"),
                        .StartHour = hour,
                        .StartMinute = 0,
                        .EndHour = hour,
                        .EndMinute = 30};
}

size_t CountRequests(const RecorderSim& sim, const std::string& page) {
    size_t n = 0;
    for (const std::string& r : sim.RequestLog()) n += r.find(page) != std::string::npos;
    return n;
}

class RdSchedulesTest : public ::testing::Test {
protected:
    RdSchedulesTest() {
        models.Load(TDataDef(ShippedDataDir()));
        save = std::make_unique<TDataSave>(dir.path());
        config = std::make_unique<TConfigData>(*save, models, genru);
    }

    int Model(const char* name) const {
        const int index = models.IndexOfName(name);
        EXPECT_GE(index, 0) << name;
        return index;
    }

    // A recorder entry and its emulator, holding the seeded reservations.
    RecorderSim& AddRecorder(const char* model, const char* name,
                             const std::vector<RecorderSeed>& seeds = {}) {
        const int index = Model(model);
        RecorderSimConfig simConfig;
        simConfig.Model = models.Item(index);
        simConfig.Family =
            simConfig.Model.NetNaviVer == 3 ? RecorderFamily::Script : RecorderFamily::Frame;
        RecorderState state = DefaultRecorderState();
        for (const RecorderSeed& seed : seeds) AddSeededReservation(simConfig.Family, state, seed);
        simConfig.Initial = std::make_unique<RecorderState>(std::move(state));
        sims.push_back(std::make_unique<RecorderSim>(std::move(simConfig)));
        RecorderSim& sim = *sims.back();
        TDataRdItem& rd = config->RdItems.Add();
        rd.Name = J(name);
        rd.MatineCode = index;
        rd.Host = sim.Host();
        rd.Port = sim.Port();
        return sim;
    }

    void Build() {
        schedules = std::make_unique<TRdSchedules>(*config, platform);
        schedules->Rebuild();
        schedules->SetProgressView(&progress);
        schedules->OnListChanged = [this](TRdSchedules&, int rd) { listChanged.push_back(rd); };
    }

    TRdSchedule& S(int i) { return schedules->Items(i); }

    bool Pump(const std::function<bool()>& done) { return tp.loop.RunUntil(done, 20s); }

    bool Idle(int i) {
        return S(i).JobKind == kRdJobIdle && !S(i).ListReadRunning() && !S(i).Client().Running();
    }

    // Every recorder reads its list once.
    void ReadLists() {
        schedules->RefreshAll();
        tp.timers.TickAll();
        ASSERT_TRUE(Pump([this] {
            for (int i = 0; i < schedules->Count(); ++i)
                if (S(i).ListState != kRdListRead || !Idle(i)) return false;
            return true;
        }));
    }

    TempDir dir;
    TestPlatform tp;
    TPlatform platform = tp.Make(dir.path());
    TRdDefineItems models;
    TDataGenruItems genru;
    std::unique_ptr<TDataSave> save;
    std::unique_ptr<TConfigData> config;
    std::vector<std::unique_ptr<RecorderSim>> sims;
    RecordingProgress progress;
    std::vector<int> listChanged;
    std::unique_ptr<TRdSchedules> schedules;
};

TEST(TProcMessages, JoinsMessagesInArrivalOrderAndEmptiesByOwner) {
    TProcMessages m;
    m.ShowFor(0, "a");
    m.ShowFor(1, "b");
    m.ShowFor(0, "c");
    EXPECT_EQ(m.Caption(), "a\nb\nc");
    EXPECT_FALSE(m.HideFor(0));  // only the first message of owner 0 goes
    EXPECT_EQ(m.Caption(), "b\nc");
    EXPECT_FALSE(m.HideFor(7));  // no message of that owner: nothing changes
    EXPECT_EQ(m.Count(), 2);
    EXPECT_FALSE(m.HideFor(1));
    EXPECT_TRUE(m.HideFor(0));
    EXPECT_EQ(m.Caption(), "");
    EXPECT_TRUE(m.HideFor(0));  // still empty: the window stays closed
}

TEST(RdDebugLogFolder, NamesTheFolderInUtf8WithoutPathCharacters) {
    const fs::path base = "/program";
    // "ソ" is 0x83 0x5C in CP932: its trail byte is a backslash.
    EXPECT_EQ(RdDebugLogFolder(base, "RD1"), base / "Debug_RD1");
    EXPECT_EQ(RdDebugLogFolder(base, J("ソニー/2")), base / "Debug_ソニー_2");
    EXPECT_EQ(RdDebugLogFolder(base, "a\\b:c"), base / "Debug_a_b_c");
}

TEST_F(RdSchedulesTest, EncoderBaseSumsTheEncodersOfTheRecordersBefore) {
    for (const char* model : {"RD-XS57", "RD-XS40", "RD-XS40"}) {
        TDataRdItem& rd = config->RdItems.Add();
        rd.MatineCode = Model(model);
    }
    int changed = 0;
    schedules = std::make_unique<TRdSchedules>(*config, platform);
    schedules->OnChanged = [&changed](TRdSchedules&) { ++changed; };
    EXPECT_TRUE(schedules->Rebuild());
    ASSERT_EQ(schedules->Count(), 3);
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(S(0).EncoderBase, 0);
    EXPECT_EQ(S(1).EncoderBase, 2);
    EXPECT_EQ(S(2).EncoderBase, 3);
    EXPECT_EQ(S(1).RdIndex, 1);
    EXPECT_EQ(S(0).Client().Model.EncoderMax, 2);
    EXPECT_FALSE(schedules->TimerEnabled());
}

TEST_F(RdSchedulesTest, RefreshAllReadsEachListOnceAtTheFirstTick) {
    RecorderSim& frame = AddRecorder("RD-XS57", "RD1", {Seed("朝", 7)});
    RecorderSim& script = AddRecorder("RD-XD91", "RD2", {Seed("昼", 12), Seed("夜", 21)});
    Build();
    schedules->RefreshAll();
    EXPECT_TRUE(schedules->TimerEnabled());
    EXPECT_EQ(frame.RequestCount() + script.RequestCount(), 0u);

    EXPECT_EQ(tp.timers.TickAll(), 1);
    EXPECT_EQ(S(0).ListState, kRdListReading);
    EXPECT_EQ(S(1).ListState, kRdListReading);
    EXPECT_EQ(S(0).JobKind, kRdJobIdle);  // a list read is not a user job
    ASSERT_TRUE(Pump([this] { return Idle(0) && Idle(1); }));
    const size_t requests = frame.RequestCount() + script.RequestCount();
    for (int tick = 0; tick < 8; ++tick) {
        EXPECT_EQ(tp.timers.TickAll(), 1);
        tp.loop.Pump();
    }

    EXPECT_EQ(CountRequests(frame, "b_prgrm.htm"), 1u);
    EXPECT_EQ(CountRequests(script, "b_rsv.htm"), 1u);
    EXPECT_EQ(frame.RequestCount() + script.RequestCount(), requests);
    std::sort(listChanged.begin(), listChanged.end());
    EXPECT_EQ(listChanged, (std::vector<int>{0, 1}));
    for (int i : {0, 1}) {
        EXPECT_EQ(S(i).ListState, kRdListRead);
        EXPECT_TRUE(S(i).ReadOk);
        EXPECT_EQ(S(i).Items.Count(), i + 1);
    }
    EXPECT_EQ(S(1).Items[1].Title, J("夜"));
    EXPECT_TRUE(tp.messages.shown.empty());
}

TEST_F(RdSchedulesTest, FailedListReadIsRetriedAfterFiveTicksSilently) {
    RecorderSim& sim = AddRecorder("RD-XS40", "RD1", {Seed("朝", 7)});
    Build();
    sim.Down();
    schedules->RefreshAll();
    tp.timers.TickAll();
    ASSERT_TRUE(Pump([this] { return Idle(0); }));
    EXPECT_EQ(S(0).ListState, kRdListDue);
    EXPECT_EQ(S(0).Countdown, 5);
    EXPECT_FALSE(S(0).ReadOk);

    sim.Up();
    sim.ClearRequestLog();
    for (int tick = 0; tick < 5; ++tick) {
        tp.timers.TickAll();
        tp.loop.Pump();
    }
    EXPECT_EQ(sim.RequestCount(), 0u);
    EXPECT_EQ(S(0).Countdown, 0);
    tp.timers.TickAll();
    EXPECT_EQ(S(0).ListState, kRdListReading);
    ASSERT_TRUE(Pump([this] { return Idle(0); }));
    EXPECT_EQ(S(0).ListState, kRdListRead);
    EXPECT_TRUE(S(0).ReadOk);
    EXPECT_EQ(S(0).Items.Count(), 1);
    EXPECT_TRUE(tp.messages.shown.empty());
    EXPECT_TRUE(progress.captions.empty());
    EXPECT_EQ(progress.closes, 0);  // the failed read's end message showed nothing
}

TEST_F(RdSchedulesTest, DeleteIsRefusedWhileADetailReadRuns) {
    RecorderSim& sim = AddRecorder("RD-XS40", "RD1", {Seed("朝", 7), Seed("夜", 21)});
    Build();
    ReadLists();
    std::vector<std::pair<int, int>> details;
    schedules->OnDetailChanged = [&details](TRdSchedules&, int rd, int item) {
        details.emplace_back(rd, item);
    };

    ASSERT_TRUE(schedules->ReadDetail(0, 1));
    EXPECT_EQ(S(0).JobKind, kRdJobDetail);
    EXPECT_FALSE(S(0).StartDelete(0));
    EXPECT_FALSE(schedules->ReadDetail(0, 0));
    EXPECT_EQ(S(0).JobKind, kRdJobDetail);
    EXPECT_EQ(schedules->DetailItemIndex, 1);
    ASSERT_TRUE(Pump([&] { return !details.empty() && Idle(0); }));

    EXPECT_EQ(details, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_TRUE(S(0).Items[1].HasDetail);
    EXPECT_FALSE(S(0).Items[0].HasDetail);
    EXPECT_EQ(sim.Reservations().size(), 2u);
    EXPECT_EQ(CountRequests(sim, "delete.htm"), 0u);
}

TEST_F(RdSchedulesTest, FailedUserJobShowsTheWarningOfItsKind) {
    RecorderSim& sim = AddRecorder("RD-XS40", "RD1", {Seed("朝", 7)});
    Build();
    ReadLists();
    sim.Down();
    TRdSchedulelItem reservation;
    reservation.Title = J("新番組");
    const struct {
        std::function<bool(TRdSchedule&)> start;
        const char* text;
    } cases[] = {
        {[&](TRdSchedule& s) { return s.StartReadDetail(0); },
         "予約データの詳細取得に失敗しました。"},
        {[&](TRdSchedule& s) { return s.StartEntry(reservation); }, "予約の登録に失敗しました。"},
        {[&](TRdSchedule& s) { return s.StartDelete(0); }, "予約の削除に失敗しました。"},
        {[&](TRdSchedule& s) { return s.StartChange(0, reservation); },
         "予約の変更に失敗しました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tp.messages.shown.clear();
        ASSERT_TRUE(c.start(S(0)));
        ASSERT_TRUE(Pump([this] { return Idle(0); }));
        ASSERT_EQ(tp.messages.shown.size(), 1u);
        EXPECT_EQ(tp.messages.shown[0].kind, MsgKind::Warning);
        EXPECT_EQ(tp.messages.shown[0].text, J(c.text));
        EXPECT_EQ(S(0).ListState, kRdListDue);
        EXPECT_EQ(S(0).Countdown, 5);
        EXPECT_FALSE(S(0).ReadOk);
        EXPECT_TRUE(progress.messages.Empty());
    }
}

// A user job asked for while the automatic list read runs waits for the read, which
// completes untouched, and then runs.
TEST_F(RdSchedulesTest, UserJobWaitsForTheRunningListRead) {
    RecorderSim& sim = AddRecorder("RD-XS40", "RD1", {Seed("朝", 7)});
    Build();
    schedules->RefreshAll();
    tp.timers.TickAll();
    ASSERT_TRUE(S(0).ListReadRunning());

    TRdSchedulelItem reservation;
    reservation.Execution = true;
    reservation.Title = J("新番組");
    reservation.ChannelStr = "4";
    reservation.DateTimeStart.SetFields(2026, 12, 12, 22, 0);
    reservation.DateTimeStop.SetFields(2026, 12, 12, 22, 45);
    EXPECT_TRUE(S(0).StartEntry(reservation));
    EXPECT_EQ(S(0).JobKind, kRdJobEntry);
    EXPECT_FALSE(S(0).StartDelete(0));  // one user job at a time still
    ASSERT_TRUE(Pump([this] { return Idle(0); }));

    const std::vector<std::string> log = sim.RequestLog();
    ASSERT_GE(log.size(), 5u);
    // The read's four requests, whole, before the entry job's first.
    EXPECT_NE(log[0].find("b_prgrm.htm"), std::string::npos);
    EXPECT_NE(log[1].find("program.htm"), std::string::npos);
    EXPECT_NE(log[2].find("b_proginfo.htm"), std::string::npos);
    EXPECT_NE(log[3].find("/proginfo.htm"), std::string::npos);
    EXPECT_NE(log[4].find("b_prgrm.htm"), std::string::npos);
    EXPECT_EQ(listChanged, (std::vector<int>{0, 0}));  // the read, then the entry's read-back
    ASSERT_EQ(sim.Reservations().size(), 2u);
    EXPECT_EQ(sim.Reservations()[1].Field("title_name"), J("新番組"));
    EXPECT_EQ(S(0).Items.Count(), 2);
    EXPECT_EQ(S(0).ListState, kRdListRead);
    EXPECT_TRUE(tp.messages.shown.empty());
}

// The read that a waiting job follows may move or remove the reservation it was asked for.
TEST_F(RdSchedulesTest, WaitingJobFollowsItsReservationThroughTheRead) {
    RecorderSim& sim = AddRecorder("RD-XS40", "RD1", {Seed("朝", 7), Seed("夜", 21)});
    Build();
    ReadLists();
    ASSERT_EQ(S(0).Items.Count(), 2);

    // Someone removes the first reservation on the recorder itself.
    RecorderState state = sim.State();
    state.Reservations.erase(state.Reservations.begin());
    sim.SetState(state);
    schedules->RefreshAll();
    tp.timers.TickAll();
    ASSERT_TRUE(S(0).StartDelete(1));  // "夜" where the runner's list had it
    ASSERT_TRUE(Pump([this] { return Idle(0); }));
    EXPECT_TRUE(sim.Reservations().empty());
    EXPECT_TRUE(tp.messages.shown.empty());

    // A reservation gone by the time the read ends is not acted on.
    sim.AddReservation(SeedReservation(RecorderFamily::Frame, sim.State(), Seed("昼", 12)));
    ReadLists();
    ASSERT_EQ(S(0).Items.Count(), 1);
    sim.SetState(DefaultRecorderState());
    schedules->RefreshAll();
    tp.timers.TickAll();
    TRdSchedulelItem changed;
    changed.Assign(S(0).Items[0]);
    changed.Title = J("変更");
    ASSERT_TRUE(S(0).StartChange(0, changed));
    ASSERT_TRUE(Pump([this] { return Idle(0); }));
    ASSERT_EQ(tp.messages.shown.size(), 1u);
    EXPECT_EQ(tp.messages.shown[0].text, J("予約の変更に失敗しました。"));
    EXPECT_TRUE(sim.Reservations().empty());
    EXPECT_EQ(CountRequests(sim, "entry.htm"), 0u);
}

TEST_F(RdSchedulesTest, ProgressShowsBothRecordersAndClosesAfterTheLast) {
    RecorderSim& first = AddRecorder("RD-XS40", "RD1");
    RecorderSim& second = AddRecorder("RD-XD91", "RD2");
    Build();
    ReadLists();
    TRdSchedulelItem reservation;
    reservation.Title = J("番組");
    reservation.ChannelStr = "1";
    reservation.DateTimeStart.SetFields(2026, 12, 12, 20, 0);
    reservation.DateTimeStop.SetFields(2026, 12, 12, 21, 0);

    ASSERT_TRUE(S(0).StartEntry(reservation));
    ASSERT_TRUE(S(1).StartEntry(reservation));
    EXPECT_EQ(progress.messages.Caption(), J("予約を登録中です") + "\n" + J("予約を登録中です"));
    ASSERT_TRUE(Pump([this] { return Idle(0) && Idle(1); }));

    EXPECT_EQ(progress.leftAfterHide, (std::vector<int>{1, 0}));
    EXPECT_EQ(progress.closes, 1);
    EXPECT_EQ(first.Reservations().size(), 1u);
    EXPECT_EQ(second.Reservations().size(), 1u);
}

TEST_F(RdSchedulesTest, DebugLogWritesEachStepsRequestAndPage) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        TempDir folder;
        TPlatform logPlatform = tp.Make(folder.path());
        config->RdItems.Clear();
        sims.clear();
        AddRecorder("RD-XS40", on ? "RD1" : "RD2", {Seed("朝", 7)});
        config->DebugRdHtml = on ? 1 : 0;
        schedules = std::make_unique<TRdSchedules>(*config, logPlatform);
        schedules->Rebuild();
        ReadLists();

        const fs::path logs = folder.path() / "Debug_RD1";
        if (!on) {
            EXPECT_TRUE(fs::is_empty(folder.path()));
            continue;
        }
        const std::string request = ReadFileBytes(logs / "フレームチェック.txt");
        EXPECT_NE(request.find("b_prgrm.htm"), std::string::npos);
        const std::string page = ReadFileBytes(logs / "録画予約リスト取得.html");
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
    schedules.reset();  // its clients write into the last round's folder
}

TEST_F(RdSchedulesTest, ListReadMarksTheGuidesReservedProgrammes) {
    config->ChannelItems.Add().Name = J("NHK総合");
    AddRecorder("RD-XS40", "RD1", {Seed("朝", 7)});
    TDataChannelLineItem& line = config->RdItems.Item(0).Channels.Add();
    line.Name = J("NHK総合");
    line.Line = 1;
    TDataTvItems guide;
    auto programme = [&guide](int hour) {
        auto p = std::make_unique<TDataTvItem>();
        p->Channel = 0;
        p->DateTimeStart.SetFields(2026, 12, 12, hour, 0);
        p->DateTimeStop.SetFields(2026, 12, 12, hour, 30);
        guide.Add(std::move(p));
    };
    programme(7);
    programme(8);
    Build();
    schedules->ConnectGuide(&guide);
    ASSERT_TRUE(guide.MarkReservedProgramme);
    EXPECT_FALSE(guide.Item(0).Reserved);

    ReadLists();
    EXPECT_TRUE(guide.Item(0).Reserved);
    EXPECT_EQ(guide.Item(0).ReservedRdIndex, 0);
    EXPECT_FALSE(guide.Item(1).Reserved);
    TDataTvItem later;
    later.Channel = 0;
    later.DateTimeStart.SetFields(2026, 12, 12, 7, 0);
    later.DateTimeStop.SetFields(2026, 12, 12, 7, 30);
    guide.MarkReservedProgramme(later);  // what the cache does with programmes it takes in
    EXPECT_TRUE(later.Reserved);

    schedules.reset();
    EXPECT_FALSE(guide.MarkReservedProgramme);
}

}  // namespace
