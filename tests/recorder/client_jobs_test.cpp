// The recorder client's jobs against the emulated recorder, for every page variant.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_support.h"
#include "net/page_scanning.h"
#include "recorder/frame_pages.h"
#include "recorder/script_pages.h"

using namespace rdtest;

namespace {

using Fields = std::vector<std::pair<SjisString, SjisString>>;

class RdRecJobs : public ::testing::TestWithParam<Variant> {
protected:
    Harness h{GetParam()};
    bool Script() const { return GetParam().Family == RecorderFamily::Script; }
    bool TwoEncoders() const { return GetParam().Model.EncoderMax >= 2; }

    void ReadList() {
        ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadList(); }));
        ASSERT_FALSE(h.Raised("Error")) << h.client.ErrorText();
    }

    // The fields the client posts for `item`, as the recorder decodes them.
    Fields Posted(const TRdSchedulelItem& item) const {
        const auto form = Script() ? RdScriptEntryForm(item, h.client.Items)
                                   : RdEntryForm(item, h.client.Model, h.client.Items);
        return DecodeFormBody(JoinQuery(form));
    }

    // A new reservation whose texts carry the bytes that would cut a form.
    void NewReservation(TRdSchedulelItem& item) const {
        item.Execution = true;
        item.Title = J("特番 & 生中継=50%+α");
        item.Comment = J("a&b=c+d 100%");
        item.Genre = 3;
        if (Script()) {
            // BS digital (medium 2), its fourth channel, and that channel's value position.
            const auto& values = h.client.Items.ChannelValues;
            const auto at = std::find(values.begin(), values.end(), "141");
            item.ChannelStr = "2,3," + std::to_string(at - values.begin());
        } else {
            item.ChannelStr = "8";
        }
        item.DateTimeStart = TRdSchedulelDateTime(2004, 5, 3, 20, 0);
        item.DateTimeStop = TRdSchedulelDateTime(2004, 5, 3, 20, 54);
        item.EncodeNo = TwoEncoders() ? 1 : 0;
        item.RecRate = 2;  // ｼﾞｬｽﾄ
        item.Folder = J("ドラマ");
    }
};

