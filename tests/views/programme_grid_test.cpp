// The programme grid over a small guide: where cells and marks go, what a point hits,
// the wrapping rule, zoom and scroll bounds, the move to a new guide day, selection and
// guides that are empty, huge or odd.

#include "views/programme_grid.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "guide_rig.h"
#include "ui/qt_text.h"
#include "widget_support.h"

// Lets QVariant hold a const Programme pointer, so QSignalSpy can keep the programmeSelected
// argument and the selection test can read it back with value<const Programme*>().
Q_DECLARE_METATYPE(const Programme*)

namespace {

// A grid of 468 x 500 surface pixels: 6 hours of 80 pixels, 7 columns of 64 pixels.
constexpr int kWidth = 468 + ProgrammeGrid::kStripSize;
// The widget is bigger than its drawing surface: each size adds the strip, and the height also
// adds the header label. The geometry test checks that what remains for the surface is exactly 468
// x 500.
constexpr int kHeight = 500 + ProgrammeGrid::kStripSize + ProgrammeGrid::kLabelHeight;

// Every grid here gets the rig's guide, tables, runners and clock, but no settings store, so zoom
// counts are neither read nor saved. Resizing and showing it first lays the surface out at its
// real size before any cell, mark or pixel is checked.
std::unique_ptr<ProgrammeGrid> makeGrid(GuideRig& rig) {
    auto grid =
        std::make_unique<ProgrammeGrid>(ProgrammeGridSources{.guide = rig.guide,
                                                             .channels = rig.config.channels,
                                                             .genres = rig.config.genres,
                                                             .timeBands = rig.timeBands,
                                                             .runners = &rig.runners,
                                                             .now = rig.now,
                                                             .settings = nullptr});
    // Inside the surface, cells begin 20 pixels from the left and top, after the hour ruler and
    // the channel row. Seven 64-pixel columns fill the 448 pixels that remain across, and six
    // 80-pixel hours fill the 480 that remain down.
    grid->resize(kWidth, kHeight);
    grid->show();
    return grid;
}

// Flattens a rectangle into left, top, right, bottom, so it compares directly with the QList<int>
// columns of the data rows.
QList<int> box(const GridRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A point that hits no cell gives an empty string, which is why data rows write "no cell" as
// QString().
QString titleAt(const ProgrammeGrid& grid, int x, int y) {
    const GridCell* cell = grid.cellAt(x, y);
    return cell ? fromSjis(cell->programme->title) : QString();
}

// Renders the surface into an image, so pixel colours can be checked without showing anything on
// screen.
QImage surfaceImage(ProgrammeGrid& grid) { return grid.surface().grab().toImage(); }

// Each colour channel may differ by at most 7, so small shifts in the painted colour still count
// as a match. Alpha is ignored.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 &&
           std::abs(a.blue() - b.blue()) < 8;
}

}  // namespace

