/*
 * Minute-resolution date-time kept as separate fields that may be out of range. Values are
 * compared field by field, stepped with carries from minute to year, and measured for minute
 * distances by walking a cursor. The fields can also be read from or written to a keyed record.
 * The n-step helpers loop single steps, so their cost grows with n. AppClock keeps such a value
 * set to the clock's time, refreshed each second by a timer.
 */
#include "base/field_date_time.h"

#include <algorithm>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

namespace {

// February is 28 or 29; a month outside 1..12 has no days, which makes the day
// steps below carry at once instead of reading outside a table.
int monthDays(int year, int month) { return daysInMonth(year, month); }

}  // namespace

void FieldDateTime::assign(const FieldDateTime& other) {
    year = other.year;
    month = other.month;
    day = other.day;
    hour = other.hour;
    minute = other.minute;
}

// Orders by year first, then month, day, hour and minute, so fields out of range still compare.
// The result is only -1, 0 or 1.
int FieldDateTime::compare(const FieldDateTime& other) const {
    const int mine[] = {year, month, day, hour, minute};
    const int theirs[] = {other.year, other.month, other.day, other.hour, other.minute};
    for (int i = 0; i < 5; ++i) {
        if (mine[i] < theirs[i]) return -1;
        if (mine[i] > theirs[i]) return 1;
    }
    return 0;
}

DateTime FieldDateTime::toDateTime() const {
    DateTime v{year, month, day, hour, minute, 0};
    // Seconds are always 0. Fields out of range throw ConvertError instead of being normalized.
    if (year < 0 || year > 65535 || !v.isValid()) throw ConvertError("not a valid date and time");
    return v;
}

DateTime FieldDateTime::toDate() const { return toDateTime().datePart(); }

DateTime FieldDateTime::toTime() const { return toDateTime().timePart(); }

int FieldDateTime::dayOfWeek() const { return DateTime{year, month, day, 0, 0, 0}.dayOfWeek(); }

void FieldDateTime::setFields(int y, int mo, int d, int h, int mi) {
    year = y;
    month = mo;
    day = d;
    hour = h;
    minute = mi;
}

void FieldDateTime::setDate(const DateTime& value) {
    year = value.year;
    month = value.month;
    day = value.day;
}

void FieldDateTime::setDateTime(const DateTime& value) {
    setDate(value);
    hour = value.hour;
    minute = value.minute;
}

// Carries through the hour and day: 2023-12-31 23:59 becomes 2024-01-01 00:00.
void FieldDateTime::stepMinute() {
    if (minute == 59) {
        minute = 0;
        stepHour();
    } else {
        ++minute;
    }
}

void FieldDateTime::stepHour() {
    if (hour == 23) {
        hour = 0;
        stepDay();
    } else {
        ++hour;
    }
}

// Feb 28 moves to Feb 29 in 2024, but to Mar 1 in 2023.
void FieldDateTime::stepDay() {
    ++day;
    if (day > monthDays(year, month)) {
        day = 1;
        ++month;
        if (month > 12) {
            month = 1;
            ++year;
        }
    }
}

void FieldDateTime::backMinute() {
    if (minute == 0) {
        minute = 59;
        backHour();
    } else {
        --minute;
    }
}

void FieldDateTime::backHour() {
    if (hour == 0) {
        hour = 23;
        backDay();
    } else {
        --hour;
    }
}

void FieldDateTime::backDay() {
    --day;
    if (day <= 0) {
        --month;
        if (month <= 0) {
            month = 12;
            --year;
        }
        // Going back from the 1st lands on the previous month's last day, and going back from Jan
        // 1 lands on Dec 31 of the year before.
        day = monthDays(year, month);
    }
}

void FieldDateTime::incMinutes(int n) {
    // A count of zero or less changes nothing.
    for (int i = 0; i < n; ++i) stepMinute();
}

void FieldDateTime::incHours(int n) {
    for (int i = 0; i < n; ++i) stepHour();
}

void FieldDateTime::incDays(int n) {
    for (int i = 0; i < n; ++i) stepDay();
}

void FieldDateTime::decMinutes(int n) {
    for (int i = 0; i < n; ++i) backMinute();
}

