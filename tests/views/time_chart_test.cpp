// The time chart's layout at 600 pixels (scale 500, centre at x 300): the ruler, the
// programme's bar, which reservations get a bar and where, across midnight; and what the
// chart makes of a repeating reservation.

#include "views/time_chart.h"

#include <QtTest>
#include <memory>

#include "records/programme.h"
#include "records/reservation.h"
#include "ui/qt_text.h"
#include "widget_support.h"

namespace {

constexpr int kWidth = 600;

// "yyyy/mm/dd" with mode 0, or a repeat mode with no date; times "hh:mm-hh:mm".
std::unique_ptr<Reservation> reservation(const char* title, const char* date, int mode,
                                         const char* times, bool active = true) {
    // Builds a reservation the way the tests describe it in text. The date is parsed first, and
    // the mode is put on both start and stop only when it is non-zero. The times are parsed last.
    // An empty date with a non-zero mode gives a repeating reservation with no calendar day.
    auto r = std::make_unique<Reservation>();
    r->title = J(title);
    r->execution = active;
    r->setDateFromList(date);
    if (mode != 0) {
        r->dateTimeStart.setMode(mode);
        r->dateTimeStop.setMode(mode);
    }
    r->setTimesFromList(times);
    return r;
}

// Builds a one-day programme titled "番組". If the stop time is earlier than the start, as in
// 23:30-00:30, the stop moves to the next day, so the stop always comes after the start.
std::unique_ptr<Programme> programme(int year, int month, int day, int startHour, int startMinute,
                                     int stopHour, int stopMinute) {
    auto p = std::make_unique<Programme>();
    p->title = J("番組");
    p->dateTimeStart.setFields(year, month, day, startHour, startMinute);
    p->dateTimeStop.setFields(year, month, day, stopHour, stopMinute);
    // Compares minutes from midnight. For example, 00:30 is 30 and 23:30 is 1410, and since 30 <
    // 1410 the stop is moved one day later.
    if (stopHour * 60 + stopMinute < startHour * 60 + startMinute) p->dateTimeStop.incDays(1);
    return p;
}

// Builds a scene that holds only a programme: no reservations, nothing edited and no overlap.
TimeChartScene programmeScene(const Programme* programme) {
    TimeChartScene scene;
    scene.kind = TimeChartKind::Programme;
    scene.programme = programme;
    return scene;
}

// Collects the hour labels in layout order, so they can be compared with one list.
QStringList labels(const TimeChartLayout& layout) {
    QStringList labels;
    for (const auto& line : layout.hours) labels << line.label;
    return labels;
}

// Collects the hour lines' x positions in the same order as the labels.
QList<int> xs(const TimeChartLayout& layout) {
    QList<int> xs;
    for (const auto& line : layout.hours) xs << line.x;
    return xs;
}

}  // namespace

class TimeChartTest : public QObject {
    Q_OBJECT
private slots:
    void rulerAndProgrammeBar() {
        // Sat 2026/12/12 20:00-21:00: centre 20:30; 240 minutes are 500 pixels.
        auto p = programme(2026, 12, 12, 20, 0, 21, 0);
        const TimeChartScene scene = programmeScene(p.get());
        const TimeChartLayout layout = layOutTimeChart(scene, kWidth);
        QVERIFY(layout.drawn);
        // The centre is in minutes from midnight: 20:00 and 21:00 are 1200 and 1260, and their
        // middle is 1230.
        QCOMPARE(layout.centre, 20 * 60 + 30);
        QCOMPARE(labels(layout),
                 (QStringList{"17:00", "18:00", "19:00", "20:00", "21:00", "22:00", "23:00"}));
        // Hour h lies (h*60 - 1230) * 500 / 240 pixels from x 300.
        QCOMPARE(xs(layout), (QList<int>{-137, -12, 113, 238, 362, 487, 612}));
        // Both day labels are 12(土) because the whole window stays on Saturday.
        QCOMPARE(layout.startDay, u("12(土) "));
        QCOMPARE(layout.endDay, u(" 12(土)"));
        // The bar runs from 20:00 at x 238 to 21:00 at x 362, so it is 124 wide. It sits at the
        // top, at y 11 with height 4.
        QCOMPARE(layout.programmeBar, std::optional<QRect>(QRect(238, 11, 124, 4)));
        QVERIFY(layout.bars.empty());
    }

    void edgesOfTheChart() {
        // Centre 11:00: 180 minutes away is outside the 600 pixels, 120 minutes inside.
        auto p = programme(2026, 12, 12, 10, 0, 12, 0);
        const TimeChartScene scene = programmeScene(p.get());
        const QList<int> x = xs(layOutTimeChart(scene, kWidth));
        // 08:00 is minute 480. Its offset from 660 is -180 minutes, which is -375 pixels, so x is
        // 300 - 375 = -75.
        QCOMPARE(x.at(1), -75);  // 08:00
        QCOMPARE(x.at(2), 50);   // 09:00
        QCOMPARE(x.at(6), 550);  // 13:00
    }

