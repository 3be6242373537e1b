/*
 * Lays out and paints a chart of six hours around one subject, either a programme or a
 * reservation. layOutTimeChart turns a scene of borrowed pointers and a width into plain geometry
 * and texts, so the result can be checked without painting. TimeChart owns copies of the subject,
 * the edited reservation and the overlap, collects the recorders' reservations afresh on every
 * layOut and paints the result. Bars are appended, and therefore drawn, in this order: the
 * recorders' reservations, the edited one, then the overlap, so later bars cover earlier ones.
 */
#include "views/time_chart.h"

#include <QDate>
#include <QPainter>

#include "recorder/runners.h"
#include "records/programme.h"
#include "records/reservation.h"
#include "ui/qt_text.h"

namespace {

constexpr int kDayMinutes = 1440;
constexpr int kFontPixels = 10;
// Hour lines run from the top down to this y, one pixel short of kHeight.
constexpr int kRulerBottom = 63;
// With kBarHeight 10, the edited bar covers y 16 to 25 and the kOtherRow bars y 26 to 35.
constexpr int kBarTop = 16;
constexpr int kBarHeight = 10;
constexpr int kOtherRow = 10;  // row offset of the recorders' and the overlap's bars

const QColor kProgrammeColour(0xFF, 0x00, 0x00);
const QColor kReservationColour(0x00, 0x00, 0xFF);
const QColor kEditedColour(0x80, 0x00, 0x00);
const QColor kOverlapColour(0x00, 0x80, 0x00);

// Maps minute offsets from the centre to x: at width 700, scale is 600 and origin 350, so +60
// minutes lands at 350 + 60*600/240 = 500.
struct Scale {
    int scale;   // pixels per 240 minutes
    int origin;  // x of the centre

    // A minute offset from the centre as it is (the remainder keeps the sign).
    int absolute(int m) const { return ((m % kDayMinutes) * scale) / 240 + origin; }
    // A minute offset brought within half a day of the centre first.
    int relative(int m) const {
        // Wraps the offset into -720..720, so a time on the other side of midnight lands near the
        // centre: -1380 becomes +60.
        if (m < -kDayMinutes / 2)
            m += kDayMinutes;
        else if (m > kDayMinutes / 2)
            m -= kDayMinutes;
        return m * scale / 240 + origin;
    }
};

// For 23:00 to 01:00 this gives 1380 + (60 - 1380 + 1440)/2 = 1440; equal start and stop count as
// a whole day and give start + 720.
int centreOf(int s, int e) { return s < e ? s + (e - s) / 2 : s + (e - s + kDayMinutes) / 2; }

// Whether `time` (the start of a reservation), moved on by `shift` days, lands on the
// calendar day of `day`: a one-off by its date, a repeating one by its weekdays.
bool onDay(const ReservationTime& time, const FieldDateTime& day, int shift) {
    // Mode 0 is a one-off: its own date is moved by shift days and compared field by field.
    if (time.mode == 0) {
        FieldDateTime date(time.year, time.month, time.day, 0, 0);
        date.incDays(shift);
        return date.year == day.year && date.month == day.month && date.day == day.day;
    }
    // The weekday recording started on, kept within 1 to 7: for a day with weekday 1 and shift 1,
    // ((1-1-1)%7+7)%7+1 = 7.
    const int weekday = ((day.dayOfWeek() - 1 - shift) % 7 + 7) % 7 + 1;
    return time.recursOn(weekday);
}

QString dayText(const FieldDateTime& day) { return fromSjis(formatDateTime("dd(aaa)", day)); }

}  // namespace

bool fallsInWindow(const Reservation& item, const FieldDateTime& windowStart,
                   const FieldDateTime& windowEnd) {
    // Only minutes of the day are compared here; the days themselves are checked through onDay.
    const int ws = windowStart.minuteOfDay(), we = windowEnd.minuteOfDay();
    const int a = item.dateTimeStart.minuteOfDay(), b = item.dateTimeStop.minuteOfDay();
    const ReservationTime& t = item.dateTimeStart;
    // The stop's date is the start's; past midnight it is the next day's time.
    const int endShift = a < b ? 0 : 1;
    auto startOn = [&](const FieldDateTime& day) { return onDay(t, day, 0); };
    auto endOn = [&](const FieldDateTime& day) { return onDay(t, day, endShift); };
    // Window within one day: the start or the end must lie strictly inside it, on a window day the
    // reservation records on.
    if (ws < we) {
        return (ws < a && a < we && (startOn(windowStart) || startOn(windowEnd))) ||
               (ws < b && b < we && (endOn(windowStart) || endOn(windowEnd)));
    }
    // Window across midnight, e.g. 22:00 to 04:00: a time after 22:00 must fall on the start's
    // day, and a time before 04:00 on the end's day.
    return (ws < a && startOn(windowStart)) || (a < we && startOn(windowEnd)) ||
           (ws < b && endOn(windowStart)) || (b < we && endOn(windowEnd));
}

