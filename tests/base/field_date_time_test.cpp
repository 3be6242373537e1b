#include "base/broadcast.h"
#include "base/field_date_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "fakes.h"
#include "base/text_encoding.h"

namespace {

TDateTimeCtrl T(int y, int mo, int d, int h, int mi) { return TDateTimeCtrl(y, mo, d, h, mi); }

void ExpectFields(const TDateTimeCtrl& v, int y, int mo, int d, int h, int mi) {
    EXPECT_EQ(v.Compare(T(y, mo, d, h, mi)), 0)
        << v.Yer << "-" << v.Mon << "-" << v.Day << " " << v.Hou << ":" << v.Min;
}

TEST(DateTimeCtrl, SteppingCarriesAcrossMonthsYearsAndLeapDays) {
    struct Case {
        TDateTimeCtrl from;
        enum { Min, Hour, Day } unit;
        int n;  // positive: Inc, negative: Dec
        TDateTimeCtrl to;
    } cases[] = {
        {T(2004, 2, 28, 23, 59), Case::Min, 1, T(2004, 2, 29, 0, 0)},
        {T(2003, 2, 28, 23, 59), Case::Min, 1, T(2003, 3, 1, 0, 0)},
        {T(2000, 1, 1, 0, 0), Case::Min, -1, T(1999, 12, 31, 23, 59)},
        {T(2000, 2, 28, 12, 0), Case::Day, 1, T(2000, 2, 29, 12, 0)},  // 400-year leap
        {T(1900, 2, 28, 12, 0), Case::Day, 1, T(1900, 3, 1, 12, 0)},   // century, no leap
        {T(2004, 3, 1, 0, 30), Case::Hour, -1, T(2004, 2, 29, 23, 30)},
        {T(2003, 3, 1, 5, 0), Case::Day, -1, T(2003, 2, 28, 5, 0)},
        {T(2004, 12, 31, 22, 0), Case::Hour, 3, T(2005, 1, 1, 1, 0)},
        {T(2004, 1, 31, 0, 0), Case::Day, 30, T(2004, 3, 1, 0, 0)},
        {T(2004, 5, 1, 10, 0), Case::Min, 0, T(2004, 5, 1, 10, 0)},  // zero does nothing
        {T(2004, 5, 1, 0, 0), Case::Min, 1500, T(2004, 5, 2, 1, 0)},
    };
    for (const Case& c : cases) {
        TDateTimeCtrl v(c.from);
        switch (c.unit) {
            case Case::Min:
                c.n >= 0 ? v.IncMinutes(c.n) : v.DecMinutes(-c.n);
                break;
            case Case::Hour:
                c.n >= 0 ? v.IncHours(c.n) : v.DecHours(-c.n);
                break;
            case Case::Day:
                c.n >= 0 ? v.IncDays(c.n) : v.DecDays(-c.n);
                break;
        }
        ExpectFields(v, c.to.Yer, c.to.Mon, c.to.Day, c.to.Hou, c.to.Min);
    }
    // A negative count does nothing, in either direction.
    TDateTimeCtrl v = T(2004, 5, 1, 10, 0);
    v.IncMinutes(-5);
    v.DecDays(-5);
    ExpectFields(v, 2004, 5, 1, 10, 0);
}

TEST(DateTimeCtrl, StepsOnImpossibleFieldsStayBounded) {
    // Month 13 has no days: the day step carries at once instead of reading outside a table.
    TDateTimeCtrl v = T(2004, 13, 5, 0, 0);
    v.IncDays(1);
    ExpectFields(v, 2005, 1, 1, 0, 0);
    TDateTimeCtrl w = T(2004, 0, 1, 0, 0);
    w.DecDays(1);
    ExpectFields(w, 2003, 12, 31, 0, 0);
}

TEST(DateTimeCtrl, CompareConvertAndWeekday) {
    EXPECT_EQ(T(2004, 5, 1, 10, 0).Compare(T(2004, 5, 1, 10, 1)), -1);
    EXPECT_EQ(T(2005, 1, 1, 0, 0).Compare(T(2004, 12, 31, 23, 59)), 1);
    EXPECT_EQ(T(2004, 5, 1, 21, 5).ToDateTime(), (DateTime{2004, 5, 1, 21, 5, 0}));
    EXPECT_EQ(T(2004, 5, 1, 21, 5).ToDate(), (DateTime{2004, 5, 1, 0, 0, 0}));
    EXPECT_EQ(T(2004, 5, 1, 21, 5).ToTime(), (DateTime{1899, 12, 30, 21, 5, 0}));
    EXPECT_EQ(T(2004, 5, 1, 21, 5).MinuteOfDay(), 21 * 60 + 5);
    EXPECT_EQ(T(2004, 5, 1, 0, 0).DayOfWeek(), 7);  // a Saturday
    EXPECT_EQ(T(2004, 5, 2, 0, 0).DayOfWeek(), 1);
    EXPECT_THROW(T(0, 0, 0, 0, 0).ToDateTime(), ConvertError);
    EXPECT_THROW(T(2003, 2, 29, 0, 0).ToDateTime(), ConvertError);
    EXPECT_THROW(T(2004, 5, 1, 24, 0).ToDateTime(), ConvertError);

    TDateTimeCtrl v = T(1, 2, 3, 4, 5);
    v.SetDate(DateTime{2004, 5, 1, 21, 30, 45});
    ExpectFields(v, 2004, 5, 1, 4, 5);
    v.SetDateTime(DateTime{2004, 5, 1, 21, 30, 45});
    ExpectFields(v, 2004, 5, 1, 21, 30);
}

TEST(DateTimeCtrl, IsWithinIncludesBounds) {
    const TDateTimeCtrl other = T(2004, 1, 1, 0, 0);
    struct {
        TDateTimeCtrl value;
        int n;
        bool within;
    } cases[] = {
        {T(2004, 1, 1, 0, 0), 0, true},      {T(2004, 1, 1, 0, 1), 0, false},
        {T(2003, 12, 31, 23, 59), 0, false}, {T(2003, 12, 31, 23, 55), 5, true},
        {T(2004, 1, 1, 0, 5), 5, true},      {T(2004, 1, 1, 0, 6), 5, false},
        {T(2003, 12, 31, 23, 54), 5, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.IsWithin(other, c.n), c.within) << c.n;
}

TEST(MinutesBetween, SignedCountAndLimit) {
    int m = 0;
    const TDateTimeCtrl farLimit = T(2004, 6, 1, 0, 0);
    EXPECT_TRUE(MinutesBetween(T(2004, 5, 1, 10, 0), T(2004, 5, 1, 9, 30), farLimit, m));
    EXPECT_EQ(m, 30);
    EXPECT_TRUE(MinutesBetween(T(2004, 5, 1, 9, 30), T(2004, 5, 1, 10, 0), farLimit, m));
    EXPECT_EQ(m, -30);
    m = 999;
    EXPECT_FALSE(
        MinutesBetween(T(2004, 5, 1, 10, 0), T(2004, 5, 1, 9, 30), T(2004, 5, 1, 9, 45), m));
    EXPECT_EQ(m, 999);  // untouched on failure
    // Across midnight and a month end.
    EXPECT_TRUE(MinutesBetween(T(2004, 3, 1, 1, 15), T(2004, 2, 29, 23, 0), farLimit, m));
    EXPECT_EQ(m, 135);
    EXPECT_TRUE(MinutesBetween(T(2004, 5, 3, 4, 0), T(2004, 5, 1, 4, 0), farLimit, m));
    EXPECT_EQ(m, 2 * 1440);
    EXPECT_TRUE(MinutesBetween(T(2004, 5, 1, 4, 0), T(2004, 5, 1, 4, 0), farLimit, m));
    EXPECT_EQ(m, 0);
    // A field out of range can never be reached by stepping: refused, not looped on.
    EXPECT_FALSE(MinutesBetween(T(2004, 5, 1, 10, 75), T(2004, 5, 1, 9, 30), farLimit, m));
}

TEST(MinutesToReservation, WeeklyAndOneOff) {
    const TDateTimeCtrl sunday2000 = T(2004, 5, 2, 20, 0);  // 2004-05-02 is a Sunday
    const TDateTimeCtrl monday2100 = T(2004, 4, 1, 21, 0);  // date of a weekly one is ignored
    auto mondays = [](int weekday) { return weekday == 2; };
    int off = 0;
    EXPECT_TRUE(MinutesToReservation(sunday2000, 1501, monday2100, mondays, off));
    EXPECT_EQ(off, 1500);
    EXPECT_TRUE(MinutesToReservation(sunday2000, 3000, monday2100, mondays, off));
    EXPECT_EQ(off, 1500);
    EXPECT_FALSE(MinutesToReservation(sunday2000, 1500, monday2100, mondays, off));

    EXPECT_TRUE(MinutesToReservation(sunday2000, 60, T(2004, 5, 2, 20, 30), nullptr, off));
    EXPECT_EQ(off, 30);
    // An hour before start is still found, as a negative offset.
    EXPECT_TRUE(MinutesToReservation(sunday2000, 60, T(2004, 5, 2, 19, 15), nullptr, off));
    EXPECT_EQ(off, -45);
    // A one-off on another day of the month is found a day later.
    EXPECT_TRUE(MinutesToReservation(sunday2000, 3000, T(2004, 5, 3, 20, 30), nullptr, off));
    EXPECT_EQ(off, 1470);
    EXPECT_FALSE(MinutesToReservation(sunday2000, 1000, T(2004, 5, 3, 20, 30), nullptr, off));
}

TEST(DataDateTime, TakesTheClockAtCreationAndEverySecond) {
    FakeClock clock;
    ManualTimers timers;
    clock.now = {2004, 5, 1, 21, 0, 59};
    auto now = std::make_unique<TDataDateTime>(clock, timers);
    ExpectFields(*now, 2004, 5, 1, 21, 0);
    clock.now = {2004, 5, 1, 21, 1, 0};
    EXPECT_EQ(timers.Tick(500), 0);
    ExpectFields(*now, 2004, 5, 1, 21, 0);
    EXPECT_EQ(timers.Tick(1000), 1);
    ExpectFields(*now, 2004, 5, 1, 21, 1);
    now.reset();
    EXPECT_EQ(timers.TickAll(), 0);  // the timer went with the clock
}

struct Heard {
    std::vector<std::pair<TMultiEventReceive*, TDataTvItem*>> calls;
    TMultiEventReceive::Handler Handler() {
        return [this](TMultiEventReceive& r, TDataTvItem* item) { calls.push_back({&r, item}); };
    }
};

TDataTvItem* Item(int n) { return reinterpret_cast<TDataTvItem*>(static_cast<uintptr_t>(n * 16)); }

TEST(MultiEvent, BroadcastReachesLiveReceiversInOrder) {
    Heard heard;
    TMultiEventSend sender;
    sender.Broadcast(Item(1));  // nobody listens: nothing happens

    TMultiEventReceive a(heard.Handler()), silent;
    auto b = std::make_unique<TMultiEventReceive>(heard.Handler());
    sender.AddReceiver(a);
    sender.AddReceiver(silent);  // no handler: skipped
    sender.AddReceiver(*b);
    sender.AddReceiver(a);  // already there
    EXPECT_EQ(sender.ReceiverCount(), 3);
    sender.Broadcast(Item(2));
    ASSERT_EQ(heard.calls.size(), 2u);
    EXPECT_EQ(heard.calls[0], std::make_pair(&a, Item(2)));
    EXPECT_EQ(heard.calls[1], std::make_pair(b.get(), Item(2)));

    b.reset();  // destroyed without being removed
    heard.calls.clear();
    sender.Broadcast(Item(3));
    ASSERT_EQ(heard.calls.size(), 1u);
    EXPECT_EQ(heard.calls[0].first, &a);

    sender.RemoveReceiver(a);
    heard.calls.clear();
    sender.Broadcast(Item(4));
    EXPECT_TRUE(heard.calls.empty());
}

TEST(MultiEvent, HandlerThatDestroysAnotherReceiverIsSafe) {
    TMultiEventSend sender;
    int secondCalls = 0;
    auto second = std::make_unique<TMultiEventReceive>(
        [&](TMultiEventReceive&, TDataTvItem*) { ++secondCalls; });
    TMultiEventReceive first([&](TMultiEventReceive&, TDataTvItem*) { second.reset(); });
    sender.AddReceiver(first);
    sender.AddReceiver(*second);
    sender.Broadcast(Item(1));
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(sender.ReceiverCount(), 1);
}

TEST(MultiEvent, SetSenderMovesAndSenderDestructionDetaches) {
    Heard heard;
    TMultiEventReceive r(heard.Handler());
    auto s1 = std::make_unique<TMultiEventSend>();
    TMultiEventSend s2;
    r.SetSender(s1.get());
    EXPECT_EQ(r.Sender(), s1.get());
    r.SetSender(&s2);
    EXPECT_EQ(s1->ReceiverCount(), 0);
    EXPECT_TRUE(s2.Has(r));
    s1->AddReceiver(r);  // also listed directly on another sender
    s1.reset();
    EXPECT_EQ(r.Sender(), &s2);
    s2.Broadcast(Item(5));
    EXPECT_EQ(heard.calls.size(), 1u);

    auto s3 = std::make_unique<TMultiEventSend>();
    r.SetSender(s3.get());
    s3.reset();
    EXPECT_EQ(r.Sender(), nullptr);
    r.SetSender(nullptr);  // nothing to detach from: fine
}

}  // namespace