    void nothingToShow() {
        TimeChartScene none;
        // A default scene has nothing to show, so the layout reports it is not drawn.
        QVERIFY(!layOutTimeChart(none, kWidth).drawn);
        Programme empty;  // its start month is 0
        const TimeChartScene blank = programmeScene(&empty);
        QVERIFY(!layOutTimeChart(blank, kWidth).drawn);
    }

    // Which reservations get a bar around a programme, and where (blue, second row).
    void reservationBars_data() {
        QTest::addColumn<int>("subject");  // 0: programme Sat 12/12 20:00-21:00;
                                           // 1: reservation Sat 12/12 23:30-00:30
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("times");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QRect>("bar");  // null: no bar
        // 19:30 is minute 1170, which is -60 minutes or -125 pixels, so x is 175. The bar ends at
        // 20:30, which is x 300.
        QTest::newRow("starts inside")
            << 0 << "2026/12/12" << 0 << "19:30-20:30" << true << QRect(175, 26, 125, 10);
        // 16:00 is 960 minutes, giving -562 pixels and x -262. 17:30 is 1050 minutes, giving x
        // -75, so the width is 187. A bar can lie wholly left of x 0 and still be kept.
        QTest::newRow("ends inside")
            << 0 << "2026/12/12" << 0 << "16:00-17:30" << true << QRect(-262, 26, 187, 10);
        QTest::newRow("earlier that day")
            << 0 << "2026/12/12" << 0 << "14:00-15:00" << true << QRect();
        QTest::newRow("same hours a week later")
            << 0 << "2026/12/19" << 0 << "20:00-21:00" << true << QRect();
        QTest::newRow("not active") << 0 << "2026/12/12" << 0 << "20:00-21:00" << false << QRect();
        // Mode 7 lands on Saturday 12/12. 22:00 is minute 1320, giving +187 pixels and x 487.
        // 22:30 gives x 550, so the width is 63.
        QTest::newRow("every Saturday")
            << 0 << "" << 7 << "22:00-22:30" << true << QRect(487, 26, 63, 10);
        // The hours match the programme, but Friday is not the programme's Saturday, so no bar is
        // drawn.
        QTest::newRow("every Friday") << 0 << "" << 6 << "20:00-21:00" << true << QRect();
        QTest::newRow("every day")
            << 0 << "" << 8 << "16:00-17:30" << true << QRect(-262, 26, 187, 10);
        QTest::newRow("Monday to Friday") << 0 << "" << 10 << "20:00-21:00" << true << QRect();

        // Across midnight: centre 00:00 (minute 1440), window Sat 20:30 to Sun 02:30.
        QTest::newRow("itself") << 1 << "2026/12/12" << 0 << "23:30-00:30" << true
                                << QRect(238, 26, 124, 10);
        // On 12/13, 01:00 counts as minute 1500, which is +60 minutes, so x is 425. 02:00 gives x
        // 550.
        QTest::newRow("after midnight, next day")
            << 1 << "2026/12/13" << 0 << "01:00-02:00" << true << QRect(425, 26, 125, 10);
        // On 12/12, 01:00 is early Saturday, a day before the window, so it gets no bar.
        QTest::newRow("after midnight, same date")
            << 1 << "2026/12/12" << 0 << "01:00-02:00" << true << QRect();
        // 19:00 Saturday is 300 minutes before the centre, so x is -325. 00:15 Sunday is minute
        // 1455, so x is 331. The reservation starts before the window but overlaps it, so it gets
        // a bar 656 wide.
        QTest::newRow("ends after midnight")
            << 1 << "2026/12/12" << 0 << "19:00-00:15" << true << QRect(-325, 26, 656, 10);
        // This one ends Saturday at 00:45, long before 20:30, so it gets no bar.
        QTest::newRow("the night before")
            << 1 << "2026/12/11" << 0 << "23:00-00:45" << true << QRect();
        // Sunday 00:45 is minute 1485. That is 93 pixels past the centre, so x is 393. 01:15 gives
        // x 456.
        QTest::newRow("every Sunday, early")
            << 1 << "" << 1 << "00:45-01:15" << true << QRect(393, 26, 63, 10);
        QTest::newRow("every Saturday, early") << 1 << "" << 7 << "00:45-01:15" << true << QRect();
    }
    void reservationBars() {
        QFETCH(int, subject);
        QFETCH(QString, date);
        QFETCH(int, mode);
        QFETCH(QString, times);
        QFETCH(bool, active);
        QFETCH(QRect, bar);
        auto p = programme(2026, 12, 12, 20, 0, 21, 0);
        // Both subjects are built for every row. Only the one picked by `subject` goes into the
        // scene.
        auto midnight = reservation("深夜", "2026/12/12", 0, "23:30-00:30");
        auto item = reservation("予約", qPrintable(date), mode, qPrintable(times), active);
        TimeChartScene scene;
        if (subject == 0) {
            scene.kind = TimeChartKind::Programme;
            scene.programme = p.get();
        } else {
            scene.kind = TimeChartKind::Reservation;
            scene.reservation = midnight.get();
        }
        scene.reservations = {item.get()};
        const TimeChartLayout layout = layOutTimeChart(scene, kWidth);
        if (subject == 1) {
            // Midnight is counted as 1440 from Saturday, not as 0. This keeps Sunday's minutes
            // after Saturday's.
            QCOMPARE(layout.centre, 1440);
            QCOMPARE(labels(layout),
                     (QStringList{"20:00", "21:00", "22:00", "23:00", "00:00", "01:00", "02:00"}));
            QCOMPARE(layout.endDay, u(" 13(日)"));
            // A reservation scene gets no programme bar.
            QVERIFY(!layout.programmeBar);
        }
        if (bar.isNull()) {
            QVERIFY(layout.bars.empty());
            return;
        }
        QCOMPARE(layout.bars.size(), size_t{1});
        QCOMPARE(layout.bars[0].rect, bar);
        // A plain reservation bar is blue.
        QCOMPARE(layout.bars[0].colour, QColor(0x00, 0x00, 0xFF));
        QCOMPARE(layout.bars[0].title, u("予約"));
    }