TEST_P(RdRecJobs, ReadsTheListUpToTheEmptySlot) {
    h.Seed(3);
    ReadList();
    EXPECT_EQ(h.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(h.client.Retries, 0);
    EXPECT_EQ(h.client.FrameNo, h.sim->PageNo());

    const TRdScheduleItems& items = h.client.Items;
    ASSERT_EQ(items.Count(), 3);
    struct Expected {
        const char* title;
        bool exec;
        int mode;
        int hour, minute, stopHour, stopMinute;
        const char* frameCaption;
        int frameChannel;
        const char* scriptCaption;
        int scriptChannel;
    };
    const Expected expected[] = {
        {"ニュース", true, 8, 19, 0, 19, 30, "NHK総合", 1, "NHK総合", 1},
        {"ドラマ前編", true, 0, 21, 0, 22, 54, "日本テレビ", 4, "BS日テレ", 141},
        {"深夜映画", false, 2, 23, 30, 0, 30, "BS1", 101, "NHK教育D", 21},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TRdSchedulelItem& item = items[i];
        const Expected& e = expected[i];
        EXPECT_EQ(U(item.Title), e.title);
        EXPECT_EQ(item.Execution, e.exec);
        EXPECT_EQ(item.DateTimeStart.Mode, e.mode);
        EXPECT_EQ(item.DateTimeStart.Hou, e.hour);
        EXPECT_EQ(item.DateTimeStart.Min, e.minute);
        EXPECT_EQ(item.DateTimeStop.Hou, e.stopHour);
        EXPECT_EQ(item.DateTimeStop.Min, e.stopMinute);
        EXPECT_EQ(U(item.ChannelText), Script() ? e.scriptCaption : e.frameCaption);
        EXPECT_EQ(item.ChannelNo, Script() ? e.scriptChannel : e.frameChannel);
        EXPECT_EQ(item.EncodeNo, i == 1 && TwoEncoders() ? 1 : 0);
        EXPECT_EQ(item.RecMedhia, 0);
        EXPECT_EQ(item.RecRate, 0);
        if (Script()) {
            EXPECT_EQ(item.RdNo, i + 1);
        }
    }
    EXPECT_EQ(items[1].DateTimeStart.Yer, 2004);
    EXPECT_EQ(items[1].DateTimeStart.Mon, 5);
    EXPECT_EQ(items[1].DateTimeStart.Day, 1);

    // The option lists came along.
    EXPECT_EQ(items.GenreValues.size(), 11u);
    EXPECT_EQ(U(items.FolderTexts.at(1)), "ドラマ");
    if (Script()) {
        EXPECT_EQ(items.PriorityValues[0], "2");
        EXPECT_TRUE(items[0].HasDetail);  // these models read the first detail too
    } else {
        EXPECT_EQ(U(items.ChannelTexts.at(7)), "BS1");
    }
    // Every request was logged under its step's name before it went out.
    ASSERT_FALSE(h.requestSteps.empty());
    EXPECT_EQ(h.requestSteps.front(), "フレームチェック");
    EXPECT_EQ(h.receivedSteps, h.requestSteps);
}

TEST_P(RdRecJobs, EntersANewReservationWithTheExactFields) {
    h.Seed(3);
    ReadList();
    TRdSchedulelItem item;
    NewReservation(item);
    ASSERT_TRUE(h.RunJob([&](TGetRdRec& c) { c.EnterReservation(c.Items.Count(), item); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"Message:予約を登録中です", "EntryPosted",
                                                  "EndMessage", "ListRead", "Finished"}));

    const auto stored = h.sim->Reservations();
    ASSERT_EQ(stored.size(), 4u);
    const RecorderReservation& r = stored[3];
    EXPECT_EQ(r.Fields, Posted(item));
    // Texts with "&", "=", "%" and "+" arrive whole.
    EXPECT_EQ(r.Field("title_name"), item.Title);
    EXPECT_EQ(r.Field("detail"), item.Comment);
    EXPECT_EQ(r.Field("genre"), "3");
    EXPECT_EQ(U(r.Field("date")), "2004/05/03(月)");
    EXPECT_EQ(r.Field("start_hour"), "20");
    EXPECT_EQ(r.Field("end_minute"), "54");
    if (Script()) {
        EXPECT_EQ(r.Field("broadcast"), "3");
        EXPECT_EQ(r.Field("channel_list"), "3");
        EXPECT_EQ(r.Field("channel_no"), "141");
        EXPECT_EQ(r.Field("vrate"), "9201");
        EXPECT_EQ(r.Field("enc_type"), "0");
        EXPECT_EQ(U(r.Field("folder")), "ドラマ");
    } else {
        EXPECT_EQ(r.Field("channel"), "8");
        EXPECT_EQ(r.Field("vrate"), "4");
        EXPECT_EQ(r.HasField("enc_type"), TwoEncoders());
        if (TwoEncoders()) {
            EXPECT_EQ(r.Field("enc_type"), "2");
        }
        EXPECT_EQ(r.HasField("folder"), GetParam().Model.Folder != 0);
    }

    // The list was read back and shows it.
    ASSERT_EQ(h.client.Items.Count(), 4);
    EXPECT_EQ(h.client.Items[3].Title, item.Title);
    EXPECT_EQ(U(h.client.Items[3].ChannelText), Script() ? "BS日テレ" : "フジテレビ");

    // Reading its detail gives back what was entered.
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadDetail(3); }));
    const TRdSchedulelItem& detail = h.client.Items[3];
    EXPECT_TRUE(detail.HasDetail);
    EXPECT_EQ(detail.Genre, 3);
    EXPECT_EQ(detail.Comment, item.Comment);
    if (Script()) {
        // The value position is looked up among the entries tagged with the medium number
        // (2: the BS analogue array, which has only two entries).
        EXPECT_EQ(detail.ChannelStr, "2,3,0");
        EXPECT_EQ(detail.RecRate, 2);
        EXPECT_EQ(detail.Folder, item.Folder);
    } else {
        EXPECT_EQ(detail.ChannelStr, item.ChannelStr);
    }
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST_P(RdRecJobs, ChangesAReservationInPlace) {
    h.Seed(3);
    ReadList();
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadDetail(1); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"Message:情報を取得しています", "EndMessage",
                                                  "Finished", "DetailRead"}));
    const int number = h.sim->Reservations()[1].RdNo;

    TRdSchedulelItem changed;
    changed.Assign(h.client.Items[1]);
    changed.Title = J("ドラマ後編");
    changed.DateTimeStop.Hou = 23;
    changed.DateTimeStop.Min = 0;
    ASSERT_TRUE(h.RunJob([&](TGetRdRec& c) { c.EnterReservation(1, changed); }));
    ASSERT_FALSE(h.Raised("Error")) << h.client.ErrorText();

    const auto stored = h.sim->Reservations();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].RdNo, number);
    EXPECT_EQ(stored[1].Fields, Posted(changed));
    EXPECT_EQ(U(stored[1].Field("title_name")), "ドラマ後編");
    EXPECT_EQ(stored[1].Field("end_hour"), "23");
    EXPECT_EQ(stored[1].Field(Script() ? "channel_list" : "channel"), Script() ? "3" : "4");
    EXPECT_EQ(U(stored[0].Field("title_name")), "ニュース");
    EXPECT_EQ(U(h.client.Items[1].Title), "ドラマ後編");
}

