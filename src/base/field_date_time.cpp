#include "base/field_date_time.h"

#include <algorithm>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

namespace {

// February is 28 or 29; a month outside 1..12 has no days, which makes the day
// steps below carry at once instead of reading outside a table.
int monthDays(int year, int month) { return daysInMonth(year, month); }

}  // namespace

void TDateTimeCtrl::assign(const TDateTimeCtrl& other) {
    yer = other.yer;
    mon = other.mon;
    day = other.day;
    hou = other.hou;
    min = other.min;
}

int TDateTimeCtrl::compare(const TDateTimeCtrl& other) const {
    const int mine[] = {yer, mon, day, hou, min};
    const int theirs[] = {other.yer, other.mon, other.day, other.hou, other.min};
    for (int i = 0; i < 5; ++i) {
        if (mine[i] < theirs[i]) return -1;
        if (mine[i] > theirs[i]) return 1;
    }
    return 0;
}

DateTime TDateTimeCtrl::toDateTime() const {
    DateTime v{yer, mon, day, hou, min, 0};
    if (yer < 0 || yer > 65535 || !v.isValid()) throw ConvertError("not a valid date and time");
    return v;
}

DateTime TDateTimeCtrl::toDate() const { return toDateTime().datePart(); }

DateTime TDateTimeCtrl::toTime() const { return toDateTime().timePart(); }

int TDateTimeCtrl::dayOfWeek() const { return DateTime{yer, mon, day, 0, 0, 0}.dayOfWeek(); }

void TDateTimeCtrl::setFields(int year, int month, int dayOfMonth, int hour, int minute) {
    yer = year;
    mon = month;
    day = dayOfMonth;
    hou = hour;
    min = minute;
}

void TDateTimeCtrl::setDate(const DateTime& value) {
    yer = value.year;
    mon = value.month;
    day = value.day;
}

void TDateTimeCtrl::setDateTime(const DateTime& value) {
    setDate(value);
    hou = value.hour;
    min = value.minute;
}

void TDateTimeCtrl::stepMinute() {
    if (min == 59) {
        min = 0;
        stepHour();
    } else {
        ++min;
    }
}

void TDateTimeCtrl::stepHour() {
    if (hou == 23) {
        hou = 0;
        stepDay();
    } else {
        ++hou;
    }
}

void TDateTimeCtrl::stepDay() {
    ++day;
    if (day > monthDays(yer, mon)) {
        day = 1;
        ++mon;
        if (mon > 12) {
            mon = 1;
            ++yer;
        }
    }
}

void TDateTimeCtrl::backMinute() {
    if (min == 0) {
        min = 59;
        backHour();
    } else {
        --min;
    }
}

void TDateTimeCtrl::backHour() {
    if (hou == 0) {
        hou = 23;
        backDay();
    } else {
        --hou;
    }
}

void TDateTimeCtrl::backDay() {
    --day;
    if (day <= 0) {
        --mon;
        if (mon <= 0) {
            mon = 12;
            --yer;
        }
        day = monthDays(yer, mon);
    }
}

void TDateTimeCtrl::incMinutes(int n) {
    for (int i = 0; i < n; ++i) stepMinute();
}

void TDateTimeCtrl::incHours(int n) {
    for (int i = 0; i < n; ++i) stepHour();
}

void TDateTimeCtrl::incDays(int n) {
    for (int i = 0; i < n; ++i) stepDay();
}

void TDateTimeCtrl::decMinutes(int n) {
    for (int i = 0; i < n; ++i) backMinute();
}

void TDateTimeCtrl::decHours(int n) {
    for (int i = 0; i < n; ++i) backHour();
}

void TDateTimeCtrl::decDays(int n) {
    for (int i = 0; i < n; ++i) backDay();
}

bool TDateTimeCtrl::isWithin(const TDateTimeCtrl& other, int n) const {
    TDateTimeCtrl bound(other);
    bound.decMinutes(n);
    if (compare(bound) < 0) return false;
    bound.assign(other);
    bound.incMinutes(n);
    return compare(bound) <= 0;
}

bool TDateTimeCtrl::fieldsInRange() const {
    return mon >= 1 && mon <= 12 && day >= 1 && day <= 31 && hou >= 0 && hou <= 23 && min >= 0 &&
           min <= 59;
}

TDataDateTime::TDataDateTime(IClock& clock, ITimerFactory& timers)
    : clock_(clock), timer_(timers.createTimer()) {
    refresh();
    timer_->onTimer = [this] { refresh(); };
    timer_->setInterval(1000);
    timer_->setEnabled(true);
}

TDataDateTime::~TDataDateTime() {
    timer_->setEnabled(false);
    timer_->onTimer = nullptr;
}

void TDataDateTime::refresh() { setDateTime(clock_.now()); }

bool minutesBetween(const TDateTimeCtrl& a, const TDateTimeCtrl& b, const TDateTimeCtrl& limit,
                    int& minutes) {
    // Fields outside their ranges would never meet while stepping.
    if (!a.fieldsInRange() || !b.fieldsInRange()) return false;
    bool aLater = a.compare(b) > 0;
    TDateTimeCtrl cursor(aLater ? b : a);
    const TDateTimeCtrl& target = aLater ? a : b;
    int count = 0;
    for (;;) {
        if (limit.compare(cursor) <= 0) return false;
        if (target.min != cursor.min) {
            cursor.incMinutes(1);
            count += 1;
        } else if (target.hou != cursor.hou) {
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

bool minutesToReservation(const TDateTimeCtrl& start, int window, const TDateTimeCtrl& time,
                          const std::function<bool(int weekday)>& repeatsOn, int& offset) {
    if (!start.fieldsInRange()) return false;
    TDateTimeCtrl cursor(start);
    cursor.decHours(1);
    int off = -60;
    while (off < window) {
        if (time.min != cursor.min) {
            cursor.incMinutes(1);
            off += 1;
        } else if (time.hou != cursor.hou) {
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
    return false;
}

void TDateTimeCtrl::readFields(const TStringListEx& record) {
    yer = record.readInteger("Yer", yer);
    mon = record.readInteger("Mon", mon);
    day = record.readInteger("Day", day);
    hou = record.readInteger("Hou", hou);
    min = record.readInteger("Min", min);
}

void TDateTimeCtrl::writeFields(TStringListEx& record) const {
    record.writeInteger("Yer", yer);
    record.writeInteger("Mon", mon);
    record.writeInteger("Day", day);
    record.writeInteger("Hou", hou);
    record.writeInteger("Min", min);
}