    // The dialog's reservation on the first row in dark red, the one it overlaps on the
    // second in green, after every recorder's; an inactive one gets none even then.
    void editedAndOverlap() {
        auto edited = reservation("編集中", "2026/12/12", 0, "20:00-21:00");
        auto other = reservation("既存", "2026/12/12", 0, "20:30-21:30");
        auto off = reservation("停止中", "2026/12/12", 0, "20:30-21:30", false);
        // The edited reservation is both the scene's subject and the one being edited. The other
        // reservation is both listed and the overlap.
        TimeChartScene scene{.kind = TimeChartKind::Reservation,
                             .reservation = edited.get(),
                             .reservations = {other.get()},
                             .edited = edited.get(),
                             .overlap = other.get()};
        TimeChartLayout layout = layOutTimeChart(scene, kWidth);
        QCOMPARE(layout.bars.size(), size_t{3});
        // The listed reservation's ordinary blue bar comes first.
        QCOMPARE(layout.bars[0].colour, QColor(0x00, 0x00, 0xFF));
        // The edited bar uses the first row (y 16) and spans 20:00 to 21:00.
        QCOMPARE(layout.bars[1].rect, QRect(238, 16, 124, 10));
        QCOMPARE(layout.bars[1].colour, QColor(0x80, 0x00, 0x00));
        QCOMPARE(layout.bars[1].title, u("編集中"));
        // The overlapping bar runs from 20:30 to 21:30 (x 300 to 425) on the second row, in green.
        QCOMPARE(layout.bars[2].rect, QRect(300, 26, 125, 10));
        QCOMPARE(layout.bars[2].colour, QColor(0x00, 0x80, 0x00));

        scene.reservations = {off.get()};
        scene.overlap = off.get();
        layout = layOutTimeChart(scene, kWidth);
        // The inactive reservation gets no blue bar and no green bar, even though it is named as
        // the overlap.
        QCOMPARE(layout.bars.size(), size_t{1});  // the edited one only
    }

    // A repeating reservation is shown on its next day from today.
    void repeatingReservationsGetTheirNextDate_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("day");  // in December 2026
        // From Thursday 12/10, the next Saturday is 12/12.
        QTest::newRow("every Saturday, from Thursday") << 7 << 12;
        // Today counts as the next day, so the date stays 12/10.
        QTest::newRow("every Thursday, today") << 5 << 10;
        QTest::newRow("Monday to Friday") << 10 << 10;
        QTest::newRow("every day") << 8 << 10;
    }
    void repeatingReservationsGetTheirNextDate() {
        QFETCH(int, mode);
        QFETCH(int, day);
        auto item = reservation("毎週", "", mode, "21:00-21:30");
        TimeChart chart(nullptr);                                        // no recorders
        chart.setToday([] { return DateTime{2026, 12, 10, 0, 0, 0}; });  // Thursday
        chart.showReservation(*item);
        QCOMPARE(chart.shownKind(), TimeChartKind::Reservation);
        // The shown reservation has a concrete date and mode 0. Its stop stays on the same day as
        // its start.
        const Reservation* shown = chart.shownReservation();
        QCOMPARE(shown->dateTimeStart.mode, std::uint8_t{0});
        QCOMPARE(shown->dateTimeStart.year, 2026);
        QCOMPARE(shown->dateTimeStart.month, 12);
        QCOMPARE(shown->dateTimeStart.day, day);
        QCOMPARE(shown->dateTimeStop.day, day);
        QCOMPARE(shown->dateTimeStop.hour, 21);
        QCOMPARE(shown->dateTimeStop.minute, 30);
        QCOMPARE(item->dateTimeStart.mode, std::uint8_t(mode));  // the original is untouched
    }
};

// QTEST_MAIN runs every private slot, with each _data table feeding the slot that follows it. The
// moc include supplies the Q_OBJECT code.
QTEST_MAIN(TimeChartTest)
#include "time_chart_test.moc"
