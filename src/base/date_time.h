#pragma once
// A calendar date-time value with second resolution (the "date-time" of the data
// files) and the fixed text form used in them.

#include <compare>
#include <string>
#include <string_view>

struct DateTime {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;

    auto operator<=>(const DateTime&) const = default;

    bool isValid() const;
    int dayOfWeek() const;  // 1 Sunday .. 7 Saturday
    DateTime datePart() const { return {year, month, day, 0, 0, 0}; }
    DateTime timePart() const { return {1899, 12, 30, hour, minute, second}; }
    // Days since 1970-01-01 of the date part (proleptic Gregorian).
    long long dayNumber() const;
    static DateTime fromDayNumber(long long days);
    DateTime addDays(long long days) const;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// The "short date and time" text of the data files. It is fixed and independent of
// the machine's locale: the Japanese Windows default "yyyy/mm/dd hh:nn:ss"
// (e.g. "2004/05/01 21:00:00"). Reading also accepts one-digit fields, a missing
// seconds part and a date alone.
std::string formatShortDateTime(const DateTime& value);
// Throws ConvertError (store/sjis.h) when the text is not such a date-time.
DateTime parseShortDateTime(std::string_view text);
