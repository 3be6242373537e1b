// The recorder client's jobs against the emulated recorder, for every page variant.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client_support.h"
#include "net/page_scanning.h"
#include "recorder/frame_pages.h"
#include "recorder/script_pages.h"

using namespace rdtest;

namespace {

using Fields = std::vector<std::pair<SjisString, SjisString>>;

// Parameterized fixture: gtest builds a fresh fixture for each test and each variant, so every
// test starts on its own emulated recorder. script() selects the script-page family, and
// twoEncoders() is true when the model allows two or more encoders.
class RecorderJobs : public ::testing::TestWithParam<Variant> {
protected:
    Harness h_{GetParam()};
    bool script() const { return GetParam().family == RecorderFamily::Script; }
    bool twoEncoders() const { return GetParam().model.encoderMax >= 2; }

    // A failed ASSERT here returns only from this helper, so the calling test carries on. The
    // assertions check that the job ended before the time-out and raised no Error.
    void readList() {
        ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readList(); }));
        ASSERT_FALSE(h_.raised("Error")) << h_.client.errorText();
    }

    // The fields the client posts for `item`, as the recorder decodes them.
    Fields posted(const Reservation& item) const {
        // Builds the form with the same page builder as the client's family (frame pages also need
        // the model), joins it into a query and decodes it as the recorder would. A stored
        // reservation can then be compared field for field, in order.
        const auto form = script() ? scriptEntryForm(item, h_.client.items)
                                   : frameEntryForm(item, h_.client.model, h_.client.items);
        return decodeFormBody(joinQuery(form));
    }

    // A new reservation whose texts carry the bytes that would cut a form.
    void newReservation(Reservation& item) const {
        // The title and comment carry "&", "=", "%" and "+", which must be escaped or the form
        // body splits into wrong fields.
        item.execution = true;
        item.title = J("特番 & 生中継=50%+α");
        item.comment = J("a&b=c+d 100%");
        item.genre = 3;
        if (script()) {
            // BS digital (medium 2), its fourth channel, and that channel's value position.
            const auto& values = h_.client.items.channelValues;
            // If "141" is not in the list, the position becomes values.size(). The value then
            // reads "2,3,<size>", and the script-family checks on channel_no and the detail's
            // channelValue fail.
            const auto at = std::find(values.begin(), values.end(), "141");
            item.channelValue = "2,3," + std::to_string(at - values.begin());
        } else {
            // Frame pages post the plain channel value; the entry test reads it back as "フジテレビ".
            item.channelValue = "8";
        }
        item.dateTimeStart = ReservationTime(2004, 5, 3, 20, 0);
        item.dateTimeStop = ReservationTime(2004, 5, 3, 20, 54);
        // Encoder 1 only exists on two-encoder models; the frame entry then posts enc_type "2",
        // and single-encoder models post no enc_type.
        item.encoder = twoEncoders() ? 1 : 0;
        // Posted as vrate "9201" on script pages and "4" on frame pages, as the entry test checks.
        item.rate = 2;  // ｼﾞｬｽﾄ
        item.folder = J("ドラマ");
    }
};

