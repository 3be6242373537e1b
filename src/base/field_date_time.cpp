#include "base/field_date_time.h"

#include <algorithm>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

namespace {

// February is 28 or 29; a month outside 1..12 has no days, which makes the day
// steps below carry at once instead of reading outside a table.
int MonthDays(int year, int month) { return DaysInMonth(year, month); }

}  // namespace

void TDateTimeCtrl::Assign(const TDateTimeCtrl& other) {
    Yer = other.Yer;
    Mon = other.Mon;
    Day = other.Day;
    Hou = other.Hou;
    Min = other.Min;
}

int TDateTimeCtrl::Compare(const TDateTimeCtrl& other) const {
    const int mine[] = {Yer, Mon, Day, Hou, Min};
    const int theirs[] = {other.Yer, other.Mon, other.Day, other.Hou, other.Min};
    for (int i = 0; i < 5; ++i) {
        if (mine[i] < theirs[i]) return -1;
        if (mine[i] > theirs[i]) return 1;
    }
    return 0;
}

DateTime TDateTimeCtrl::ToDateTime() const {
    DateTime v{Yer, Mon, Day, Hou, Min, 0};
    if (Yer < 0 || Yer > 65535 || !v.IsValid()) throw ConvertError("not a valid date and time");
    return v;
}

DateTime TDateTimeCtrl::ToDate() const { return ToDateTime().DatePart(); }

DateTime TDateTimeCtrl::ToTime() const { return ToDateTime().TimePart(); }

int TDateTimeCtrl::DayOfWeek() const { return DateTime{Yer, Mon, Day, 0, 0, 0}.DayOfWeek(); }

void TDateTimeCtrl::SetFields(int year, int month, int day, int hour, int minute) {
    Yer = year;
    Mon = month;
    Day = day;
    Hou = hour;
    Min = minute;
}

void TDateTimeCtrl::SetDate(const DateTime& value) {
    Yer = value.Year;
    Mon = value.Month;
    Day = value.Day;
}

void TDateTimeCtrl::SetDateTime(const DateTime& value) {
    SetDate(value);
    Hou = value.Hour;
    Min = value.Minute;
}

void TDateTimeCtrl::StepMinute() {
    if (Min == 59) {
        Min = 0;
        StepHour();
    } else {
        ++Min;
    }
}

void TDateTimeCtrl::StepHour() {
    if (Hou == 23) {
        Hou = 0;
        StepDay();
    } else {
        ++Hou;
    }
}

void TDateTimeCtrl::StepDay() {
    ++Day;
    if (Day > MonthDays(Yer, Mon)) {
        Day = 1;
        ++Mon;
        if (Mon > 12) {
            Mon = 1;
            ++Yer;
        }
    }
}

void TDateTimeCtrl::BackMinute() {
    if (Min == 0) {
        Min = 59;
        BackHour();
    } else {
        --Min;
    }
}

void TDateTimeCtrl::BackHour() {
    if (Hou == 0) {
        Hou = 23;
        BackDay();
    } else {
        --Hou;
    }
}

void TDateTimeCtrl::BackDay() {
    --Day;
    if (Day <= 0) {
        --Mon;
        if (Mon <= 0) {
            Mon = 12;
            --Yer;
        }
        Day = MonthDays(Yer, Mon);
    }
}

void TDateTimeCtrl::IncMinutes(int n) {
    for (int i = 0; i < n; ++i) StepMinute();
}

void TDateTimeCtrl::IncHours(int n) {
    for (int i = 0; i < n; ++i) StepHour();
}

void TDateTimeCtrl::IncDays(int n) {
    for (int i = 0; i < n; ++i) StepDay();
}

void TDateTimeCtrl::DecMinutes(int n) {
    for (int i = 0; i < n; ++i) BackMinute();
}

void TDateTimeCtrl::DecHours(int n) {
    for (int i = 0; i < n; ++i) BackHour();
}

void TDateTimeCtrl::DecDays(int n) {
    for (int i = 0; i < n; ++i) BackDay();
}

bool TDateTimeCtrl::IsWithin(const TDateTimeCtrl& other, int n) const {
    TDateTimeCtrl bound(other);
    bound.DecMinutes(n);
    if (Compare(bound) < 0) return false;
    bound.Assign(other);
    bound.IncMinutes(n);
    return Compare(bound) <= 0;
}

bool TDateTimeCtrl::FieldsInRange() const {
    return Mon >= 1 && Mon <= 12 && Day >= 1 && Day <= 31 && Hou >= 0 && Hou <= 23 && Min >= 0 &&
           Min <= 59;
}

TDataDateTime::TDataDateTime(IClock& clock, ITimerFactory& timers)
    : clock_(clock), timer_(timers.CreateTimer()) {
    Refresh();
    timer_->OnTimer = [this] { Refresh(); };
    timer_->SetInterval(1000);
    timer_->SetEnabled(true);
}

TDataDateTime::~TDataDateTime() {
    timer_->SetEnabled(false);
    timer_->OnTimer = nullptr;
}

void TDataDateTime::Refresh() { SetDateTime(clock_.Now()); }

bool MinutesBetween(const TDateTimeCtrl& a, const TDateTimeCtrl& b, const TDateTimeCtrl& limit,
                    int& minutes) {
    // Fields outside their ranges would never meet while stepping.
    if (!a.FieldsInRange() || !b.FieldsInRange()) return false;
    bool aLater = a.Compare(b) > 0;
    TDateTimeCtrl cursor(aLater ? b : a);
    const TDateTimeCtrl& target = aLater ? a : b;
    int count = 0;
    for (;;) {
        if (limit.Compare(cursor) <= 0) return false;
        if (target.Min != cursor.Min) {
            cursor.IncMinutes(1);
            count += 1;
        } else if (target.Hou != cursor.Hou) {
            cursor.IncHours(1);
            count += 60;
        } else if (target.Day == cursor.Day) {
            break;
        } else {
            cursor.IncDays(1);
            count += 1440;
        }
    }
    minutes = aLater ? count : -count;
    return true;
}

bool MinutesToReservation(const TDateTimeCtrl& start, int window, const TDateTimeCtrl& time,
                          const std::function<bool(int weekday)>& repeatsOn, int& offset) {
    if (!start.FieldsInRange()) return false;
    TDateTimeCtrl cursor(start);
    cursor.DecHours(1);
    int off = -60;
    while (off < window) {
        if (time.Min != cursor.Min) {
            cursor.IncMinutes(1);
            off += 1;
        } else if (time.Hou != cursor.Hou) {
            cursor.IncHours(1);
            off += 60;
        } else if (repeatsOn ? repeatsOn(cursor.DayOfWeek()) : time.Day == cursor.Day) {
            offset = off;
            return true;
        } else {
            cursor.IncDays(1);
            off += 1440;
        }
    }
    return false;
}

void TDateTimeCtrl::ReadFields(const TStringListEx& record) {
    Yer = record.ReadInteger("Yer", Yer);
    Mon = record.ReadInteger("Mon", Mon);
    Day = record.ReadInteger("Day", Day);
    Hou = record.ReadInteger("Hou", Hou);
    Min = record.ReadInteger("Min", Min);
}

void TDateTimeCtrl::WriteFields(TStringListEx& record) const {
    record.WriteInteger("Yer", Yer);
    record.WriteInteger("Mon", Mon);
    record.WriteInteger("Day", Day);
    record.WriteInteger("Hou", Hou);
    record.WriteInteger("Min", Min);
}