TimeChartLayout layOutTimeChart(const TimeChartScene& scene, int width) {
    TimeChartLayout layout;
    FieldDateTime start;
    int s = 0, e = 0;
    // Only a subject of the shown kind counts; a missing pointer leaves the layout undrawn.
    if (scene.kind == TimeChartKind::Programme && scene.programme) {
        start = scene.programme->dateTimeStart;
        s = scene.programme->dateTimeStart.minuteOfDay();
        e = scene.programme->dateTimeStop.minuteOfDay();
    } else if (scene.kind == TimeChartKind::Reservation && scene.reservation) {
        start = scene.reservation->dateTimeStart;
        s = scene.reservation->dateTimeStart.minuteOfDay();
        e = scene.reservation->dateTimeStop.minuteOfDay();
    } else {
        return layout;
    }
    if (start.month == 0) return layout;  // an empty record
    layout.drawn = true;
    const Scale x{width - 100, width / 2};
    const int centre = centreOf(s, e);
    layout.centre = centre;

    // Seven lines from the start's hour minus 3 to plus 3. The hour may leave 0..23, so the label
    // wraps: a start hour of 1 gives 22:00 to 04:00.
    for (int i = -3; i <= 3; ++i) {
        const int hour = start.hour + i;
        layout.hours.push_back(
            {x.relative(hour * 60 - centre),
             QStringLiteral("%1:00").arg((hour + 24) % 24, 2, 10, QLatin1Char('0'))});
    }
    // The window is three hours either side of the subject's start, not of its centre.
    FieldDateTime ruler(start.year, start.month, start.day, start.hour, start.minute);
    layout.windowStart = ruler;
    layout.windowStart.decHours(3);
    layout.windowEnd = ruler;
    layout.windowEnd.incHours(3);
    // The spaces pad the black day boxes on their inner side.
    layout.startDay = dayText(layout.windowStart) + QLatin1Char(' ');
    layout.endDay = QLatin1Char(' ') + dayText(layout.windowEnd);

    if (scene.kind == TimeChartKind::Programme) {
        // The red bar runs from the start for the programme's duration, 4 pixels high at y 11,
        // above the reservation bars.
        const int left = x.absolute(s - centre);
        const int right = x.absolute(s + scene.programme->durationMinutes() - centre);
        layout.programmeBar = QRect(left, 11, right - left, 4);
    }

    // Only active reservations inside the window get a bar, placed by their minutes of the day.
    auto addBar = [&](const Reservation* item, int offset, const QColor& colour) {
        if (!item || !item->execution) return;
        if (!fallsInWindow(*item, layout.windowStart, layout.windowEnd)) return;
        const int left = x.relative(item->dateTimeStart.minuteOfDay() - centre);
        const int right = x.relative(item->dateTimeStop.minuteOfDay() - centre);
        layout.bars.push_back({QRect(left, kBarTop + offset, right - left, kBarHeight), colour,
                               fromSjis(item->title)});
    };
    // The edited bar gets the top row, and the overlap shares the recorders' row but is drawn
    // after them, so it covers them.
    for (const Reservation* item : scene.reservations) addBar(item, kOtherRow, kReservationColour);
    addBar(scene.edited, 0, kEditedColour);
    addBar(scene.overlap, kOtherRow, kOverlapColour);
    return layout;
}

// --- TimeChart ---------------------------------------------------------------------