// Three seeded reservations are followed by the empty slot. Reading them must take no retries and
// leave the client on the page number the emulator is showing.
TEST_P(RecorderJobs, ReadsTheListUpToTheEmptySlot) {
    h_.seed(3);
    readList();
    EXPECT_EQ(h_.events, (std::vector<std::string>{"ListRead", "Finished"}));
    EXPECT_EQ(h_.client.retries, 0);
    EXPECT_EQ(h_.client.frameNo, h_.sim->pageNo());

    const ReservationList& items = h_.client.items;
    ASSERT_EQ(items.count(), 3);
    // Channel caption and number depend on the family: the same seed resolves to a different
    // station on frame and script pages, so each row holds both.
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
        const Reservation& item = items[i];
        const Expected& e = expected[i];
        EXPECT_EQ(u(item.title), e.title);
        EXPECT_EQ(item.execution, e.exec);
        EXPECT_EQ(item.dateTimeStart.mode, e.mode);
        EXPECT_EQ(item.dateTimeStart.hour, e.hour);
        EXPECT_EQ(item.dateTimeStart.minute, e.minute);
        EXPECT_EQ(item.dateTimeStop.hour, e.stopHour);
        EXPECT_EQ(item.dateTimeStop.minute, e.stopMinute);
        EXPECT_EQ(u(item.channelText), script() ? e.scriptCaption : e.frameCaption);
        EXPECT_EQ(item.channelNumber, script() ? e.scriptChannel : e.frameChannel);
        // Only the second seed asks for encoder 1, and only on two-encoder models.
        EXPECT_EQ(item.encoder, i == 1 && twoEncoders() ? 1 : 0);
        // Medium and rate come back as 0 from the list, even though the second and third seeds
        // carry media 2 and 1.
        EXPECT_EQ(item.medium, 0);
        EXPECT_EQ(item.rate, 0);
        if (script()) {
            // Script pages number the reservations from 1 in list order.
            EXPECT_EQ(item.recorderNumber, i + 1);
        }
    }
    // Only the one-time reservation has a full calendar date (2004/05/01); the others are
    // repeating.
    EXPECT_EQ(items[1].dateTimeStart.year, 2004);
    EXPECT_EQ(items[1].dateTimeStart.month, 5);
    EXPECT_EQ(items[1].dateTimeStart.day, 1);

    // The option lists came along.
    EXPECT_EQ(items.genreValues.size(), 11u);
    EXPECT_EQ(u(items.folderTexts.at(1)), "ドラマ");
    if (script()) {
        EXPECT_EQ(items.priorityValues[0], "2");
        EXPECT_TRUE(items[0].hasDetail);  // these models read the first detail too
    } else {
        // On frame pages the eighth channel caption is "BS1".
        EXPECT_EQ(u(items.channelTexts.at(7)), "BS1");
    }
    // Every request was logged under its step's name before it went out.
    ASSERT_FALSE(h_.requestSteps.empty());
    // The job opens with the frame check, and each request step has a matching received step in
    // the same order.
    EXPECT_EQ(h_.requestSteps.front(), "フレームチェック");
    EXPECT_EQ(h_.receivedSteps, h_.requestSteps);
}

TEST_P(RecorderJobs, EntersANewReservationWithTheExactFields) {
    h_.seed(3);
    readList();
    Reservation item;
    newReservation(item);
    // Index count() is the empty slot behind the three, so this posts a new reservation rather
    // than a change.
    ASSERT_TRUE(h_.runJob([&](RecorderClient& c) { c.enterReservation(c.items.count(), item); }));
    EXPECT_EQ(h_.events, (std::vector<std::string>{"Message:予約を登録中です", "EntryPosted",
                                                   "EndMessage", "ListRead", "Finished"}));

    const auto stored = h_.sim->reservations();
    ASSERT_EQ(stored.size(), 4u);
    const RecorderReservation& r = stored[3];
    // The whole field list, names, values and order, must equal what the client's own form builder
    // produces.
    EXPECT_EQ(r.fields, posted(item));
    // Texts with "&", "=", "%" and "+" arrive whole.
    EXPECT_EQ(r.field("title_name"), item.title);
    EXPECT_EQ(r.field("detail"), item.comment);
    EXPECT_EQ(r.field("genre"), "3");
    // The date is posted with its weekday in brackets.
    EXPECT_EQ(u(r.field("date")), "2004/05/03(月)");
    EXPECT_EQ(r.field("start_hour"), "20");
    EXPECT_EQ(r.field("end_minute"), "54");
    if (script()) {
        // Script pages post the medium, the channel's array position and the channel number as
        // separate fields.
        EXPECT_EQ(r.field("broadcast"), "3");
        EXPECT_EQ(r.field("channel_list"), "3");
        EXPECT_EQ(r.field("channel_no"), "141");
        EXPECT_EQ(r.field("vrate"), "9201");
        EXPECT_EQ(r.field("enc_type"), "0");
        EXPECT_EQ(u(r.field("folder")), "ドラマ");
    } else {
        EXPECT_EQ(r.field("channel"), "8");
        EXPECT_EQ(r.field("vrate"), "4");
        // enc_type appears only on two-encoder models.
        EXPECT_EQ(r.hasField("enc_type"), twoEncoders());
        if (twoEncoders()) {
            EXPECT_EQ(r.field("enc_type"), "2");
        }
        // The folder field appears on frame pages only when the model has a nonzero folder
        // setting.
        EXPECT_EQ(r.hasField("folder"), GetParam().model.folder != 0);
    }

    // The list was read back and shows it.
    ASSERT_EQ(h_.client.items.count(), 4);
    EXPECT_EQ(h_.client.items[3].title, item.title);
    // The list read after the entry resolves the new channel to its caption: "BS日テレ" on script
    // pages, "フジテレビ" for channel 8 on frame pages.
    EXPECT_EQ(u(h_.client.items[3].channelText), script() ? "BS日テレ" : "フジテレビ");

    // Reading its detail gives back what was entered.
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readDetail(3); }));
    const Reservation& detail = h_.client.items[3];
    EXPECT_TRUE(detail.hasDetail);
    EXPECT_EQ(detail.genre, 3);
    EXPECT_EQ(detail.comment, item.comment);
    // Script pages: the fourth channel of the BS digital array, "141", at its position.
    EXPECT_EQ(detail.channelValue, item.channelValue);
    if (script()) {
        EXPECT_EQ(detail.rate, 2);
        EXPECT_EQ(detail.folder, item.folder);
    }
    // No message box was shown during the entry or the detail read.
    EXPECT_TRUE(h_.messages.shown.empty());
}

