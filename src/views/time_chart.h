#pragma once
// The one-line time chart under the tabs: six hours around a programme or a reservation,
// with every active reservation of every recorder that falls into those hours, the
// reservation being edited in the reservation dialog and the one that overlaps it.
//
// 240 minutes span (width - 100) pixels and the middle of the subject sits in the middle
// of the chart. What is drawn is laid out first (layOutTimeChart), so that the geometry
// can be checked without pixels.

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/date_time.h"
#include "base/field_date_time.h"

class Programme;
class Reservation;
class RecorderRunners;

enum class TimeChartKind { None, Programme, Reservation };

// What the chart shows; nothing here is owned.
struct TimeChartScene {
    TimeChartKind kind = TimeChartKind::None;
    const Programme* programme = nullptr;          // kind Programme
    const Reservation* reservation = nullptr;      // kind Reservation (a one-off by now)
    std::vector<const Reservation*> reservations;  // every recorder's, in recorder order
    const Reservation* edited = nullptr;
    const Reservation* overlap = nullptr;
};

struct TimeChartLayout {
    struct HourLine {
        int x = 0;
        QString label;  // "21:00"
    };
    struct Bar {
        QRect rect;
        QColor colour;
        QString title;
    };
    // False: only the white background (nothing shown, or an empty subject).
    bool drawn = false;
    int centre = 0;  // minute of the day, past 1439 for a subject across midnight
    FieldDateTime windowStart, windowEnd;  // the subject's start -3 h and +3 h
    std::vector<HourLine> hours;           // seven, from 3 hours before the start's hour
    QString startDay, endDay;              // "12(土) " and " 13(日)"
    std::optional<QRect> programmeBar;     // red, programmes only
    std::vector<Bar> bars;                 // in drawing order
};

TimeChartLayout layOutTimeChart(const TimeChartScene& scene, int width);

// Whether an active reservation falls into the window from `windowStart` to `windowEnd`
// (at most a day apart): its start or its end lies strictly inside the window on a day the
// reservation records on. The end of a reservation across midnight belongs to the next day.
bool fallsInWindow(const Reservation& item, const FieldDateTime& windowStart,
                   const FieldDateTime& windowEnd);

class TimeChart final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;

    // `runners` supplies every recorder's reservations and must outlive the chart (null:
    // no recorders).
    explicit TimeChart(const RecorderRunners* runners, QWidget* parent = nullptr);
    ~TimeChart() override;

    // Today's date, for a reservation that repeats: the chart shows its next day.
    void setToday(std::function<DateTime()> today) { today_ = std::move(today); }

    // A programme of the guide (a copy is kept).
    void showProgramme(const Programme& programme);
    // A reservation (a copy is kept): a weekly one is shown on its next date from today,
    // one of several weekdays on the next day it records on.
    void showReservation(const Reservation& reservation);
    // The reservation dialog's: the reservation as it is being edited (a copy, shown as
    // the subject and as a dark red bar), and the one it overlaps (null: none; a green
    // bar). Connect them to the dialog's editedChanged and overlapChanged.
    void showEdited(const Reservation& reservation);
    void showOverlap(const Reservation* reservation);
    // The dialog closed: neither bar any more.
    void endEditing();

    TimeChartKind shownKind() const { return kind_; }
    const Reservation* shownReservation() const { return reservation_.get(); }
    const Programme* shownProgramme() const { return programme_.get(); }
    // The layout at the current width.
    TimeChartLayout layOut() const;

    QSize sizeHint() const override { return {600, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Reservation> subjectCopy(const Reservation& reservation) const;

    const RecorderRunners* runners_;
    std::function<DateTime()> today_;
    TimeChartKind kind_ = TimeChartKind::None;
    std::unique_ptr<Programme> programme_;
    std::unique_ptr<Reservation> reservation_;
    // Copies: the dialog's own records may go before the chart hears of it.
    std::unique_ptr<Reservation> edited_;
    std::unique_ptr<Reservation> overlap_;
};
