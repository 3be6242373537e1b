#pragma once
// Date-time as separate calendar fields stepped by field arithmetic, and the
// application clock.

#include <functional>
#include <memory>
#include <vector>

#include "base/date_time.h"
#include "base/platform.h"

class KeyedRecord;

// Year, month, day, hour and minute, minute resolution. Programme and reservation
// times derive from it.
class FieldDateTime {
public:
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;

    FieldDateTime() = default;
    FieldDateTime(int y, int mo, int d, int h, int mi)
        : year(y), month(mo), day(d), hour(h), minute(mi) {}
    virtual ~FieldDateTime() = default;
    FieldDateTime(const FieldDateTime&) = default;

    // The five fields under the keys "Yer", "Mon", "Day", "Hou", "Min" of a keyed record;
    // a missing key keeps the field's value.
    void readFields(const KeyedRecord& record);
    void writeFields(KeyedRecord& record) const;
    FieldDateTime& operator=(const FieldDateTime&) = default;

    void assign(const FieldDateTime& other);
    // -1, 0 or 1, comparing year, month, day, hour, minute in that order.
    int compare(const FieldDateTime& other) const;
    // Throws ConvertError when the fields are not a real date and time.
    DateTime toDateTime() const;
    DateTime toDate() const;
    DateTime toTime() const;
    int minuteOfDay() const { return hour * 60 + minute; }
    int dayOfWeek() const;  // 1 Sunday .. 7 Saturday

    void setFields(int year, int month, int day, int hour, int minute);
    void setDate(const DateTime& value);
    void setDateTime(const DateTime& value);

    // Step n times with carry (a count of 0 or less does nothing).
    void incMinutes(int n);
    void incHours(int n);
    void incDays(int n);
    void decMinutes(int n);
    void decHours(int n);
    void decDays(int n);

    // other - n minutes <= this <= other + n minutes.
    bool isWithin(const FieldDateTime& other, int n) const;

    // Fields inside their calendar ranges (day checked against 1..31 only).
    bool fieldsInRange() const;

private:
    void stepMinute();
    void stepHour();
    void stepDay();
    void backMinute();
    void backHour();
    void backDay();
};

// The application clock: "now" at minute resolution, refreshed every second.
class AppClock final : public FieldDateTime {
public:
    AppClock(IClock& clock, ITimerFactory& timers);
    ~AppClock() override;
    AppClock(const AppClock&) = delete;
    AppClock& operator=(const AppClock&) = delete;

    // Takes the clock's current time now (the timer does this every second).
    void refresh();

private:
    IClock& clock_;
    std::unique_ptr<ITimer> timer_;
};

// Signed minutes from b to a (positive when a is later), counted by stepping.
// False when the stepping reaches `limit` first, or when a or b is not a real time.
// Only the day of the month is compared, so spans must be shorter than a month.
bool minutesBetween(const FieldDateTime& a, const FieldDateTime& b, const FieldDateTime& limit,
                    int& minutes);

// Offset in minutes from `start` of the next occurrence of a reservation `time`,
// searching from 60 minutes before start up to start + window minutes. `repeatsOn`
// tells the weekdays (1 Sunday .. 7 Saturday) of a repeating reservation; leave it
// empty for a one-off, which must fall on the day of the month of `time`.
bool minutesToReservation(const FieldDateTime& start, int window, const FieldDateTime& time,
                          const std::function<bool(int weekday)>& repeatsOn, int& offset);