class ProgrammeGridTest : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy can only record a signal argument of a type the meta-type system knows, so this
    // runs once before any slot that spies on programmeSelected.
    void initTestCase() { qRegisterMetaType<const Programme*>(); }

    void geometry() {
        GuideRig rig;
        auto grid = makeGrid(rig);
        QCOMPARE(grid->surface().size(), QSize(468, 500));
        QCOMPARE(grid->hourHeight(), 80);
        QCOMPARE(grid->columnWidth(), 64);
        // The window starts at the current hour, on a base of the guide day's 04:00.
        QCOMPARE(grid->baseTime().compare(FieldDateTime(2026, 12, 12, 4, 0)), 0);
        QCOMPARE(grid->hourPosition(), 6);
        QCOMPARE(grid->windowStart().compare(FieldDateTime(2026, 12, 12, 10, 0)), 0);
        QCOMPARE(grid->headerLabel().text(),
                 u("ON TV JAPAN新聞    2026年 (令和8年) 12月12日 (土曜日) "));
    }

    // Within the window, a time t minutes after its start lies at y = 20 + t * 80 / 60, and
    // channel c lies at x = 20 + 64c when the first column is 0. The "inside" row: 10:30 to 11:30
    // in a window from 10:00 gives y 60 to 140 and x 20 to 84.
    void cellLayout_data() {
        QTest::addColumn<int>("position");  // hours after 12/12 04:00
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QList<int>>("rect");  // empty: no cell
        QTest::newRow("inside") << 6 << 0 << 12 << 10 << 30 << 60 << QList<int>{20, 60, 84, 140};
        // 09:00 for 90 minutes ends at 10:30. Its top is clipped to the window's row at 20, its
        // bottom sits at 20 + 30 * 80 / 60 = 60, and channel 1 lies at x 84 to 148.
        QTest::newRow("began before: top at the row")
            << 6 << 1 << 12 << 9 << 0 << 90 << QList<int>{84, 20, 148, 60};
        // The window runs from 10:00 to 16:00. 15:30 is 5.5 hours in, so the top is 20 + 440 =
        // 460, and the bottom is clipped to 500.
        QTest::newRow("runs past the end: cut at the bottom")
            << 6 << 2 << 12 << 15 << 30 << 90 << QList<int>{148, 460, 212, 500};
        QTest::newRow("spans the whole window")
            << 6 << 0 << 12 << 8 << 0 << 600 << QList<int>{20, 20, 84, 500};
        // A programme that only touches an edge of the window shares no time with it, so it gets
        // no cell at either end.
        QTest::newRow("starts at the window's end")
            << 6 << 0 << 12 << 16 << 0 << 60 << QList<int>{};
        QTest::newRow("ends at the window's start") << 6 << 0 << 12 << 9 << 0 << 60 << QList<int>{};
        // Position 18 opens the window at 22:00, so 23:30 lies 1.5 hours in, at y 140 to 220.
        QTest::newRow("across midnight, seen from 22:00")
            << 18 << 0 << 12 << 23 << 30 << 60 << QList<int>{20, 140, 84, 220};
        // Position 20 opens the window at 00:00 on the 13th. The part of the programme from 23:30
        // is cut off, leaving y 20 to 60.
        QTest::newRow("across midnight, seen from 00:00")
            << 20 << 0 << 12 << 23 << 30 << 60 << QList<int>{20, 20, 84, 60};
        // Position 30 is 13th 10:00. Channel 6 is the last of the seven visible columns: 20 + 6 *
        // 64 = 404 to 468.
        QTest::newRow("a day later")
            << 30 << 6 << 13 << 10 << 30 << 60 << QList<int>{404, 60, 468, 140};
        QTest::newRow("channel right of the view") << 6 << 7 << 12 << 10 << 0 << 60 << QList<int>{};
        // Position 168 is seven days after the base: the 19th at 04:00. 09:00 is five hours in, so
        // the cell runs from 20 + 400 = 420 to 500.
        QTest::newRow("the last hour of the range")
            << 168 << 0 << 19 << 9 << 0 << 60 << QList<int>{20, 420, 84, 500};
    }
    // Each row places a single programme, so the grid has either no cell or exactly one. rectOf
    // finds that cell through the programme's address.
    void cellLayout() {
        QFETCH(int, position);
        QFETCH(int, channel);
        QFETCH(int, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, minutes);
        QFETCH(QList<int>, rect);
        GuideRig rig;
        const Programme& p = rig.add(channel, day, hour, minute, minutes);
        auto grid = makeGrid(rig);
        grid->setHourPosition(position);
        // Every position in these rows lies inside the scroll range, so the grid keeps it
        // unchanged.
        QCOMPARE(grid->hourPosition(), position);
        if (rect.isEmpty()) {
            QVERIFY(grid->cells().empty());
        } else {
            QCOMPARE(grid->cells().size(), size_t(1));
            QCOMPARE(box(grid->rectOf(&p)), rect);
        }
    }

    // The layout: 前 fills y 20 to 100 in column 0, and 後 fills y 100 to 180 below it. In column 1,
    // the zero-length 瞬間 is a flat line at y 180, and 本編 and 別版 share y 180 to 260.
    void hitTests_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("title");
        QTest::newRow("inside the first") << 40 << 60 << u("前");
        // y 100 is both the bottom of 前 and the top of 後. The earlier cell in the list wins.
        QTest::newRow("the shared edge goes to the first laid out") << 40 << 100 << u("前");
        QTest::newRow("a pixel below the edge") << 40 << 101 << u("後");
        // At y 180, the flat 瞬間 comes before 本編 in the list, so it takes the point. One pixel
        // lower, only 本編 and 別版 cover it, and the earlier of the two wins.
        QTest::newRow("zero length wins its own row") << 100 << 180 << u("瞬間");
        QTest::newRow("same minute: the first added") << 100 << 181 << u("本編");
        // x 84 is both the right edge of column 0 and the left edge of column 1. It hits column
        // 0's cell.
        QTest::newRow("column edge: the left column") << 84 << 60 << u("前");
        // The ruler lies left of x 20 and the channel row above y 20. Column 0 has no programme
        // after 12:00, so y 300 is empty.
        QTest::newRow("ruler") << 10 << 60 << QString();
        QTest::newRow("channel row") << 40 << 10 << QString();
        QTest::newRow("empty part of a column") << 40 << 300 << QString();
    }
    void hitTests() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, title);
        GuideRig rig;
        rig.add(0, 12, 10, 0, 60, "前");
        rig.add(0, 12, 11, 0, 60, "後");
        rig.add(1, 12, 10, 0, 60, "隣");
        // Two programmes in one minute: one of no length, then two of the same hour.
        rig.add(1, 12, 12, 0, 0, "瞬間");
        rig.add(1, 12, 12, 0, 60, "本編");
        rig.add(1, 12, 12, 0, 60, "別版");
        auto grid = makeGrid(rig);
        // The cells keep the order the programmes were added in, so index 3 is 瞬間, and 4 and 5 are
        // the two hour-long programmes at 12:00.
        QCOMPARE(grid->cells().size(), size_t(6));
        QCOMPARE(box(grid->cells()[3].rect), (QList<int>{84, 180, 148, 180}));
        QCOMPARE(box(grid->cells()[4].rect), box(grid->cells()[5].rect));
        QCOMPARE(titleAt(*grid, x, y), title);
    }

    // Each row gives the text, the box width and height, and the expected lines. At 60 pixels a
    // line holds five characters. When the text does not all fit, the last line that fits ends
    // with an ellipsis and gives up room for it.
    void wrapping_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("lines");  // joined with "|"
        const QString kana = u("あいうえおかきくけこさしすせそたち");
        QTest::newRow("fits on one line") << u("ニュース") << 100 << 40 << u("ニュース");
        QTest::newRow("five characters a line in 60 pixels")
            << kana.left(13) << 60 << 40 << u("あいうえお|かきくけこ|さしす");
        // At 47 pixels three lines fit. Text is still left after them, so the third keeps four
        // characters and then the ellipsis.
        QTest::newRow("a line only when the next still fits")
            << kana << 60 << 47 << u("あいうえお|かきくけこ|さしすせ…");
        QTest::newRow("a low box still gets its first line") << kana << 60 << 5 << u("あいうえ…");
        // The box is narrower than one character, yet each line still gets one. A height of 24
        // allows two lines, so the second is only the ellipsis.
        QTest::newRow("narrower than a character: one a line") << kana << 10 << 24 << u("あ|…");
        QTest::newRow("half-width letters count one each")
            << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abcdef") << 60 << 24
            << QStringLiteral("abcde|fghi…");
        QTest::newRow("empty") << QString() << 60 << 40 << QString();
        QTest::newRow("no width") << kana << 0 << 40 << QString();
        // A very long text gives the same two truncated lines as a short one at this size, so the
        // length of the input does not change the result.
        QTest::newRow("5,000 characters")
            << QString(5000, QChar(0x6F22)) << 60 << 24
            << QString(5, QChar(0x6F22)) + u("|") + QString(4, QChar(0x6F22)) + u("…");
    }
    void wrapping() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, lines);
        // wrapLines is static. Here it is measured with the 12-point form font rather than with
        // any grid.
        const QFontMetrics metrics(formFont(12));
        QCOMPARE(ProgrammeGrid::wrapLines(text, metrics, width, height).join(u("|")), lines);
    }

    // Both counts start at 7 columns and 6 hours, and each step moves by two. "Fewer" columns
    // gives 448 / 5 = 89 pixels per column, and "fewer" hours gives 480 / 4 = 120 pixels per hour.
    // A step past either limit returns false and changes nothing.
    void zoomSteps() {
        GuideRig rig;
        auto grid = makeGrid(rig);
        // "+" down to 3 channels and 2 hours, "-" up to 11 and 10; beyond that refused.
        QVERIFY(grid->channelsFewer());
        QCOMPARE(grid->columnWidth(), 448 / 5);
        QVERIFY(grid->channelsFewer());
        QVERIFY(!grid->channelsFewer());
        QCOMPARE(grid->channelCount(), 3);
        for (int expected : {5, 7, 9, 11}) {
            QVERIFY(grid->channelsMore());
            QCOMPARE(grid->channelCount(), expected);
        }
        QVERIFY(!grid->channelsMore());
        QVERIFY(grid->hoursFewer());
        QCOMPARE(grid->hourHeight(), 480 / 4);
        QVERIFY(grid->hoursFewer());
        QVERIFY(!grid->hoursFewer());
        QCOMPARE(grid->hourCount(), 2);
        for (int expected : {4, 6, 8, 10}) {
            QVERIFY(grid->hoursMore());
            QCOMPARE(grid->hourCount(), expected);
        }
        QVERIFY(!grid->hoursMore());
        // At 10 hours, a window starting at 10:00 ends at 20:00.
        QCOMPARE(grid->windowEnd().compare(FieldDateTime(2026, 12, 12, 20, 0)), 0);
        // The buttons do the same.
        child<QToolButton>(*grid, "BtnHoursFewer").click();
        QCOMPARE(grid->hourCount(), 8);
        child<QToolButton>(*grid, "BtnChannelsMore").click();
        QCOMPARE(grid->channelCount(), 11);
    }

    // This grid has a settings store and no runners. It starts at 6 hours and 7 channels, so one
    // step each way gives 8 and 5.
    void zoomIsKept() {
        GuideRig rig;
        ProgrammeGridSources sources{.guide = rig.guide,
                                     .channels = rig.config.channels,
                                     .genres = rig.config.genres,
                                     .timeBands = rig.timeBands,
                                     .runners = nullptr,
                                     .now = rig.now,
                                     .settings = &rig.settings.store()};
        {
            ProgrammeGrid grid(sources);
            grid.hoursMore();
            grid.channelsFewer();
        }
        // The counts are read back only after the first grid has left scope, so by then they must
        // be in the "TvSchedule" section.
        const KeyedRecord* section = rig.settings.store().section("TvSchedule");
        QVERIFY(section);
        QCOMPARE(section->readInteger("TimeCnt", 0), 8);
        QCOMPARE(section->readInteger("ChannelCnt", 0), 5);
        ProgrammeGrid again(sources);
        QCOMPARE(again.hourCount(), 8);
        QCOMPARE(again.channelCount(), 5);
        // A hand-edited zero must not leave an hour without pixels.
        rig.settings.store().setSection("TvSchedule",
                                        std::vector<SjisString>{"TimeCnt=0", "ChannelCnt=-3"});
        // Counts below one are raised to one when they are read. This keeps hour heights and
        // column widths from dividing by zero.
        ProgrammeGrid odd(sources);
        QCOMPARE(odd.hourCount(), 1);
        QCOMPARE(odd.channelCount(), 1);
    }

    // The one programme sits on channel 3, so the column scroll below can be seen moving its cell.
    void scrollBounds() {
        GuideRig rig;
        rig.add(3, 12, 10, 0, 60, "三");
        auto grid = makeGrid(rig);
        grid->setHourPosition(-5);
        QCOMPARE(grid->hourPosition(), 0);
        grid->setHourPosition(500);
        QCOMPARE(grid->hourPosition(), ProgrammeGrid::kMaxHourPosition);
        grid->setHourPosition(6);
        // The wheel moves two hours; away from the user goes back in time.
        const QPoint inside(100, 100);
        // Each +120 notch goes back two hours: 6, 4, 2, 0, and then the fourth notch is held at 0.
        for (int delta : {120, 120, 120, 120}) {
            QWheelEvent wheel(inside, grid->surface().mapToGlobal(inside), {}, {0, delta},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&grid->surface(), &wheel);
        }
        QCOMPARE(grid->hourPosition(), 0);
        QWheelEvent towards(inside, grid->surface().mapToGlobal(inside), {}, {0, -120},
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&grid->surface(), &towards);
        QCOMPARE(grid->hourPosition(), 2);
        QCOMPARE(grid->hourBar().maximum(), 168);
        // Paging moves by four hours, and the bar can reach seven days, that is 168 hours.
        QCOMPARE(grid->hourBar().pageStep(), 4);
        // Ten channels, seven in view: the first column goes from 0 to 3.
        QCOMPARE(grid->channelBar().maximum(), 3);
        grid->setHourPosition(6);
        // The first column is clamped to 10 - 7 = 3. Channel 3 then lands in column 0, at x 20.
        grid->setFirstColumn(10);
        QCOMPARE(grid->firstColumn(), 3);
        QCOMPARE(grid->cells().size(), size_t(1));
        QCOMPARE(grid->cells()[0].rect.left, 20);
        // Scrolling back one column moves the first column to 2, which puts channel 3 in column 1,
        // at x 84.
        grid->scrollColumns(-1);
        QCOMPARE(grid->cells()[0].rect.left, 84);
        // Keys: arrows by an hour or a column, pages by the bar's step.
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(grid->hourPosition(), 7);
        QTest::keyClick(grid.get(), Qt::Key_PageUp);
        QCOMPARE(grid->hourPosition(), 3);
        QTest::keyClick(grid.get(), Qt::Key_Right);
        QCOMPARE(grid->firstColumn(), 3);
    }

    // A guide day begins at 04:00. When the clock crosses into a new one, the base moves forward
    // by whole days, and the position drops by 24 hours per day, not going below 0. This keeps the
    // window on the same absolute hour while that hour still exists.
    void newGuideDay_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("clock");  // day, hour, minute of December 2026
        QTest::addColumn<int>("baseDay");
        QTest::addColumn<int>("newPosition");
        QTest::newRow("04:00 of the next day: yesterday's hours are gone")
            << 6 << QList<int>{13, 4, 0} << 13 << 0;
        QTest::newRow("04:00: a later window stays where it is")
            << 30 << QList<int>{13, 4, 0} << 13 << 6;
        QTest::newRow("03:59 is still the old guide day") << 6 << QList<int>{13, 3, 59} << 12 << 6;
        // Two days on, the base moves 48 hours, so position 60 becomes 12.
        QTest::newRow("two days on") << 60 << QList<int>{14, 5, 0} << 14 << 12;
    }
    void newGuideDay() {
        QFETCH(int, position);
        QFETCH(QList<int>, clock);
        QFETCH(int, baseDay);
        QFETCH(int, newPosition);
        GuideRig rig;
        auto grid = makeGrid(rig);
        grid->setHourPosition(position);
        rig.now.setFields(2026, 12, clock[0], clock[1], clock[2]);
        // Called right after the clock moves. The scroll bar's value has to follow the new
        // position, as the last check shows.
        grid->checkGuideDay();
        QCOMPARE(grid->baseTime().compare(FieldDateTime(2026, 12, baseDay, 4, 0)), 0);
        QCOMPARE(grid->hourPosition(), newPosition);
        QCOMPARE(grid->hourBar().value(), newPosition);
    }

    // Clearing the guide alone is enough here. The grid drops its cells and its selection, and it
    // moves its base to the current clock's guide day.
    void refreshedGuideMovesTheBaseAndForgetsItsCells() {
        GuideRig rig;
        const Programme& p = rig.add(0, 12, 10, 0, 60);
        auto grid = makeGrid(rig);
        grid->pressAt(40, 60);
        QCOMPARE(grid->selectedProgramme(), &p);
        rig.now.setFields(2026, 12, 13, 5, 0);
        rig.guide.clear();
        QVERIFY(grid->cells().empty());
        QVERIFY(!grid->selectedProgramme());
        QCOMPARE(grid->baseTime().compare(FieldDateTime(2026, 12, 13, 4, 0)), 0);
        // This paint must not touch the programme the selection pointed to, which was freed when
        // the guide was cleared.
        grid->surface().grab();  // paints without the freed programme
    }

    // Programmes added after the grid exists do not show up at once. QTRY_COMPARE keeps the event
    // loop running, so the grid's delayed update can fire within three seconds.
    void addedProgrammesAppearAfterTheDelay() {
        GuideRig rig;
        auto grid = makeGrid(rig);
        rig.add(0, 12, 10, 0, 60);
        rig.add(0, 12, 11, 0, 60);
        QVERIFY(grid->cells().empty());
        QTRY_COMPARE_WITH_TIMEOUT(grid->cells().size(), size_t(2), 3000);
    }

    // 夜の映画 airs at 20:00, outside the 10:00 to 16:00 window, so only two cells exist before any
    // filter is applied.
    void filterChoosesTheCells() {
        GuideRig rig;
        rig.add(0, 12, 10, 0, 60, "映画一", "映画");
        rig.add(1, 12, 10, 0, 60, "ドラマ一", "ドラマ");
        rig.add(2, 12, 20, 0, 60, "夜の映画", "映画");
        auto grid = makeGrid(rig);
        QCOMPARE(grid->cells().size(), size_t(2));
        // Genre 0 is the number the rig maps to 映画. Setting it to -1 below removes the genre
        // condition before the channel is chosen.
        grid->filter().setGenreNo(0);
        QCOMPARE(grid->cells().size(), size_t(1));
        QCOMPARE(titleAt(*grid, 40, 60), u("映画一"));
        grid->filter().setGenreNo(-1);
        grid->filter().setChannelIndex(1);
        QCOMPARE(grid->cells().size(), size_t(1));
        QCOMPARE(titleAt(*grid, 100, 60), u("ドラマ一"));
    }

    // Each column is sampled at x = 20 + 64k + 60, near its right edge, and at y 90, inside the
    // 10:00 to 11:00 cell. The text drawn at the cell's left is kept out of the sample.
    void genreColours() {
        GuideRig rig;
        rig.add(0, 12, 10, 0, 60, "映画", "映画");
        rig.add(1, 12, 10, 0, 60, "ドラマ", "ドラマ");
        rig.add(2, 12, 10, 0, 60, "ニュース", "ニュース");  // genre 9: white
        // 未登録 has no entry in the genre table, so it is painted with the same colour as genre 0.
        rig.add(3, 12, 10, 0, 60, "不明", "未登録");        // missing: genre 0
        auto grid = makeGrid(rig);
        const QImage image = surfaceImage(*grid);
        const QColor expected[] = {QColor(0xF4, 0xB3, 0xA3), QColor(0xF4, 0xA3, 0xF4),
                                   QColor(0xFF, 0xFF, 0xFF), QColor(0xF4, 0xB3, 0xA3)};
        for (int k = 0; k < 4; ++k) {
            const QColor seen = image.pixelColor(20 + k * 64 + 60, 90);
            QVERIFY2(near(seen, expected[k]), qPrintable(QString::number(k) + seen.name()));
        }
    }

    void marks_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("times");  // line, day, hour, minute, end hour, end minute
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("rect");  // empty: no mark
        QTest::newRow("inside, first column")
            << 6 << QList<int>{1, 12, 10, 30, 11, 30} << 0 << QList<int>{44, 60, 60, 140};
        QTest::newRow("third column")
            << 6 << QList<int>{3, 12, 11, 0, 12, 0} << 0 << QList<int>{172, 100, 188, 180};
        QTest::newRow("began before the window")
            << 6 << QList<int>{1, 12, 8, 0, 10, 30} << 0 << QList<int>{44, 20, 60, 60};
        QTest::newRow("across midnight from 22:00")
            << 18 << QList<int>{1, 12, 23, 30, 0, 30} << 0 << QList<int>{44, 140, 60, 220};
        QTest::newRow("across midnight from 00:00")
            << 20 << QList<int>{1, 12, 23, 30, 0, 30} << 0 << QList<int>{44, 20, 60, 60};
        QTest::newRow("another day") << 6 << QList<int>{1, 13, 10, 30, 11, 30} << 0 << QList<int>{};
        // Position 54 is 14th 10:00. With mode 8 on both times, the reservation from the 12th
        // still marks 10:30 to 11:30 on this day.
        QTest::newRow("daily, any day")
            << 54 << QList<int>{1, 12, 10, 30, 11, 30} << 8 << QList<int>{44, 60, 60, 140};
        QTest::newRow("line not in view")
            << 6 << QList<int>{9, 12, 10, 30, 11, 30} << 0 << QList<int>{};
        QTest::newRow("line the recorder lacks")
            << 6 << QList<int>{42, 12, 10, 30, 11, 30} << 0 << QList<int>{};
    }
    void marks() {
        QFETCH(int, position);
        QFETCH(QList<int>, times);
        QFETCH(int, mode);
        QFETCH(QList<int>, rect);
        GuideRig rig;
        Reservation& r = rig.reserve(times[0], times[1], times[2], times[3], times[4], times[5]);
        // The mode is set on both the start and the stop, so the rows test a reservation where
        // both times agree.
        r.dateTimeStart.setMode(mode);
        r.dateTimeStop.setMode(mode);
        auto grid = makeGrid(rig);
        grid->setHourPosition(position);
        if (rect.isEmpty()) {
            QVERIFY(grid->marks().empty());
            return;
        }
        QCOMPARE(grid->marks().size(), size_t(1));
        QCOMPARE(box(grid->marks()[0].rect), rect);
    }

    void marksOfAScriptRecorder() {
        // A script-page recorder: channel i's line points at its caption in the recorder's
        // own channel list, after two broadcast-medium entries; "局1" stands in two media.
        GuideRig rig;
        // Every channel line is re-pointed to an index in the runner's channel list, counted from
        // 0. Channel 0 goes to 3 (局0), channel 1 to 4 (the second 局1), and channel 2 to 1
        // (BSデジタル).
        rig.config.recorders.item(0).modelIndex = rig.models.indexOfName("RD-XD91");
        ChannelLines& lines = rig.config.recorders.item(0).channels;
        lines.item(0).setScriptLine(3);
        lines.item(1).setScriptLine(4);
        lines.item(2).setScriptLine(1);  // a broadcast medium: no channel
        rig.runners.rebuild();           // the runner keeps its own copy of the entry
        ReservationList& list = rig.runners.items(0).items;
        const std::pair<const char*, int> entries[] = {
            {"地上デジタル", 0}, {"BSデジタル", 0}, {"局1", 1}, {"局0", 3}, {"局1", 3}};
        for (auto [text, tag] : entries) {
            list.channelTexts.push_back(J(text));
            list.channelValues.push_back(std::to_string(list.channelValues.size() + 1));
            list.channelTags.push_back(tag);
        }
        // Marks are matched by caption, not by number. The 局1 reservation still lands in column 1
        // even though that caption appears twice in the list, and BSデジタル gets no mark.
        for (const char* caption : {"局1", "局0", "BSデジタル"}) {
            Reservation& r = rig.reserve(0, 12, 10, 30, 11, 30);
            r.channelText = J(caption);
            r.channelNumber = 3;  // the frame value of "局2"'s line, which does not count here
        }
        auto grid = makeGrid(rig);
        QCOMPARE(grid->marks().size(), size_t(2));
        QCOMPARE(box(grid->marks()[0].rect), (QList<int>{108, 60, 124, 140}));  // "局1"
        QCOMPARE(grid->marks()[0].reservationIndex, 0);
        QCOMPARE(box(grid->marks()[1].rect), (QList<int>{44, 60, 60, 140}));  // "局0"
        QCOMPARE(grid->marks()[1].reservationIndex, 1);
        // The pixel lies inside column 1's mark, at 108 to 124. Green is RD1's mark colour in the
        // rig.
        QVERIFY(near(surfaceImage(*grid).pixelColor(116, 130), QColor(0, 0xFF, 0)));
    }

    void marksAreDrawnAndTestedBeforeCells() {
        GuideRig rig;
        rig.add(0, 12, 10, 0, 120, "番組");
        rig.reserve(1, 12, 10, 30, 11, 30);             // tall: the recorder's colour
        rig.reserve(2, 12, 10, 30, 10, 40, /*enc*/ 1);  // 13 pixels: red
        auto grid = makeGrid(rig);
        QSignalSpy programmes(grid.get(), &ProgrammeGrid::programmeSelected);
        QSignalSpy reservations(grid.get(), &ProgrammeGrid::reservationSelected);
        const QImage image = surfaceImage(*grid);
        QVERIFY(near(image.pixelColor(52, 130), QColor(0, 0xFF, 0)));
        QVERIFY(near(image.pixelColor(122, 62), QColor(0xFF, 0, 0)));
        // The point is covered by both the mark and the cell. Only reservationSelected is sent, so
        // marks are tested before cells.
        grid->pressAt(52, 100);  // the mark over the cell
        QCOMPARE(reservations.count(), 1);
        QCOMPARE(reservations[0][0].toInt(), 0);
        QCOMPARE(reservations[0][1].toInt(), 0);
        QCOMPARE(programmes.count(), 0);
        // x 110 and y 68 fall inside the short mark in column 1, so the second argument is that
        // reservation's index, 1.
        grid->pressAt(100 + 10, 68);
        QCOMPARE(reservations.count(), 2);
        QCOMPARE(reservations[1][1].toInt(), 1);
    }

    void selection() {
        GuideRig rig;
        const Programme& p = rig.add(0, 12, 10, 0, 60, "選ぶ");
        auto grid = makeGrid(rig);
        QSignalSpy selected(grid.get(), &ProgrammeGrid::programmeSelected);
        // (40, 50) lies in the 10:00 to 11:00 cell of column 0. The red frame is checked one pixel
        // inside the cell's left edge at 20.
        QTest::mouseClick(&grid->surface(), Qt::LeftButton, {}, QPoint(40, 50));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected[0][0].value<const Programme*>(), &p);
        QCOMPARE(grid->selectedProgramme(), &p);
        QVERIFY(near(surfaceImage(*grid).pixelColor(21, 60), QColor(0xFF, 0, 0)));
        // Outside every cell: the selection and its frame go, nothing is reported.
        grid->pressAt(40, 300);
        QCOMPARE(selected.count(), 1);
        QVERIFY(!grid->selectedProgramme());
        QVERIFY(!near(surfaceImage(*grid).pixelColor(21, 60), QColor(0xFF, 0, 0)));
        // Hints name the programme and its times, and a mark's reservation.
        rig.reserve(2, 12, 10, 0, 10, 45, /*encoder*/ 1);
        // The reservation is added straight to the runner's list, and the test calls redraw so the
        // grid picks up its mark.
        grid->redraw();
        auto hint = [&grid](QPoint at) {
            QHelpEvent help(QEvent::ToolTip, at, grid->surface().mapToGlobal(at));
            QApplication::sendEvent(&grid->surface(), &help);
            return QToolTip::text();
        };
        QCOMPARE(hint(QPoint(40, 50)), u("10:00-11:00 局0\n選ぶ"));
        QCOMPARE(hint(QPoint(20 + 64 + 32, 50)), u("R2 10:00-10:45 予約"));
        QSignalSpy activated(grid.get(), &ProgrammeGrid::programmeActivated);
        QTest::mouseDClick(&grid->surface(), Qt::LeftButton, {}, QPoint(40, 50));
        QCOMPARE(activated.count(), 1);
    }

    // A merge changes a programme in place: its cell shows the new texts, as a grid
    // that never saw the old ones does.
    void programmeChangedInPlaceIsDrawnAnew() {
        // Column 0's cell is two hours tall, so both title and comment have room to wrap. The test
        // then changes both texts in place.
        GuideRig rig;
        Programme& p = rig.add(0, 12, 10, 0, 120, "ニュース");
        p.comment = J("天気予報");
        rig.add(1, 12, 10, 0, 60, "映画");
        auto grid = makeGrid(rig);
        const QImage before = surfaceImage(*grid);
        p.title = J("ニュース特集スペシャル");
        p.comment = J("出演者");
        grid->redraw();
        const QImage changed = surfaceImage(*grid);
        QVERIFY(changed != before);
        auto fresh = makeGrid(rig);
        // The redrawn grid must match, pixel for pixel, a grid built after the change. Nothing of
        // the old texts may survive in the redraw.
        QCOMPARE(changed, surfaceImage(*fresh));
    }

    // At 10:30 the line falls half an hour below the 10:00 window top: y = 20 + 40 = 60. The
    // orange is found at 59, but not an hour lower, and not over the ruler at x 10.
    void currentTimeLine() {
        GuideRig rig;
        rig.now.setFields(2026, 12, 12, 10, 30);
        auto grid = makeGrid(rig);
        const QImage image = surfaceImage(*grid);
        QVERIFY(near(image.pixelColor(300, 59), QColor(0xFF, 0x80, 0)));
        QVERIFY(!near(image.pixelColor(300, 140), QColor(0xFF, 0x80, 0)));
        QVERIFY(!near(image.pixelColor(10, 59), QColor(0xFF, 0x80, 0)));  // not over the hours
    }

    // The channel column -1 means one programme on every channel, and minutes -1 means no
    // programmes are added. cells is the expected count. With 200 channels, only the seven visible
    // columns get cells.
    void badInput_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("cells");
        QTest::newRow("no programmes") << 10 << QString() << -1 << 0 << 0;
        QTest::newRow("empty title") << 10 << QString() << 60 << 0 << 1;
        QTest::newRow("5,000-character title")
            << 10 << QString(5000, QChar(0x6F22)) << 60 << 0 << 1;
        QTest::newRow("0 minutes") << 10 << u("零分") << 0 << 0 << 1;
        QTest::newRow("23 hours") << 10 << u("長時間") << 23 * 60 << 0 << 1;
        QTest::newRow("a channel with no programmes beside one with")
            << 10 << u("隣") << 60 << 1 << 1;
        QTest::newRow("a channel outside the table") << 10 << u("迷子") << 60 << 500 << 0;
        QTest::newRow("200 channels") << 200 << u("多局") << 60 << -1 << 7;
    }
    void badInput() {
        QFETCH(int, channels);
        QFETCH(QString, title);
        QFETCH(int, minutes);
        QFETCH(int, channel);
        QFETCH(int, cells);
        GuideRig rig(channels);
        if (minutes >= 0) {
            // -1: one programme on every channel.
            for (int c = channel < 0 ? 0 : channel; c < (channel < 0 ? channels : channel + 1); ++c)
                rig.add(c, 12, 10, 0, minutes, title.toStdString());
        }
        // A programme whose start fields are all zero is added in every row. The expected counts
        // show that it never becomes a cell.
        rig.add(0, 0, 0, 0, 0).dateTimeStart.setFields(0, 0, 0, 0, 0);  // no real time at all
        auto grid = makeGrid(rig);
        QCOMPARE(grid->cells().size(), size_t(cells));
        const QImage image = surfaceImage(*grid);
        // Texts stay inside their cells: nothing blue below the first hour's cells.
        if (minutes == 60)
            for (int y = 102; y < 500; y += 3)
                for (int x = 21; x < 84; x += 2)
                    QVERIFY2(!near(image.pixelColor(x, y), QColor(0, 0, 0xFF)),
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // The first column is clamped to the last position that still fills seven columns, or to 0
        // when there are fewer channels. The grid then paints again after the scroll.
        grid->setFirstColumn(channels);
        QCOMPARE(grid->firstColumn(), std::max(0, channels - 7));
        surfaceImage(*grid);
    }
};

// QTEST_MAIN builds the application object that widgets need. The moc include is required because
// the Q_OBJECT test class lives in this .cpp file.
QTEST_MAIN(ProgrammeGridTest)
#include "programme_grid_test.moc"
