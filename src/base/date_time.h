#pragma once
// A calendar date-time value with second resolution (the "date-time" of the data
// files) and the fixed text form used in them.

#include <compare>
#include <string>
#include <string_view>

struct DateTime {
    int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;

    auto operator<=>(const DateTime&) const = default;

    bool IsValid() const;
    int DayOfWeek() const;  // 1 Sunday .. 7 Saturday
    DateTime DatePart() const { return {Year, Month, Day, 0, 0, 0}; }
    DateTime TimePart() const { return {1899, 12, 30, Hour, Minute, Second}; }
    // Days since 1970-01-01 of the date part (proleptic Gregorian).
    long long DayNumber() const;
    static DateTime FromDayNumber(long long days);
    DateTime AddDays(long long days) const;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The "short date and time" text of the data files. It is fixed and independent of
// the machine's locale: the Japanese Windows default "yyyy/mm/dd hh:nn:ss"
// (e.g. "2004/05/01 21:00:00"). Reading also accepts one-digit fields, a missing
// seconds part and a date alone.
std::string FormatShortDateTime(const DateTime& value);
// Throws ConvertError (store/sjis.h) when the text is not such a date-time.
DateTime ParseShortDateTime(std::string_view text);