TEST_P(RecorderJobs, ChangesAReservationInPlace) {
    h_.seed(3);
    readList();
    // The detail is read first so the copy below carries every field the form posts. The detail
    // job raises DetailRead after Finished.
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readDetail(1); }));
    EXPECT_EQ(h_.events, (std::vector<std::string>{"Message:情報を取得しています", "EndMessage",
                                                   "Finished", "DetailRead"}));
    // The recorder's own number for the second reservation; it must survive the change, which
    // proves the reservation was changed in place and not re-added.
    const int number = h_.sim->reservations()[1].recorderNumber;

    Reservation changed;
    changed.assign(h_.client.items[1]);
    changed.title = J("ドラマ後編");
    changed.dateTimeStop.hour = 23;
    changed.dateTimeStop.minute = 0;
    ASSERT_TRUE(h_.runJob([&](RecorderClient& c) { c.enterReservation(1, changed); }));
    ASSERT_FALSE(h_.raised("Error")) << h_.client.errorText();

    const auto stored = h_.sim->reservations();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].recorderNumber, number);
    EXPECT_EQ(stored[1].fields, posted(changed));
    EXPECT_EQ(u(stored[1].field("title_name")), "ドラマ後編");
    EXPECT_EQ(stored[1].field("end_hour"), "23");
    // The channel was not touched, so the posted value equals the seed's: list position "3" on
    // script pages, channel "4" on frame pages.
    EXPECT_EQ(stored[1].field(script() ? "channel_list" : "channel"), script() ? "3" : "4");
    EXPECT_EQ(u(stored[0].field("title_name")), "ニュース");
    EXPECT_EQ(u(h_.client.items[1].title), "ドラマ後編");
}

TEST_P(RecorderJobs, DeletesOneReservation) {
    h_.seed(3);
    readList();
    // On this path, deleting by position reads the list again afterwards (ListRead).
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.deleteReservation(0); }));
    EXPECT_EQ(h_.events, (std::vector<std::string>{"Message:予約を削除しています", "EndMessage",
                                                   "ListRead", "Finished"}));
    const auto stored = h_.sim->reservations();
    ASSERT_EQ(stored.size(), 2u);
    // The recorder keeps the raw "<BR>" title; the client's list shows it without the tag.
    EXPECT_EQ(u(stored[0].field("title_name")), "ドラマ<BR>前編");
    EXPECT_EQ(u(stored[1].field("title_name")), "深夜映画");
    ASSERT_EQ(h_.client.items.count(), 2);
    EXPECT_EQ(u(h_.client.items[0].title), "ドラマ前編");
}

TEST_P(RecorderJobs, DeletesEveryReservation) {
    h_.seed(3);
    readList();
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.deleteAllReservations(); }));
    // One Deleted event per reservation, numbered from 0. The job ends with AllDeleted, after
    // Finished, and reads no list.
    EXPECT_EQ(h_.events,
              (std::vector<std::string>{"Message:予約を削除しています", "Deleted:0", "Deleted:1",
                                        "Deleted:2", "EndMessage", "Finished", "AllDeleted"}));
    EXPECT_TRUE(h_.sim->reservations().empty());
    EXPECT_EQ(h_.client.items.count(), 0);
}