TimeChart::TimeChart(const RecorderRunners* runners, QWidget* parent)
    : QWidget(parent), runners_(runners), today_([] {
          // The default reads the date at each call, with the time at midnight; setToday replaces
          // it.
          const QDate d = QDate::currentDate();
          return DateTime{d.year(), d.month(), d.day(), 0, 0, 0};
      }) {
    setObjectName("PanelRdRecSchedule");
    setMinimumHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // paintEvent fills the whole rect white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Defined here, where Programme and Reservation are complete types, since unique_ptr's deleter
// needs them.
TimeChart::~TimeChart() = default;

void TimeChart::showProgramme(const Programme& programme) {
    programme_ = std::make_unique<Programme>();
    // Kept as a copy, so the caller's programme may go away; kind_ alone decides which subject is
    // drawn.
    programme_->assign(programme);
    kind_ = TimeChartKind::Programme;
    update();
}

std::unique_ptr<Reservation> TimeChart::subjectCopy(const Reservation& reservation) const {
    auto copy = std::make_unique<Reservation>();
    copy->assign(reservation);
    ReservationTime& start = copy->dateTimeStart;
    // A nonzero mode is a repeating time; a one-off is copied unchanged.
    if (start.mode != 0) {
        const DateTime today = today_();
        // A weekly one becomes its next date; one of several weekdays has no date of its
        // own: its next day from today is taken.
        start.toggleRepeat(today);
        // Tries today and the six following days, stopping once the mode is 0, whether
        // toggleRepeat already gave a date or a matching weekday was set; with no match the copy
        // keeps repeating.
        for (int step = 0; start.mode != 0 && step < 7; ++step) {
            const DateTime day = today.addDays(step);
            if (!start.recursOn(day.dayOfWeek())) continue;
            start.setMode(0);
            start.setDate(day);
        }
        // The stop takes the start's new date and mode but keeps its own hour and minute.
        const int hour = copy->dateTimeStop.hour, minute = copy->dateTimeStop.minute;
        copy->dateTimeStop.assign(start);
        copy->dateTimeStop.hour = hour;
        copy->dateTimeStop.minute = minute;
    }
    return copy;
}

void TimeChart::showReservation(const Reservation& reservation) {
    reservation_ = subjectCopy(reservation);
    kind_ = TimeChartKind::Reservation;
    update();
}

void TimeChart::showEdited(const Reservation& reservation) {
    // The subject is the dated copy, while the edited bar keeps the record as edited;
    // fallsInWindow checks its weekdays itself.
    reservation_ = subjectCopy(reservation);
    edited_ = std::make_unique<Reservation>();
    edited_->assign(reservation);
    kind_ = TimeChartKind::Reservation;
    update();
}

void TimeChart::showOverlap(const Reservation* reservation) {
    overlap_.reset();
    if (reservation) {
        overlap_ = std::make_unique<Reservation>();
        overlap_->assign(*reservation);
    }
    kind_ = TimeChartKind::Reservation;
    update();
}

void TimeChart::endEditing() {
    // The subject stays; only the dialog's two bars go.
    edited_.reset();
    overlap_.reset();
    update();
}

TimeChartLayout TimeChart::layOut() const {
    TimeChartScene scene;
    scene.kind = kind_;
    scene.programme = programme_.get();
    scene.reservation = reservation_.get();
    // Pointers into the runners' live lists are used only within this call; the layout keeps its
    // own title strings.
    for (int r = 0; runners_ && r < runners_->count(); ++r) {
        const ReservationList& list = runners_->items(r).items;
        for (int i = 0; i < list.count(); ++i) scene.reservations.push_back(&list.items(i));
    }
    scene.edited = edited_.get();
    scene.overlap = overlap_.get();
    return layOutTimeChart(scene, width());
}

void TimeChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const TimeChartLayout layout = layOut();
    if (!layout.drawn) return;
    QFont font = formFont(kFontPixels);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textHeight = metrics.height();

    painter.setPen(Qt::black);
    for (const TimeChartLayout::HourLine& line : layout.hours) {
        painter.drawLine(line.x, 0, line.x, kRulerBottom);
        // Each hour label is centred on its line, 2 pixels wider than its text, on white that
        // hides the line beneath it.
        const int w = metrics.horizontalAdvance(line.label) + 2;
        const QRect label(line.x - w / 2, 0, w, textHeight);
        painter.fillRect(label, Qt::white);
        painter.drawText(label, Qt::AlignCenter, line.label);
    }
    const int startWidth = metrics.horizontalAdvance(layout.startDay) + 2;
    const int endWidth = metrics.horizontalAdvance(layout.endDay) + 2;
    const QRect startLabel(0, 0, startWidth, textHeight);
    const QRect endLabel(width() - endWidth, 0, endWidth, textHeight);
    // The day boxes are drawn after the hour labels, so they cover any label at the edges.
    painter.fillRect(startLabel, Qt::black);
    painter.fillRect(endLabel, Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(startLabel, Qt::AlignLeft | Qt::AlignVCenter, layout.startDay);
    painter.drawText(endLabel, Qt::AlignRight | Qt::AlignVCenter, layout.endDay);

    if (layout.programmeBar) painter.fillRect(*layout.programmeBar, kProgrammeColour);
    for (const TimeChartLayout::Bar& bar : layout.bars) {
        painter.fillRect(bar.rect, bar.colour);
        painter.save();
        // Clipped to the bar so a long title does not run past it; restore then undoes the clip
        // and the pen.
        painter.setClipRect(bar.rect);
        painter.setPen(Qt::white);
        painter.drawText(bar.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         bar.title);
        painter.restore();
    }
}
