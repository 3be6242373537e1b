/*
 * Calendar arithmetic for DateTime: leap years and month lengths, validity checks, and conversion
 * between a date and a day count from 1970-01-01. That day count is used for adding days and
 * finding the week day. The file also handles the fixed yyyy/mm/dd hh:nn:ss text form.
 */
#include "base/date_time.h"

#include <cstdio>

#include "base/text_encoding.h"

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 has no days, so isValid rejects any day in it.
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool DateTime::isValid() const {
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour >= 0 &&
           hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

// Howard Hinnant's days_from_civil / civil_from_days.
long long DateTime::dayNumber() const {
    // Counts years from March so that February's leap day falls at the year's end. For 1970-01-01
    // this gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 × 146097 + 135080 − 719468
    // = 0.
    long long y = year - (month <= 2 ? 1 : 0);
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long mp = (month + 9) % 12;
    long long doy = (153 * mp + 2) / 5 + day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

DateTime DateTime::fromDayNumber(long long z) {
    // The inverse of dayNumber, with the time fields set to zero. An input of 0 gives doe 135080,
    // yoe 369, doy 306 and mp 10, hence 1970-01-01.
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(y + (m <= 2 ? 1 : 0)), m, d, 0, 0, 0};
}

DateTime DateTime::addDays(long long days) const {
    DateTime r = fromDayNumber(dayNumber() + days);
    // Only the date moves, and the time of day is copied back.
    r.hour = hour;
    r.minute = minute;
    r.second = second;
    return r;
}

int DateTime::dayOfWeek() const {
    long long dn = dayNumber();  // 1970-01-01 was a Thursday (5)
    // Day 0 gives (0 + 4) % 7 + 1 = 5, Thursday. Negative days are wrapped back into 0..6 first.
    long long w = (dn + 4) % 7;
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

std::string formatShortDateTime(const DateTime& v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", v.year, v.month, v.day, v.hour,
                  v.minute, v.second);
    return buf;
}

DateTime parseShortDateTime(std::string_view text) {
    DateTime v{};
    size_t i = 0;
    // Reads at most maxDigits digits and needs at least one, so "2004/5/1 21:00" parses with
    // seconds 0.
    auto number = [&](int maxDigits) {
        size_t start = i;
        int n = 0;
        while (i < text.size() && i - start < static_cast<size_t>(maxDigits) && text[i] >= '0' &&
               text[i] <= '9')
            n = n * 10 + (text[i++] - '0');
        if (i == start)
            throw ConvertError("'" + std::string(text) + "' is not a valid date and time");
        return n;
    };
    auto expect = [&](char c) {
        if (i >= text.size() || text[i] != c)
            throw ConvertError("'" + std::string(text) + "' is not a valid date and time");
        ++i;
    };
    v.year = number(4);
    expect('/');
    v.month = number(2);
    expect('/');
    v.day = number(2);
    v.hour = v.minute = v.second = 0;
    if (i < text.size()) {
        expect(' ');
        v.hour = number(2);
        expect(':');
        v.minute = number(2);
        if (i < text.size()) {
            expect(':');
            v.second = number(2);
        }
    }
    // Trailing text, or an impossible date such as "2004/02/30", throws.
    if (i != text.size() || !v.isValid())
        throw ConvertError("'" + std::string(text) + "' is not a valid date and time");
    return v;
}