void FieldDateTime::decHours(int n) {
    for (int i = 0; i < n; ++i) backHour();
}

void FieldDateTime::decDays(int n) {
    for (int i = 0; i < n; ++i) backDay();
}

bool FieldDateTime::isWithin(const FieldDateTime& other, int n) const {
    // Both bounds are inclusive: with n 5 and other at 10:00, every time from 09:55 through 10:05
    // is within.
    FieldDateTime bound(other);
    bound.decMinutes(n);
    if (compare(bound) < 0) return false;
    bound.assign(other);
    bound.incMinutes(n);
    return compare(bound) <= 0;
}

// The day is only checked against 31, not against the month's length, so Feb 31 passes.
bool FieldDateTime::fieldsInRange() const {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
           minute >= 0 && minute <= 59;
}

AppClock::AppClock(IClock& clock, ITimerFactory& timers)
    : clock_(clock), timer_(timers.createTimer()) {
    // Sets the time at once so that it is right before the first tick.
    refresh();
    timer_->onTimer = [this] { refresh(); };
    timer_->setInterval(1000);
    timer_->setEnabled(true);
}

AppClock::~AppClock() {
    // Stops the timer and drops the callback so that no tick reaches this object once it is
    // destroyed.
    timer_->setEnabled(false);
    timer_->onTimer = nullptr;
}

void AppClock::refresh() { setDateTime(clock_.now()); }

bool minutesBetween(const FieldDateTime& a, const FieldDateTime& b, const FieldDateTime& limit,
                    int& minutes) {
    // Fields outside their ranges would never meet while stepping.
    if (!a.fieldsInRange() || !b.fieldsInRange()) return false;
    // Steps from the earlier value to the later one: minutes until they match, then whole hours,
    // then whole days until the day field matches. With a = 10:30 and b = 09:00 on one day, this
    // gives 30 + 60 = 90; the result is negative when b is the later one.
    bool aLater = a.compare(b) > 0;
    FieldDateTime cursor(aLater ? b : a);
    const FieldDateTime& target = aLater ? a : b;
    int count = 0;
    for (;;) {
        // Returns false once the cursor reaches limit, which bounds the walk.
        if (limit.compare(cursor) <= 0) return false;
        if (target.minute != cursor.minute) {
            cursor.incMinutes(1);
            count += 1;
        } else if (target.hour != cursor.hour) {
            cursor.incHours(1);
            count += 60;
        } else if (target.day == cursor.day) {
            break;
        } else {
            cursor.incDays(1);
            count += 1440;
        }
    }
    minutes = aLater ? count : -count;
    return true;
}

bool minutesToReservation(const FieldDateTime& start, int window, const FieldDateTime& time,
                          const std::function<bool(int weekday)>& repeatsOn, int& offset) {
    if (!start.fieldsInRange()) return false;
    // Starts an hour before start at offset -60, so a time up to an hour earlier still counts.
    // With start 21:00 and time 20:30 on the same day, it takes 30 minute steps and gives offset
    // -30.
    FieldDateTime cursor(start);
    cursor.decHours(1);
    int off = -60;
    while (off < window) {
        if (time.minute != cursor.minute) {
            cursor.incMinutes(1);
            off += 1;
        } else if (time.hour != cursor.hour) {
            cursor.incHours(1);
            off += 60;
        } else if (repeatsOn ? repeatsOn(cursor.dayOfWeek()) : time.day == cursor.day) {
            offset = off;
            return true;
        } else {
            cursor.incDays(1);
            off += 1440;
        }
    }
    // No match was found before window minutes after start.
    return false;
}

void FieldDateTime::readFields(const KeyedRecord& record) {
    // Each missing key keeps the field's current value.
    year = record.readInteger("Yer", year);
    month = record.readInteger("Mon", month);
    day = record.readInteger("Day", day);
    hour = record.readInteger("Hou", hour);
    minute = record.readInteger("Min", minute);
}

void FieldDateTime::writeFields(KeyedRecord& record) const {
    // Uses the same keys that readFields looks for, so the written values read back.
    record.writeInteger("Yer", year);
    record.writeInteger("Mon", month);
    record.writeInteger("Day", day);
    record.writeInteger("Hou", hour);
    record.writeInteger("Min", minute);
}
