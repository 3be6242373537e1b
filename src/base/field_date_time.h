#pragma once
// Date-time as separate calendar fields stepped by field arithmetic, and the
// application clock.

#include <functional>
#include <memory>
#include <vector>

#include "base/date_time.h"
#include "base/platform.h"

class TStringListEx;


// Year, month, day, hour and minute, minute resolution. Programme and reservation
// times derive from it.
class TDateTimeCtrl {
public:
    int Yer = 0;
    int Mon = 0;
    int Day = 0;
    int Hou = 0;
    int Min = 0;

    TDateTimeCtrl() = default;
    TDateTimeCtrl(int year, int month, int day, int hour, int minute)
        : Yer(year), Mon(month), Day(day), Hou(hour), Min(minute) {}
    virtual ~TDateTimeCtrl() = default;
    TDateTimeCtrl(const TDateTimeCtrl&) = default;

    // The five fields under the keys "Yer", "Mon", "Day", "Hou", "Min" of a keyed record;
    // a missing key keeps the field's value.
    void ReadFields(const TStringListEx& record);
    void WriteFields(TStringListEx& record) const;
    TDateTimeCtrl& operator=(const TDateTimeCtrl&) = default;

    void Assign(const TDateTimeCtrl& other);
    // -1, 0 or 1, comparing year, month, day, hour, minute in that order.
    int Compare(const TDateTimeCtrl& other) const;
    // Throws ConvertError when the fields are not a real date and time.
    DateTime ToDateTime() const;
    DateTime ToDate() const;
    DateTime ToTime() const;
    int MinuteOfDay() const { return Hou * 60 + Min; }
    int DayOfWeek() const;  // 1 Sunday .. 7 Saturday

    void SetFields(int year, int month, int day, int hour, int minute);
    void SetDate(const DateTime& value);
    void SetDateTime(const DateTime& value);

    // Step n times with carry (a count of 0 or less does nothing).
    void IncMinutes(int n);
    void IncHours(int n);
    void IncDays(int n);
    void DecMinutes(int n);
    void DecHours(int n);
    void DecDays(int n);

    // other - n minutes <= this <= other + n minutes.
    bool IsWithin(const TDateTimeCtrl& other, int n) const;

    // Fields inside their calendar ranges (day checked against 1..31 only).
    bool FieldsInRange() const;

private:
    void StepMinute();
    void StepHour();
    void StepDay();
    void BackMinute();
    void BackHour();
    void BackDay();
};

// The application clock: "now" at minute resolution, refreshed every second.
class TDataDateTime final : public TDateTimeCtrl {
public:
    TDataDateTime(IClock& clock, ITimerFactory& timers);
    ~TDataDateTime() override;
    TDataDateTime(const TDataDateTime&) = delete;
    TDataDateTime& operator=(const TDataDateTime&) = delete;

    // Takes the clock's current time now (the timer does this every second).
    void Refresh();

private:
    IClock& clock_;
    std::unique_ptr<ITimer> timer_;
};

// Signed minutes from b to a (positive when a is later), counted by stepping.
// False when the stepping reaches `limit` first, or when a or b is not a real time.
// Only the day of the month is compared, so spans must be shorter than a month.
bool MinutesBetween(const TDateTimeCtrl& a, const TDateTimeCtrl& b, const TDateTimeCtrl& limit,
                    int& minutes);

// Offset in minutes from `start` of the next occurrence of a reservation `time`,
// searching from 60 minutes before start up to start + window minutes. `repeatsOn`
// tells the weekdays (1 Sunday .. 7 Saturday) of a repeating reservation; leave it
// empty for a one-off, which must fall on the day of the month of `time`.
bool MinutesToReservation(const TDateTimeCtrl& start, int window, const TDateTimeCtrl& time,
                          const std::function<bool(int weekday)>& repeatsOn, int& offset);
