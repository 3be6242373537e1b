// The step engine under failures and re-entrant handlers, for both families.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client_support.h"
#include "sim/http_server.h"

using namespace rdtest;

namespace {

class RdRecFaults : public ::testing::TestWithParam<Variant> {
protected:
    Harness h{GetParam()};
    bool Script() const { return GetParam().Family == RecorderFamily::Script; }
    void SetUp() override { h.Seed(3); }
    size_t Count(const std::string& request) const {
        size_t n = 0;
        for (const std::string& r : h.sim->RequestLog()) n += r == request;
        return n;
    }
    std::string FrameRequest() const {
        return Script() ? "GET /reserve/b_rsv.htm" : "GET /program/b_prgrm.htm";
    }
};

TEST_P(RdRecFaults, RequestsFollowTheStepsOfTheFamily) {
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    const std::string p = std::to_string(h.sim->PageNo());
    const std::vector<std::string> expected =
        Script() ? std::vector<std::string>{"GET /reserve/b_rsv.htm",
                                            "GET /program/" + p + "/program.htm",
                                            "POST /reserve/" + p + "/b_rsvinfo.htm?1&1",
                                            "POST /reserve/" + p + "/rsvinfo.htm?1&1",
                                            "POST /reserve/" + p + "/b_rsvinfo.htm?1&1",
                                            "GET /reserve/" + p + "/rsvinfo.htm",
                                            "GET /reserve/" + p + "/rsvinfo.htm"}
                 : std::vector<std::string>{"GET /program/b_prgrm.htm",
                                            "GET /program/" + p + "/program.htm",
                                            "POST /program/" + p + "/b_proginfo.htm?0",
                                            "GET /program/" + p + "/proginfo.htm"};
    EXPECT_EQ(h.sim->RequestLog(), expected);
    const std::vector<std::string> steps =
        Script() ? std::vector<std::string>{"フレームチェック",    "録画予約リスト取得",
                                            "予約詳細取得１Ｆ",    "予約詳細取得１",
                                            "予約情報取得２Ｆ",    "予約情報取得２",
                                            "予約一覧基本情報取得"}
                 : std::vector<std::string>{"フレームチェック", "録画予約リスト取得",
                                            "予約詳細取得１", "予約一覧基本情報取得"};
    EXPECT_EQ(h.requestSteps, steps);
    EXPECT_EQ(h.receivedSteps, steps);
}

TEST_P(RdRecFaults, TwoDroppedConnectionsAreRetriedAndTheJobGoesOn) {
    h.sim->DropConnections(2);
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(h.client.Retries, 2);
    EXPECT_EQ(h.client.Items.Count(), 3);
    EXPECT_EQ(Count(FrameRequest()), 3u);  // the same step, three times
}

TEST_P(RdRecFaults, TheThirdFailureEndsTheJob) {
    h.sim->DropConnections(3);
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.EnterReservation(3, c.WorkItem); }));
    // The progress message goes away first, then the failure is reported once.
    EXPECT_EQ(h.events,
              (std::vector<std::string>{"Message:予約を登録中です", "EndMessage", "Error"}));
    EXPECT_FALSE(h.client.Running());
    EXPECT_EQ(h.client.Retries, 2);
    EXPECT_NE(h.client.ErrorText().find("step 1"), std::string::npos) << h.client.ErrorText();
    EXPECT_EQ(h.sim->RequestCount(), 3u);
    EXPECT_EQ(h.sim->Reservations().size(), 3u);
    // Nothing more happens afterwards.
    h.loop.RunUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(h.sim->RequestCount(), 3u);
}

TEST_P(RdRecFaults, FailuresAnywhereInOneJobCount) {
    h.sim->DropConnections(2);
    h.sim->DropConnections(1, 5);  // later in the same job
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"EndMessage", "Error"}));
    EXPECT_EQ(h.sim->RequestCount(), 6u);
    // A new job starts counting afresh.
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(h.client.Retries, 0);
}

TEST_P(RdRecFaults, AWrongPasswordFails) {
    Harness secured(GetParam(), "TOSHIBA", "secret");
    secured.Seed(3);
    secured.recorder.Password = "wrong";
    ASSERT_TRUE(secured.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    EXPECT_EQ(secured.events, (std::vector<std::string>{"EndMessage", "Error"}));
    EXPECT_EQ(secured.client.Items.Count(), 0);

    secured.recorder.Password = "secret";
    ASSERT_TRUE(secured.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    EXPECT_EQ(secured.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(secured.client.Items.Count(), 3);
}

TEST_P(RdRecFaults, ARecorderThatIsDownFails) {
    h.sim->Down();
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"EndMessage", "Error"}));
    EXPECT_FALSE(h.client.ErrorText().empty());

    h.sim->Up();
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(h.client.FrameNo, h.sim->PageNo());
}

// After a restart the recorder has another page number: requests under the old one fail
// and act on nothing.
TEST_P(RdRecFaults, AStalePageNumberActsOnNothing) {
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    const int old = h.client.FrameNo;
    h.sim->Down();
    h.sim->Up();
    ASSERT_NE(h.sim->PageNo(), old);
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.DeleteReservation(0); }));
    EXPECT_TRUE(h.Raised("Error"));
    EXPECT_EQ(h.sim->Reservations().size(), 3u);

    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.DeleteReservation(0); }));
    EXPECT_FALSE(h.Raised("Error")) << h.client.ErrorText();
    EXPECT_EQ(h.sim->Reservations().size(), 2u);
}