TEST_P(RdRecJobs, DeletesOneReservation) {
    h.Seed(3);
    ReadList();
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.DeleteReservation(0); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"Message:予約を削除しています", "EndMessage",
                                                  "ListRead", "Finished"}));
    const auto stored = h.sim->Reservations();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(U(stored[0].Field("title_name")), "ドラマ<BR>前編");
    EXPECT_EQ(U(stored[1].Field("title_name")), "深夜映画");
    ASSERT_EQ(h.client.Items.Count(), 2);
    EXPECT_EQ(U(h.client.Items[0].Title), "ドラマ前編");
}

TEST_P(RdRecJobs, DeletesEveryReservation) {
    h.Seed(3);
    ReadList();
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.DeleteAllReservations(); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"Message:予約を削除しています", "Deleted:0",
                                                  "Deleted:1", "Deleted:2", "Deleted:3",
                                                  "EndMessage", "Finished", "AllDeleted"}));
    EXPECT_TRUE(h.sim->Reservations().empty());
    EXPECT_EQ(h.client.Items.Count(), 0);
}

TEST_P(RdRecJobs, EntersAListBehindTheExistingReservations) {
    h.Seed(3);
    ReadList();
    TRdScheduleItems list;
    NewReservation(list.Add());
    NewReservation(list.Add());
    list[1].Title = J("二本目");
    ASSERT_TRUE(h.RunJob([&](TGetRdRec& c) { c.EnterReservations(list); }));
    EXPECT_EQ(h.EventsLike("ItemDone"), (std::vector<std::string>{"ItemDone:3", "ItemDone:4"}));
    EXPECT_EQ(h.events.back(), "LoopDone");
    EXPECT_EQ(h.EventsLike("EntryPosted").size(), 2u);
    EXPECT_FALSE(h.Raised("ListRead"));

    const auto stored = h.sim->Reservations();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(U(stored[0].Field("title_name")), "ニュース");
    EXPECT_EQ(stored[3].Fields, Posted(list[0]));
    EXPECT_EQ(stored[4].Fields, Posted(list[1]));
}

TEST_P(RdRecJobs, ReadsEveryDetail) {
    h.Seed(3);
    ASSERT_TRUE(h.RunJob([](TGetRdRec& c) { c.ReadAllDetails(); }));
    EXPECT_EQ(h.events,
              (std::vector<std::string>{"Message:情報を取得しています", "ItemDone:1", "ItemDone:2",
                                        "EndMessage", "Finished", "LoopDone"}));
    const TRdScheduleItems& items = h.client.Items;
    ASSERT_EQ(items.Count(), 3);
    const char* comments[] = {"毎日のニュース", "前編です", "字幕"};
    const int genres[] = {9, 2, 0};
    const char* frameChannels[] = {"1", "4", "101"};
    const char* scriptChannels[] = {"0,0,", "2,3,", "1,1,"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(items[i].HasDetail);
        EXPECT_EQ(U(items[i].Comment), comments[i]);
        EXPECT_EQ(items[i].Genre, genres[i]);
        EXPECT_EQ(U(items[i].Folder), "ルート");
        if (Script()) {
            EXPECT_EQ(items[i].ChannelStr.rfind(scriptChannels[i], 0), 0u) << items[i].ChannelStr;
        } else {
            EXPECT_EQ(items[i].ChannelStr, frameChannels[i]);
        }
    }
    EXPECT_TRUE(h.messages.shown.empty());
}

// A client that has not read the list yet still enters behind what the recorder holds.
TEST_P(RdRecJobs, BulkEntryOnAStaleListNeverOverwrites) {
    h.Seed(3);
    TRdScheduleItems list;
    NewReservation(list.Add());
    ASSERT_EQ(h.client.Items.Count(), 0);
    ASSERT_TRUE(h.RunJob([&](TGetRdRec& c) { c.EnterReservations(list); }));
    EXPECT_EQ(h.EventsLike("ItemDone"), (std::vector<std::string>{"ItemDone:3"}));
    const auto stored = h.sim->Reservations();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(U(stored[0].Field("title_name")), "ニュース");
    EXPECT_EQ(stored[3].Field("title_name"), list[0].Title);
}

INSTANTIATE_TEST_SUITE_P(Variants, RdRecJobs, ::testing::ValuesIn(AllVariants()), VariantName);

}  // namespace
