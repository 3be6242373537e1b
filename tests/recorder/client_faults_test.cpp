// The step engine under failures and re-entrant handlers, for both families.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client_support.h"
#include "sim/http_server.h"

using namespace rdtest;

namespace {

// Each test runs once per variant given at the instantiation below, covering both families with
// the same expectations where they differ only in request paths.
class RecorderFaults : public ::testing::TestWithParam<Variant> {
protected:
    // Built in the member initializer, so each test gets its own harness and simulator.
    Harness h_{GetParam()};
    bool script() const { return GetParam().family == RecorderFamily::Script; }
    // Seeding three reservations is what the later checks for a count of 3 rely on.
    void SetUp() override { h_.seed(3); }
    size_t count(const std::string& request) const {
        size_t n = 0;
        // Counts exact matches in the simulator's log; each comparison adds 0 or 1.
        for (const std::string& r : h_.sim->requestLog()) n += r == request;
        return n;
    }
    // The first request of a job differs by family, so tests that count retries of the first step
    // ask for it here.
    std::string frameRequest() const {
        return script() ? "GET /reserve/b_rsv.htm" : "GET /program/b_prgrm.htm";
    }
};

TEST_P(RecorderFaults, RequestsFollowTheStepsOfTheFamily) {
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    // The page number becomes part of every path after the frame check, which is why the frame
    // request comes first.
    const std::string p = std::to_string(h_.sim->pageNo());
    const std::vector<std::string> expected =
        script() ? std::vector<std::string>{"GET /reserve/b_rsv.htm",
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
    EXPECT_EQ(h_.sim->requestLog(), expected);
    const std::vector<std::string> steps =
        script() ? std::vector<std::string>{"フレームチェック",    "録画予約リスト取得",
                                            "予約詳細取得１Ｆ",    "予約詳細取得１",
                                            "予約情報取得２Ｆ",    "予約情報取得２",
                                            "予約一覧基本情報取得"}
                 : std::vector<std::string>{"フレームチェック", "録画予約リスト取得",
                                            "予約詳細取得１", "予約一覧基本情報取得"};
    // Both logs match, so every step that was sent was also answered, in the same order.
    EXPECT_EQ(h_.requestSteps, steps);
    EXPECT_EQ(h_.receivedSteps, steps);
}

TEST_P(RecorderFaults, TwoDroppedConnectionsAreRetriedAndTheJobGoesOn) {
    // The first two connections fail; the third attempt at the same step succeeds, and the job
    // goes on with retries at 2.
    h_.sim->dropConnections(2);
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    EXPECT_EQ(h_.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(h_.client.retries, 2);
    EXPECT_EQ(h_.client.items.count(), 3);
    EXPECT_EQ(count(frameRequest()), 3u);  // the same step, three times
}

TEST_P(RecorderFaults, TheThirdFailureEndsTheJob) {
    // Three drops are one more than the two retries allowed, so the entry fails at its first step
    // and adds no reservation.
    h_.sim->dropConnections(3);
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.enterReservation(3, c.workItem); }));
    // The progress message goes away first, then the failure is reported once.
    EXPECT_EQ(h_.events,
              (std::vector<std::string>{"Message:予約を登録中です", "EndMessage", "Error"}));
    EXPECT_FALSE(h_.client.running());
    EXPECT_EQ(h_.client.retries, 2);
    EXPECT_NE(h_.client.errorText().find("step 1"), std::string::npos) << h_.client.errorText();
    EXPECT_EQ(h_.sim->requestCount(), 3u);
    EXPECT_EQ(h_.sim->reservations().size(), 3u);
    // Nothing more happens afterwards.
    h_.loop.runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(h_.sim->requestCount(), 3u);
}