// Deleting everything sends one delete request per reservation and none once the list it
// has read is empty (index 0 of an empty list is the empty slot).
TEST_P(RecorderJobs, DeletingEverythingStopsAtTheEmptyList) {
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        // Each count starts from the default state, so reservations from the previous count do not
        // carry over.
        h_.sim->setState(defaultRecorderState());
        h_.seed(count);
        readList();
        // Clearing the log leaves only the delete job's requests to be counted.
        h_.sim->clearRequestLog();
        ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.deleteAllReservations(); }));
        EXPECT_FALSE(h_.raised("Error")) << h_.client.errorText();
        EXPECT_TRUE(h_.raised("AllDeleted"));
        int deletes = 0;
        for (const std::string& r : h_.sim->requestLog())
            deletes += r.find("/delete.htm") != std::string::npos;
        EXPECT_EQ(deletes, count);
        EXPECT_EQ(h_.eventsLike("Deleted").size(), static_cast<size_t>(count));
        EXPECT_TRUE(h_.sim->reservations().empty());
    }
}

// Titles and descriptions with the bytes that pages, script strings and forms treat
// specially come back byte for byte: entered, read back (list and detail), and entered
// again unchanged.
TEST_P(RecorderJobs, TextsRoundTripByteForByte) {
    // Each case pairs a title and a comment with characters that HTML, script string literals or
    // form encoding treat specially, including text that would close a tag or a script string
    // early.
    struct Case {
        const char* title;
        const char* comment;
    };
    const Case cases[] = {
        {"a<b \"q\" c", "a<b \"q\" c"},
        {"<b>x</b> > y", "x > y & z < w </p></textarea>"},
        {"it's 'quoted'", "back\\slash \\\" and \\n \\"},
        {"a=b&c=d%20e+f,g", "1,2,3 = 100% + α"},
        {"two\r\nlines", "line one\r\nline two\r\n"},
        {"ソ表能予十申", "ソ\"表<能>十&申\\ Ａ＆Ｂ"},
        {"&amp;lt; &quot;", "&lt;&gt;&amp;&#39;"},
        {"\";c3[0]=\"x", "\";\r\nvar title_detail = \"y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const SjisString title = J(c.title);
        const SjisString comment = J(c.comment);
        // A default recorder for each case, so index 0 is the empty slot and the first entry is
        // new.
        h_.sim->setState(defaultRecorderState());
        readList();
        Reservation item;
        newReservation(item);
        item.title = title;
        item.comment = comment;
        ASSERT_TRUE(h_.runJob([&](RecorderClient& cl) { cl.enterReservation(0, item); }));
        ASSERT_EQ(h_.sim->reservations().size(), 1u);
        EXPECT_EQ(h_.sim->reservations()[0].field("title_name"), title);
        EXPECT_EQ(h_.sim->reservations()[0].field("detail"), comment);

        // The detail read also fills the client's list; afterwards it holds exactly the one entry.
        ASSERT_TRUE(h_.runJob([](RecorderClient& cl) { cl.readDetail(0); }));
        ASSERT_FALSE(h_.raised("Error")) << h_.client.errorText();
        ASSERT_EQ(h_.client.items.count(), 1);
        EXPECT_EQ(h_.client.items[0].title, title);
        EXPECT_EQ(h_.client.items[0].comment, comment);

        Reservation readBack;
        readBack.assign(h_.client.items[0]);
        // Re-entering at index 0 is now a change of the existing entry, so the recorder still
        // holds one reservation and its texts must be unchanged.
        ASSERT_TRUE(h_.runJob([&](RecorderClient& cl) { cl.enterReservation(0, readBack); }));
        ASSERT_EQ(h_.sim->reservations().size(), 1u);
        EXPECT_EQ(h_.sim->reservations()[0].field("title_name"), title);
        EXPECT_EQ(h_.sim->reservations()[0].field("detail"), comment);
        EXPECT_EQ(h_.client.items[0].title, title);
    }
}

// Genre option values that are not their positions (1, 2, ...): the genre is read as the
// position on both families, and an unchanged change posts the same value again.
TEST_P(RecorderJobs, GenreRoundTripsAsItsPosition) {
    for (const char* value : {"1", "5", "11"}) {
        SCOPED_TRACE(value);
        RecorderState state = defaultRecorderState();
        ASSERT_GE(state.genres.size(), 11u);
        // Option values become 1, 2, …, 11, one above each position. For example, value "5" sits
        // at position 4 and must be read as genre 4.
        for (size_t i = 0; i < state.genres.size(); ++i)
            state.genres[i].value = std::to_string(i + 1);
        // The daily seed with only its genre replaced, added to the state before that state is
        // installed.
        RecorderSeed seed = threeSeeds(twoEncoders())[0];
        seed.genre = value;
        addSeededReservation(h_.sim->family(), state, seed);
        h_.sim->setState(std::move(state));

        // No list read first: the detail job's own list read provides the single entry.
        ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readDetail(0); }));
        ASSERT_FALSE(h_.raised("Error")) << h_.client.errorText();
        ASSERT_EQ(h_.client.items.count(), 1);
        EXPECT_EQ(h_.client.items[0].genre, std::stoi(value) - 1);

        Reservation readBack;
        readBack.assign(h_.client.items[0]);
        ASSERT_TRUE(h_.runJob([&](RecorderClient& c) { c.enterReservation(0, readBack); }));
        ASSERT_EQ(h_.sim->reservations().size(), 1u);
        // Posting the unchanged genre sends the original option value, e.g. position 10 goes back
        // out as "11".
        EXPECT_EQ(h_.sim->reservations()[0].field("genre"), value);
    }
}

