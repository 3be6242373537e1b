/*
 * Tests FieldDateTime, a year, month, day, hour and minute value that steps by whole minutes,
 * hours or days and carries across months, years and leap days. They also cover minutesBetween and
 * minutesToReservation, which count minutes between two such values, and AppClock, which refreshes
 * its fields from a clock through a timer. The last group covers ProgrammeBroadcast and
 * ProgrammeReceiver, which unlink from each other when either side is destroyed, even in the
 * middle of a broadcast. Values are built with t and checked with expectFields, which compares all
 * five fields in one call.
 */
#include "base/field_date_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/broadcast.h"
#include "base/text_encoding.h"
#include "fakes.h"

namespace {

// Keeps each case table to one line per case. Seconds are not part of the value.
FieldDateTime t(int y, int mo, int d, int h, int mi) { return FieldDateTime(y, mo, d, h, mi); }

void expectFields(const FieldDateTime& v, int y, int mo, int d, int h, int mi) {
    // compare gives 0 only when all five fields agree. The streamed text shows the actual value
    // when they differ.
    EXPECT_EQ(v.compare(t(y, mo, d, h, mi)), 0)
        << v.year << "-" << v.month << "-" << v.day << " " << v.hour << ":" << v.minute;
}

// Each case applies n steps of one unit and names the result. For example, 1500 minutes from 05-01
// 00:00 is 1440 (one day) plus 60, giving 05-02 01:00.
TEST(DateTimeCtrl, SteppingCarriesAcrossMonthsYearsAndLeapDays) {
    struct Case {
        FieldDateTime from;
        enum { Minute, Hour, Day } unit;
        int n;  // positive: Inc, negative: Dec
        FieldDateTime to;
    } cases[] = {
        {t(2004, 2, 28, 23, 59), Case::Minute, 1, t(2004, 2, 29, 0, 0)},
        {t(2003, 2, 28, 23, 59), Case::Minute, 1, t(2003, 3, 1, 0, 0)},
        {t(2000, 1, 1, 0, 0), Case::Minute, -1, t(1999, 12, 31, 23, 59)},
        {t(2000, 2, 28, 12, 0), Case::Day, 1, t(2000, 2, 29, 12, 0)},  // 400-year leap
        {t(1900, 2, 28, 12, 0), Case::Day, 1, t(1900, 3, 1, 12, 0)},   // century, no leap
        {t(2004, 3, 1, 0, 30), Case::Hour, -1, t(2004, 2, 29, 23, 30)},
        {t(2003, 3, 1, 5, 0), Case::Day, -1, t(2003, 2, 28, 5, 0)},
        {t(2004, 12, 31, 22, 0), Case::Hour, 3, t(2005, 1, 1, 1, 0)},
        {t(2004, 1, 31, 0, 0), Case::Day, 30, t(2004, 3, 1, 0, 0)},
        {t(2004, 5, 1, 10, 0), Case::Minute, 0, t(2004, 5, 1, 10, 0)},  // zero does nothing
        {t(2004, 5, 1, 0, 0), Case::Minute, 1500, t(2004, 5, 2, 1, 0)},
    };
    for (const Case& c : cases) {
        FieldDateTime v(c.from);
        switch (c.unit) {
            case Case::Minute:
                // The sign of n picks inc or dec, and dec gets the magnitude, because a negative
                // count is ignored rather than reversing direction.
                c.n >= 0 ? v.incMinutes(c.n) : v.decMinutes(-c.n);
                break;
            case Case::Hour:
                c.n >= 0 ? v.incHours(c.n) : v.decHours(-c.n);
                break;
            case Case::Day:
                c.n >= 0 ? v.incDays(c.n) : v.decDays(-c.n);
                break;
        }
        expectFields(v, c.to.year, c.to.month, c.to.day, c.to.hour, c.to.minute);
    }
    // A negative count does nothing, in either direction.
    FieldDateTime v = t(2004, 5, 1, 10, 0);
    v.incMinutes(-5);
    v.decDays(-5);
    expectFields(v, 2004, 5, 1, 10, 0);
}

TEST(DateTimeCtrl, StepsOnImpossibleFieldsStayBounded) {
    // Month 13 has no days: the day step carries at once instead of reading outside a table.
    FieldDateTime v = t(2004, 13, 5, 0, 0);
    v.incDays(1);
    expectFields(v, 2005, 1, 1, 0, 0);
    // Month 0 carries the other way: one day back from its first day lands on the last day of
    // December of the year before.
    FieldDateTime w = t(2004, 0, 1, 0, 0);
    w.decDays(1);
    expectFields(w, 2003, 12, 31, 0, 0);
}

TEST(DateTimeCtrl, CompareConvertAndWeekday) {
    // compare returns -1, 0 or 1. Here the values differ only in the minute.
    EXPECT_EQ(t(2004, 5, 1, 10, 0).compare(t(2004, 5, 1, 10, 1)), -1);
    EXPECT_EQ(t(2005, 1, 1, 0, 0).compare(t(2004, 12, 31, 23, 59)), 1);
    EXPECT_EQ(t(2004, 5, 1, 21, 5).toDateTime(), (DateTime{2004, 5, 1, 21, 5, 0}));
    EXPECT_EQ(t(2004, 5, 1, 21, 5).toDate(), (DateTime{2004, 5, 1, 0, 0, 0}));
    // toTime keeps only the clock part and puts it on the fixed date 1899-12-30.
    EXPECT_EQ(t(2004, 5, 1, 21, 5).toTime(), (DateTime{1899, 12, 30, 21, 5, 0}));
    EXPECT_EQ(t(2004, 5, 1, 21, 5).minuteOfDay(), 21 * 60 + 5);
    EXPECT_EQ(t(2004, 5, 1, 0, 0).dayOfWeek(), 7);  // a Saturday
    // Weekdays run from Sunday as 1 to Saturday as 7.
    EXPECT_EQ(t(2004, 5, 2, 0, 0).dayOfWeek(), 1);
    // Conversion throws for fields that name no real moment: a zero date, Feb 29 in a non-leap
    // year, and hour 24.
    EXPECT_THROW(t(0, 0, 0, 0, 0).toDateTime(), ConvertError);
    EXPECT_THROW(t(2003, 2, 29, 0, 0).toDateTime(), ConvertError);
    EXPECT_THROW(t(2004, 5, 1, 24, 0).toDateTime(), ConvertError);

    FieldDateTime v = t(1, 2, 3, 4, 5);
    // setDate takes only year, month and day, so 4:05 survives. setDateTime then takes the hour
    // and minute as well and drops the seconds.
    v.setDate(DateTime{2004, 5, 1, 21, 30, 45});
    expectFields(v, 2004, 5, 1, 4, 5);
    v.setDateTime(DateTime{2004, 5, 1, 21, 30, 45});
    expectFields(v, 2004, 5, 1, 21, 30);
}

TEST(DateTimeCtrl, IsWithinIncludesBounds) {
    const FieldDateTime other = t(2004, 1, 1, 0, 0);
    struct {
        FieldDateTime value;
        int n;
        bool within;
    } cases[] = {
        {t(2004, 1, 1, 0, 0), 0, true},      {t(2004, 1, 1, 0, 1), 0, false},
        {t(2003, 12, 31, 23, 59), 0, false}, {t(2003, 12, 31, 23, 55), 5, true},
        {t(2004, 1, 1, 0, 5), 5, true},      {t(2004, 1, 1, 0, 6), 5, false},
        {t(2003, 12, 31, 23, 54), 5, false},
    };
    // isWithin is true when the value lies no more than n minutes from other on either side. 23:55
    // and 00:05 are exactly five minutes away and pass, while 23:54 and 00:06 fail.
    for (const auto& c : cases) EXPECT_EQ(c.value.isWithin(other, c.n), c.within) << c.n;
}

TEST(MinutesBetween, SignedCountAndLimit) {
    int m = 0;
    const FieldDateTime farLimit = t(2004, 6, 1, 0, 0);
    // The result is the first value minus the second, in minutes, so it is negative when the first
    // is earlier.
    EXPECT_TRUE(minutesBetween(t(2004, 5, 1, 10, 0), t(2004, 5, 1, 9, 30), farLimit, m));
    EXPECT_EQ(m, 30);
    EXPECT_TRUE(minutesBetween(t(2004, 5, 1, 9, 30), t(2004, 5, 1, 10, 0), farLimit, m));
    EXPECT_EQ(m, -30);
    m = 999;
    // When the limit lies between the two values, the count is refused.
    EXPECT_FALSE(
        minutesBetween(t(2004, 5, 1, 10, 0), t(2004, 5, 1, 9, 30), t(2004, 5, 1, 9, 45), m));
    EXPECT_EQ(m, 999);  // untouched on failure
    // Across midnight and a month end.
    EXPECT_TRUE(minutesBetween(t(2004, 3, 1, 1, 15), t(2004, 2, 29, 23, 0), farLimit, m));
    // 23:00 to midnight is 60 minutes, plus 1:15 on Mar 1, giving 135.
    EXPECT_EQ(m, 135);
    EXPECT_TRUE(minutesBetween(t(2004, 5, 3, 4, 0), t(2004, 5, 1, 4, 0), farLimit, m));
    EXPECT_EQ(m, 2 * 1440);
    EXPECT_TRUE(minutesBetween(t(2004, 5, 1, 4, 0), t(2004, 5, 1, 4, 0), farLimit, m));
    EXPECT_EQ(m, 0);
    // A field out of range can never be reached by stepping: refused, not looped on.
    EXPECT_FALSE(minutesBetween(t(2004, 5, 1, 10, 75), t(2004, 5, 1, 9, 30), farLimit, m));
}

TEST(MinutesToReservation, WeeklyAndOneOff) {
    const FieldDateTime sunday2000 = t(2004, 5, 2, 20, 0);  // 2004-05-02 is a Sunday
    const FieldDateTime monday2100 = t(2004, 4, 1, 21, 0);  // date of a weekly one is ignored
    auto mondays = [](int weekday) { return weekday == 2; };
    int off = 0;
    // The predicate gets the weekday number, with 2 meaning Monday. From Sunday 20:00 to Monday
    // 21:00 is 1440 + 60 = 1500 minutes. A window of 1501 finds it, but a window of exactly 1500
    // does not, so the end of the window is excluded.
    EXPECT_TRUE(minutesToReservation(sunday2000, 1501, monday2100, mondays, off));
    EXPECT_EQ(off, 1500);
    EXPECT_TRUE(minutesToReservation(sunday2000, 3000, monday2100, mondays, off));
    EXPECT_EQ(off, 1500);
    EXPECT_FALSE(minutesToReservation(sunday2000, 1500, monday2100, mondays, off));

    // A null predicate marks a one-off, whose full date counts.
    EXPECT_TRUE(minutesToReservation(sunday2000, 60, t(2004, 5, 2, 20, 30), nullptr, off));
    EXPECT_EQ(off, 30);
    // An hour before start is still found, as a negative offset.
    EXPECT_TRUE(minutesToReservation(sunday2000, 60, t(2004, 5, 2, 19, 15), nullptr, off));
    EXPECT_EQ(off, -45);
    // A one-off on another day of the month is found a day later.
    EXPECT_TRUE(minutesToReservation(sunday2000, 3000, t(2004, 5, 3, 20, 30), nullptr, off));
    // 05-02 20:00 to 05-03 20:30 is 1440 + 30 = 1470, which the 1000-minute window on the next
    // line cannot reach.
    EXPECT_EQ(off, 1470);
    EXPECT_FALSE(minutesToReservation(sunday2000, 1000, t(2004, 5, 3, 20, 30), nullptr, off));
}

TEST(Clock, TakesTheClockAtCreationAndEverySecond) {
    FakeClock clock;
    ManualTimers timers;
    clock.current = {2004, 5, 1, 21, 0, 59};
    // The clock is read at construction, and the 59 seconds are dropped.
    auto now = std::make_unique<AppClock>(clock, timers);
    expectFields(*now, 2004, 5, 1, 21, 0);
    clock.current = {2004, 5, 1, 21, 1, 0};
    // Half a second fires no timer. One second fires one, and the refresh then picks up 21:01.
    EXPECT_EQ(timers.tick(500), 0);
    expectFields(*now, 2004, 5, 1, 21, 0);
    EXPECT_EQ(timers.tick(1000), 1);
    expectFields(*now, 2004, 5, 1, 21, 1);
    now.reset();
    EXPECT_EQ(timers.tickAll(), 0);  // the timer went with the clock
}

// Records each handler call with its receiver and item, so tests can check order and which
// receivers were reached.
struct Heard {
    std::vector<std::pair<ProgrammeReceiver*, Programme*>> calls;
    ProgrammeReceiver::Handler handler() {
        return [this](ProgrammeReceiver& r, Programme* item) { calls.push_back({&r, item}); };
    }
};

// Builds distinct Programme pointers that the tests only compare.
Programme* item(int n) { return reinterpret_cast<Programme*>(static_cast<uintptr_t>(n * 16)); }

TEST(MultiEvent, BroadcastReachesLiveReceiversInOrder) {
    Heard heard;
    ProgrammeBroadcast sender;
    sender.broadcast(item(1));  // nobody listens: nothing happens

    // silent is built without a handler.
    ProgrammeReceiver a(heard.handler()), silent;
    auto b = std::make_unique<ProgrammeReceiver>(heard.handler());
    sender.addReceiver(a);
    sender.addReceiver(silent);  // no handler: skipped
    sender.addReceiver(*b);
    // Adding a receiver twice keeps a single entry, so the count is 3 and a is called once per
    // broadcast.
    sender.addReceiver(a);  // already there
    EXPECT_EQ(sender.receiverCount(), 3);
    sender.broadcast(item(2));
    ASSERT_EQ(heard.calls.size(), 2u);
    EXPECT_EQ(heard.calls[0], std::make_pair(&a, item(2)));
    EXPECT_EQ(heard.calls[1], std::make_pair(b.get(), item(2)));

    b.reset();  // destroyed without being removed
    heard.calls.clear();
    // b left the sender's list when it was destroyed, so only a is reached.
    sender.broadcast(item(3));
    ASSERT_EQ(heard.calls.size(), 1u);
    EXPECT_EQ(heard.calls[0].first, &a);

    sender.removeReceiver(a);
    heard.calls.clear();
    sender.broadcast(item(4));
    EXPECT_TRUE(heard.calls.empty());
}

TEST(MultiEvent, HandlerThatDestroysAnotherReceiverIsSafe) {
    ProgrammeBroadcast sender;
    int secondCalls = 0;
    auto second =
        std::make_unique<ProgrammeReceiver>([&](ProgrammeReceiver&, Programme*) { ++secondCalls; });
    // first destroys second during the same broadcast. second must then never be called and must
    // drop out of the list.
    ProgrammeReceiver first([&](ProgrammeReceiver&, Programme*) { second.reset(); });
    sender.addReceiver(first);
    sender.addReceiver(*second);
    sender.broadcast(item(1));
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(sender.receiverCount(), 1);
}

TEST(MultiEvent, SetSenderMovesAndSenderDestructionDetaches) {
    Heard heard;
    ProgrammeReceiver r(heard.handler());
    auto s1 = std::make_unique<ProgrammeBroadcast>();
    ProgrammeBroadcast s2;
    r.setSender(s1.get());
    EXPECT_EQ(r.sender(), s1.get());
    // setSender moves the receiver, removing it from its old sender.
    r.setSender(&s2);
    EXPECT_EQ(s1->receiverCount(), 0);
    EXPECT_TRUE(s2.has(r));
    s1->addReceiver(r);  // also listed directly on another sender
    // Destroying s1 drops the direct listing but leaves the receiver's sender as s2.
    s1.reset();
    EXPECT_EQ(r.sender(), &s2);
    s2.broadcast(item(5));
    // One call, because r is listed on s2 only once.
    EXPECT_EQ(heard.calls.size(), 1u);

    auto s3 = std::make_unique<ProgrammeBroadcast>();
    r.setSender(s3.get());
    s3.reset();
    // Destroying the current sender clears the receiver's sender to null.
    EXPECT_EQ(r.sender(), nullptr);
    r.setSender(nullptr);  // nothing to detach from: fine
}

}  // namespace