TEST_P(RecorderFaults, FailuresAnywhereInOneJobCount) {
    h_.sim->dropConnections(2);
    // The third failure comes later in the job, not straight after the first two, yet it still
    // ends the job: the failures add up across steps instead of being counted per step.
    h_.sim->dropConnections(1, 5);  // later in the same job
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    EXPECT_EQ(h_.events, (std::vector<std::string>{"EndMessage", "Error"}));
    EXPECT_EQ(h_.sim->requestCount(), 6u);
    // A new job starts counting afresh.
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    EXPECT_EQ(h_.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(h_.client.retries, 0);
}

TEST_P(RecorderFaults, AWrongPasswordFails) {
    // This harness requires credentials, so a wrong password makes the job fail without reading
    // any items, and the right one then reads all three.
    Harness secured(GetParam(), "TOSHIBA", "secret");
    secured.seed(3);
    secured.recorder.password = "wrong";
    ASSERT_TRUE(secured.runJob([](RecorderClient& c) { c.readList(); }));
    EXPECT_EQ(secured.events, (std::vector<std::string>{"EndMessage", "Error"}));
    EXPECT_EQ(secured.client.items.count(), 0);

    secured.recorder.password = "secret";
    ASSERT_TRUE(secured.runJob([](RecorderClient& c) { c.readList(); }));
    EXPECT_EQ(secured.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(secured.client.items.count(), 3);
}

TEST_P(RecorderFaults, ARecorderThatIsDownFails) {
    h_.sim->down();
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    EXPECT_EQ(h_.events, (std::vector<std::string>{"EndMessage", "Error"}));
    EXPECT_FALSE(h_.client.errorText().empty());

    h_.sim->up();
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    EXPECT_EQ(h_.events, (std::vector<std::string>{"ListRead", "Finished"}));
    // After the recorder comes back, the client has taken the simulator's current page number from
    // the new frame check.
    EXPECT_EQ(h_.client.frameNo, h_.sim->pageNo());
}

// After a restart the recorder has another page number: requests under the old one fail
// and act on nothing.
TEST_P(RecorderFaults, AStalePageNumberActsOnNothing) {
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    const int old = h_.client.frameNo;
    h_.sim->down();
    h_.sim->up();
    // The restart changes the page number, so a delete sent under the old one fails and leaves all
    // three reservations. A new list read picks up the new number, and only then does the delete
    // remove one.
    ASSERT_NE(h_.sim->pageNo(), old);
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.deleteReservation(0); }));
    EXPECT_TRUE(h_.raised("Error"));
    EXPECT_EQ(h_.sim->reservations().size(), 3u);

    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.deleteReservation(0); }));
    EXPECT_FALSE(h_.raised("Error")) << h_.client.errorText();
    EXPECT_EQ(h_.sim->reservations().size(), 2u);
}

// A recorder that answers the delete page but keeps the reservation (one it is recording,
// say): deleting everything ends with the failure instead of going round for ever.
TEST_P(RecorderFaults, DeletingEverythingEndsWhenTheRecorderKeepsItsReservations) {
    // A proxy in front of the simulator answers delete.htm with an empty page and never passes it
    // on, so the reservation stays; every other request goes to the simulator.
    HttpServer keeping([this](const HttpRequest& r) {
        if (r.path.ends_with("/delete.htm")) return HttpResponse{200, {}, "<html></html>"};
        return h_.sim->handle(r);
    });
    h_.recorder.port = keeping.port();
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    h_.events.clear();
    h_.client.deleteAllReservations();
    // The ten-second bound catches a client that keeps deleting forever; the job has to end by
    // itself, with two retries and the "removed nothing" error.
    ASSERT_TRUE(h_.run(std::chrono::seconds(10))) << "still deleting";
    EXPECT_EQ(h_.events.back(), "Error");
    EXPECT_EQ(h_.events[h_.events.size() - 2], "EndMessage");
    EXPECT_FALSE(h_.raised("AllDeleted"));
    EXPECT_EQ(h_.client.retries, 2);
    EXPECT_NE(h_.client.errorText().find("removed nothing"), std::string::npos)
        << h_.client.errorText();
    EXPECT_EQ(h_.sim->reservations().size(), 3u);
}

// A detail read with no reservation at Index (the empty slot) reads nothing and ends well.
TEST_P(RecorderFaults, DetailOfTheEmptySlotFillsNothing) {
    // Three reservations fill indices 0 to 2, so index 3 is the empty slot.
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readDetail(3); }));
    EXPECT_EQ(h_.events.back(), "DetailRead");
    EXPECT_FALSE(h_.raised("Error"));
    ASSERT_EQ(h_.client.items.count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(h_.client.items[i].hasDetail);
    // No message is shown for the empty slot.
    EXPECT_TRUE(h_.messages.shown.empty());
}

TEST_P(RecorderFaults, AnEmptyRecorderReadsAnEmptyList) {
    // The default state has no reservations, but the genre values are still read from the
    // recorder.
    h_.sim->setState(defaultRecorderState());
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    EXPECT_EQ(h_.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(h_.client.items.count(), 0);
    EXPECT_FALSE(h_.client.items.genreValues.empty());
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readAllDetails(); }));
    // Reading all details of an empty list goes straight to LoopDone.
    EXPECT_EQ(h_.events.back(), "LoopDone");
}