TEST_P(RecorderJobs, EntersAListBehindTheExistingReservations) {
    h_.seed(3);
    readList();
    ReservationList list;
    newReservation(list.add());
    newReservation(list.add());
    list[1].title = J("二本目");
    ASSERT_TRUE(h_.runJob([&](RecorderClient& c) { c.enterReservations(list); }));
    // The two entries go to slots 3 and 4, behind the three existing reservations. The loop ends
    // with LoopDone and no list read.
    EXPECT_EQ(h_.eventsLike("ItemDone"), (std::vector<std::string>{"ItemDone:3", "ItemDone:4"}));
    EXPECT_EQ(h_.events.back(), "LoopDone");
    EXPECT_EQ(h_.eventsLike("EntryPosted").size(), 2u);
    EXPECT_FALSE(h_.raised("ListRead"));

    const auto stored = h_.sim->reservations();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(u(stored[0].field("title_name")), "ニュース");
    EXPECT_EQ(stored[3].fields, posted(list[0]));
    EXPECT_EQ(stored[4].fields, posted(list[1]));
}

TEST_P(RecorderJobs, ReadsEveryDetail) {
    h_.seed(3);
    // No list read first. The job reports ItemDone only for the second and third reservations,
    // then ends with LoopDone after Finished.
    ASSERT_TRUE(h_.runJob([](RecorderClient& c) { c.readAllDetails(); }));
    EXPECT_EQ(h_.events,
              (std::vector<std::string>{"Message:情報を取得しています", "ItemDone:1", "ItemDone:2",
                                        "EndMessage", "Finished", "LoopDone"}));
    const ReservationList& items = h_.client.items;
    ASSERT_EQ(items.count(), 3);
    const char* comments[] = {"毎日のニュース", "前編です", "字幕"};
    // These are the seeds' genre values, "9", "2" and "0".
    const int genres[] = {9, 2, 0};
    const char* frameChannels[] = {"1", "4", "101"};
    const char* scriptChannels[] = {"0,0,", "2,3,", "1,1,"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(items[i].hasDetail);
        EXPECT_EQ(u(items[i].comment), comments[i]);
        EXPECT_EQ(items[i].genre, genres[i]);
        EXPECT_EQ(u(items[i].folder), "ルート");
        if (script()) {
            // Script channel values are checked only up to medium and channel; the array position
            // follows. rfind(prefix, 0) == 0 tests for a prefix.
            EXPECT_EQ(items[i].channelValue.rfind(scriptChannels[i], 0), 0u)
                << items[i].channelValue;
        } else {
            EXPECT_EQ(items[i].channelValue, frameChannels[i]);
        }
    }
    EXPECT_TRUE(h_.messages.shown.empty());
}

// A client that has not read the list yet still enters behind what the recorder holds.
TEST_P(RecorderJobs, BulkEntryOnAStaleListNeverOverwrites) {
    h_.seed(3);
    ReservationList list;
    newReservation(list.add());
    // The client has listed nothing, yet the entry must land in slot 3 and leave "ニュース" at slot 0.
    ASSERT_EQ(h_.client.items.count(), 0);
    ASSERT_TRUE(h_.runJob([&](RecorderClient& c) { c.enterReservations(list); }));
    EXPECT_EQ(h_.eventsLike("ItemDone"), (std::vector<std::string>{"ItemDone:3"}));
    const auto stored = h_.sim->reservations();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(u(stored[0].field("title_name")), "ニュース");
    EXPECT_EQ(stored[3].field("title_name"), list[0].title);
}