// A recorder that answers the delete page but keeps the reservation (one it is recording,
// say): deleting everything ends with the failure instead of going round for ever.
TEST_P(RdRecFaults, DeletingEverythingEndsWhenTheRecorderKeepsItsReservations) {
    HttpServer keeping([this](const HttpRequest& r) {
        if (r.Path.ends_with("/delete.htm")) return HttpResponse{200, {}, "<html></html>"};
        return h.sim->Handle(r);
    });
    h.recorder.Port = keeping.Port();
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    h.events.clear();
    h.client.DeleteAllReservations();
    ASSERT_TRUE(h.Run(std::chrono::seconds(10))) << "still deleting";
    EXPECT_EQ(h.events.back(), "Error");
    EXPECT_EQ(h.events[h.events.size() - 2], "EndMessage");
    EXPECT_FALSE(h.Raised("AllDeleted"));
    EXPECT_EQ(h.client.Retries, 2);
    EXPECT_NE(h.client.ErrorText().find("removed nothing"), std::string::npos)
        << h.client.ErrorText();
    EXPECT_EQ(h.sim->Reservations().size(), 3u);
}

// A detail read with no reservation at Index (the empty slot) reads nothing and ends well.
TEST_P(RdRecFaults, DetailOfTheEmptySlotFillsNothing) {
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadDetail(3); }));
    EXPECT_EQ(h.events.back(), "DetailRead");
    EXPECT_FALSE(h.Raised("Error"));
    ASSERT_EQ(h.client.Items.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(h.client.Items[i].HasDetail);
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST_P(RdRecFaults, AnEmptyRecorderReadsAnEmptyList) {
    h.sim->SetState(DefaultRecorderState());
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(h.client.Items.Count(), 0);
    EXPECT_FALSE(h.client.Items.GenreValues.empty());
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadAllDetails(); }));
    EXPECT_EQ(h.events.back(), "LoopDone");
}

TEST_P(RdRecFaults, AHandlerMayStartTheNextJob) {
    int finished = 0;
    h.client.OnFinished = [&](TGetRdRec& c) {
        if (++finished == 1) c.ReadAllDetails();
    };
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
    EXPECT_EQ(h.events.back(), "LoopDone");
    EXPECT_EQ(finished, 2);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.client.Items[i].HasDetail) << i;
}

TEST_P(RdRecFaults, ANewJobReplacesOneInFlight) {
    h.client.ReadList();  // its first answer is still on the way
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadAllDetails(); }));
    EXPECT_FALSE(h.Raised("ListRead"));
    EXPECT_EQ(h.events.back(), "LoopDone");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.client.Items[i].HasDetail) << i;
}

TEST_P(RdRecFaults, AHandlerMayDestroyTheClient) {
    auto client = std::make_unique<TGetRdRec>(h.loop, h.messages);
    client->Recorder = &h.recorder;
    client->Model = GetParam().Model;
    bool read = false;
    client->OnListRead = [&](TGetRdRec&) {
        read = true;
        client.reset();
    };
    client->ReadList();
    ASSERT_TRUE(h.loop.RunUntil([&] { return client == nullptr; }, std::chrono::seconds(30)));
    EXPECT_TRUE(read);
    h.loop.RunUntil([] { return false; }, std::chrono::milliseconds(50));
}

TEST_P(RdRecFaults, WithoutARecorderTheJobFails) {
    h.client.Recorder = nullptr;
    h.events.clear();
    h.client.ReadList();  // fails at once, three times
    EXPECT_EQ(h.events, (std::vector<std::string>{"EndMessage", "Error"}));
    EXPECT_FALSE(h.client.Running());
}

TEST_P(RdRecFaults, AnEmptyBulkEntryFinishesAtOnce) {
    TRdScheduleItems none;
    h.events.clear();
    h.client.EnterReservations(none);
    EXPECT_EQ(h.events, (std::vector<std::string>{"EndMessage", "Finished", "LoopDone"}));
    EXPECT_EQ(h.sim->RequestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Families, RdRecFaults,
                         ::testing::Values(ShippedVariant("RD-XS40"), ShippedVariant("RD-XD91")),
                         VariantName);

// The frame-page models warn when a reservation's channel is not among the options, and
// carry on.
TEST(RdRecChannelWarning, ShowsTheWarningAndCarriesOn) {
    Harness h(ShippedVariant("RD-XS40"));
    RecorderState state = h.sim->State();
    RecorderSeed seed{
        .Title = J("外部入力"), .Channel = "999", .Date = "11", .StartHour = 1, .EndHour = 2};
    state.Reservations.push_back(SeedReservation(RecorderFamily::Frame, state, seed));
    state.Reservations.back().RdNo = 1;
    h.sim->SetState(std::move(state));
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadDetail(0); }));
    EXPECT_EQ(h.events.back(), "DetailRead");
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(U(h.messages.shown[0].text), "チャンネル情報取得エラー");
    EXPECT_TRUE(h.client.Items[0].HasDetail);
}

TEST(RdRecProcItems, WalksItsCodes) {
    TGetRdRecProcItems steps;
    EXPECT_EQ(steps.Current(), 0);
    steps.SetSteps({1, 2, 3});
    EXPECT_EQ(steps.Current(), 1);
    steps.Next();
    steps.Next();
    EXPECT_EQ(steps.Current(), 3);
    steps.Next();
    EXPECT_EQ(steps.Current(), 0);
    steps.SetSteps({16});
    EXPECT_EQ(steps.Position, 0);
    EXPECT_EQ(steps.Current(), 16);
    EXPECT_EQ(U(RdStepName(9)), "予約一覧基本情報取得");
    EXPECT_EQ(RdStepName(12), "");
}

}  // namespace