TEST_P(RecorderFaults, AHandlerMayStartTheNextJob) {
    int finished = 0;
    // The handler starts a new job from inside onFinished; the counter lets it do this only once,
    // and that second job's own finish brings finished to 2.
    h_.client.onFinished = [&](RecorderClient& c) {
        if (++finished == 1) c.readAllDetails();
    };
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
    EXPECT_EQ(h_.events.back(), "LoopDone");
    EXPECT_EQ(finished, 2);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(h_.client.items[i].hasDetail) << i;
}

TEST_P(RecorderFaults, ANewJobReplacesOneInFlight) {
    // This job is started without running the loop, and the runJob below replaces it before its
    // answer is handled, so ListRead is never raised.
    h_.client.readList();  // its first answer is still on the way
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readAllDetails(); }));
    EXPECT_FALSE(h_.raised("ListRead"));
    EXPECT_EQ(h_.events.back(), "LoopDone");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(h_.client.items[i].hasDetail) << i;
}

TEST_P(RecorderFaults, AHandlerMayDestroyTheClient) {
    // A separately owned client lets the handler destroy it in the middle of its own callback; the
    // loop then runs until the pointer is null.
    auto client = std::make_unique<RecorderClient>(h_.loop, h_.messages);
    client->recorder = &h_.recorder;
    client->model = GetParam().model;
    bool read = false;
    client->onListRead = [&](RecorderClient&) {
        read = true;
        client.reset();
    };
    client->readList();
    ASSERT_TRUE(h_.loop.runUntil([&] { return client == nullptr; }, std::chrono::seconds(30)));
    EXPECT_TRUE(read);
    // Running 50 ms more checks that nothing left in the loop still calls into the freed client.
    h_.loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
}

TEST_P(RecorderFaults, WithoutARecorderTheJobFails) {
    h_.client.recorder = nullptr;
    h_.events.clear();
    // With no recorder, each attempt fails at once, so all events are in place when the call
    // returns, without running the loop.
    h_.client.readList();  // fails at once, three times
    EXPECT_EQ(h_.events, (std::vector<std::string>{"EndMessage", "Error"}));
    EXPECT_FALSE(h_.client.running());
}

TEST_P(RecorderFaults, AnEmptyBulkEntryFinishesAtOnce) {
    ReservationList none;
    h_.events.clear();
    // An empty list finishes inside the call with no requests, and raises LoopDone as well as
    // Finished.
    h_.client.enterReservations(none);
    EXPECT_EQ(h_.events, (std::vector<std::string>{"EndMessage", "Finished", "LoopDone"}));
    EXPECT_EQ(h_.sim->requestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Families, RecorderFaults,
                         ::testing::Values(shippedVariant("RD-XS40"), shippedVariant("RD-XD91")),
                         variantName);

// The frame-page models warn when a reservation's channel is not among the options, and
// carry on.
TEST(RecorderChannelWarning, ShowsTheWarningAndCarriesOn) {
    Harness h(shippedVariant("RD-XS40"));
    RecorderState state = h.sim->state();
    // Channel "999" is not among the recorder's options, which is what triggers the warning
    // checked below.
    RecorderSeed seed{
        .title = J("外部入力"), .channel = "999", .date = "11", .startHour = 1, .endHour = 2};
    state.reservations.push_back(seedReservation(RecorderFamily::Frame, state, seed));
    state.reservations.back().recorderNumber = 1;
    h.sim->setState(std::move(state));
    ASSERT_TRUE(h.runJob([](RecorderClient& c) { c.readDetail(0); }));
    EXPECT_EQ(h.events.back(), "DetailRead");
    // Exactly one warning is shown, and the detail is still filled in afterwards.
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(u(h.messages.shown[0].text), "チャンネル情報取得エラー");
    EXPECT_TRUE(h.client.items[0].hasDetail);
}

TEST(JobSteps, WalksItsCodes) {
    JobSteps steps;
    // current() is 0 when no steps are set and again after stepping past the last one; setSteps
    // starts again at position 0.
    EXPECT_EQ(steps.current(), 0);
    steps.setSteps({1, 2, 3});
    EXPECT_EQ(steps.current(), 1);
    steps.next();
    steps.next();
    EXPECT_EQ(steps.current(), 3);
    steps.next();
    EXPECT_EQ(steps.current(), 0);
    steps.setSteps({16});
    EXPECT_EQ(steps.position, 0);
    EXPECT_EQ(steps.current(), 16);
    EXPECT_EQ(u(stepName(9)), "予約一覧基本情報取得");
    // A code with no name gives an empty string.
    EXPECT_EQ(stepName(12), "");
}

}  // namespace