// The jobs on a listed reservation send the requests of their index-based forms, behind
// a fresh list read where the form has none (delete), at the position the fresh list
// gives; a reservation that is missing stops the job behind that read.
TEST_P(RecorderJobs, JobsOnAListedReservationFindItInTheListTheyRead) {
    using Start = std::function<void(RecorderClient&, const Reservation&, int)>;
    const struct {
        const char* name;
        // Each row pairs the job on a listed reservation with the same job by position.
        // readsListFirst marks jobs whose by-position requests already start with a list read.
        Start listed;   // the job on the reservation as it was listed
        Start indexed;  // the same job by position
        bool readsListFirst;
    } jobs[] = {
        {"change", [](RecorderClient& c, const Reservation& r, int) { c.changeReservation(r, r); },
         [](RecorderClient& c, const Reservation& r, int i) { c.enterReservation(i, r); }, true},
        {"delete", [](RecorderClient& c, const Reservation& r, int) { c.deleteReservation(r); },
         [](RecorderClient& c, const Reservation&, int i) { c.deleteReservation(i); }, false},
        {"detail", [](RecorderClient& c, const Reservation& r, int) { c.readDetail(r); },
         [](RecorderClient& c, const Reservation&, int i) { c.readDetail(i); }, true},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        // The requests of the job by position, on a recorder that did not change.
        Harness plain(GetParam());
        plain.seed(3);
        ASSERT_TRUE(plain.runJob([](RecorderClient& c) { c.readList(); }));
        Reservation second;
        second.assign(plain.client.items[1]);
        second.recorderNumber = plain.client.items[1].recorderNumber;
        plain.requestSteps.clear();
        ASSERT_TRUE(plain.runJob([&](RecorderClient& c) { job.indexed(c, second, 1); }));
        std::vector<std::string> expected = plain.requestSteps;
        if (!job.readsListFirst)
            expected.insert(expected.begin(), {"フレームチェック", "録画予約リスト取得"});

        // The same job after the recorder dropped its first reservation.
        h_.sim->setState(defaultRecorderState());
        h_.seed(3);
        readList();
        Reservation listed;
        listed.assign(h_.client.items[1]);
        listed.recorderNumber = h_.client.items[1].recorderNumber;
        // Removing the first reservation moves the listed one from position 1 to position 0. The
        // job must find it there (Placed:0) and send the same steps as the by-position job.
        RecorderState state = h_.sim->state();
        state.reservations.erase(state.reservations.begin());
        h_.sim->setState(state);
        h_.requestSteps.clear();
        h_.sim->clearRequestLog();
        ASSERT_TRUE(h_.runJob([&](RecorderClient& c) { job.listed(c, listed, 1); }));
        EXPECT_FALSE(h_.raised("Error")) << h_.client.errorText();
        EXPECT_EQ(h_.eventsLike("Placed"), std::vector<std::string>{"Placed:0"});
        EXPECT_EQ(h_.requestSteps, expected);
        // The selection went to the reservation's place now.
        const std::vector<std::string> log = h_.sim->requestLog();
        // The first request that selects a reservation, in whichever family's page form it uses.
        const auto select = std::find_if(log.begin(), log.end(), [](const std::string& r) {
            return r.find("b_proginfo.htm") != std::string::npos ||
                   r.find("/rsvinfo.htm?") != std::string::npos;
        });
        ASSERT_NE(select, log.end());
        // The query selects by the recorder's number plus "&1" on script pages and by position "0"
        // on frame pages.
        EXPECT_EQ(select->substr(select->find('?') + 1),
                  script() ? std::to_string(listed.recorderNumber) + "&1" : "0");

        // Gone from the recorder: the job ends behind the list read.
        h_.sim->setState(defaultRecorderState());
        h_.requestSteps.clear();
        ASSERT_TRUE(h_.runJob([&](RecorderClient& c) { job.listed(c, listed, 1); }));
        EXPECT_EQ(h_.requestSteps,
                  (std::vector<std::string>{"フレームチェック", "録画予約リスト取得"}));
        EXPECT_EQ(h_.events.back(), "TargetMissing");
        EXPECT_EQ(h_.eventsLike("EndMessage").size(), 1u);
        EXPECT_FALSE(h_.raised("Error"));
        EXPECT_FALSE(h_.raised("Finished"));
    }
}

// One instance per variant, named by variantName.
INSTANTIATE_TEST_SUITE_P(Variants, RecorderJobs, ::testing::ValuesIn(allVariants()), variantName);

}  // namespace
