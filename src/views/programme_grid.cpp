/*
 * Draws a zoomable guide grid with channels across and hours down: each programme is a coloured
 * cell with its wrapped title and description, and recorder reservations are drawn as marks.
 * Scroll bars, buttons, keys and the wheel change the first column, the hour position and the
 * counts of columns and hours. Each change recomputes pixel sizes in relayout and rebuilds the
 * cell, text and mark lists, and the Surface child paints only from those lists. Wrapped texts are
 * cached per programme and shaped lines per string, each stamped with a generation so old entries
 * can be dropped. Guide additions schedule a delayed relayout, deletions drop cells at once, and a
 * clock timer moves the base to a new guide day.
 */
#include "views/programme_grid.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <functional>

#include "guide/guide_cache.h"
#include "recorder/matcher.h"
#include "recorder/runners.h"
#include "records/channel_table.h"
#include "records/genres.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "ui/qt_text.h"

namespace {

// Silver is the surface ground, blue the channel-name row, red the small mark boxes and the
// selection frame, orange the current-time line.
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kNowLine(0xFF, 0x80, 0x00);

// The background of one ruler hour and the colour of its number, chosen to contrast with it.
struct HourColours {
    QColor fill;
    QColor number;
};

// Darkest at night and lightest from 09 to 13. Numbers are black on the light shades from 07 to 16
// and white otherwise; 20 to 23 and any other value fall to the night shade.
HourColours hourColours(int hour) {
    const QColor night(0x0A, 0x3B, 0x5B), dusk(0x16, 0x57, 0x82), dawn(0x28, 0x72, 0xA3),
        morning(0x5B, 0xA5, 0xD6), light(0xA3, 0xD4, 0xF4), day(0xCE, 0xEA, 0xFC);
    const QColor white(Qt::white), black(Qt::black);
    switch (hour) {
        case 0:
        case 1:
        case 2:
            return {night, white};
        case 3:
            return {dusk, white};
        case 4:
            return {dawn, white};
        case 5:
        case 6:
            return {morning, white};
        case 7:
        case 8:
            return {light, black};
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
            return {day, black};
        case 14:
        case 15:
            return {light, black};
        case 16:
            return {morning, black};
        case 17:
            return {morning, white};
        case 18:
            return {dawn, white};
        case 19:
            return {dusk, white};
        default:
            return {night, white};
    }
}

// Red sits in the low byte: 0x112233 gives red 0x33, green 0x22 and blue 0x11.
QColor fromBgr(Colour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Era name and year of a date, for the dates since 1868.
QString eraOf(int year, int month, int day) {
    struct Era {
        int year, month, day;
        const char* name;
    };
    // Newest first, so the first era whose start the date reaches is the one that applies.
    static const std::array<Era, 5> eras{{{2019, 5, 1, "令和"},
                                          {1989, 1, 8, "平成"},
                                          {1926, 12, 25, "昭和"},
                                          {1912, 7, 30, "大正"},
                                          {1868, 1, 25, "明治"}}};
    // The date becomes one comparable number: 2019-05-01 gives 20190501, which equals the first
    // start, so the year is 2019 - 2019 + 1 = 1. A date before 1868-01-25 gets only its year.
    const int date = year * 10000 + month * 100 + day;
    for (const Era& era : eras)
        if (date >= era.year * 10000 + era.month * 100 + era.day)
            return qj(era.name) + QString::number(year - era.year + 1);
    return QString::number(year);
}

// Texts are drawn on one line each: a description's line breaks become spaces.
QString oneLine(const SjisString& text) {
    QString line = fromSjis(text);
    // CR LF is replaced first, so the pair becomes one space rather than two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

// Two-digit fields: hour 9 and minute 5 give 09:05.
QString clockText(const FieldDateTime& t) {
    return QStringLiteral("%1:%2")
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'));
}

// Grid rectangles have exclusive right and bottom edges: {10, 20, 50, 80} becomes a QRect 40 wide
// and 60 high.
QRect drawnRect(const GridRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A filled rectangle with the 1-pixel black outline, drawn from left/top up to but
// excluding right/bottom.
void outlined(QPainter& painter, const GridRect& r, const QColor& fill) {
    // An empty or inverted rectangle draws nothing at all.
    if (r.right <= r.left || r.bottom <= r.top) return;
    painter.fillRect(drawnRect(r), fill);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen draws one pixel past the given size, hence the - 1. The outline ends at right
    // - 1 and bottom - 1, so a neighbour starting at right draws its own edge beside it.
    painter.drawRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
}

}  // namespace

// The drawing surface: paints from the grid's rectangle lists and hands mouse, wheel
// and hint requests to the grid.
class ProgrammeGrid::Surface final : public QWidget {
public:
    explicit Surface(ProgrammeGrid& grid) : QWidget(&grid), grid_(grid) {
        setObjectName("PaintSchedule");
        // Opaque painting is valid because paintSurface fills every exposed rectangle with silver
        // before anything else.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        grid_.paintSurface(painter, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Both left and right presses select whatever lies under the pointer; the press then still
        // goes to QWidget.
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            grid_.pressAt(event->position().toPoint().x(), event->position().toPoint().y());
        QWidget::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        // A double click on a reservation mark does nothing; on a programme cell it announces that
        // programme.
        if (event->button() == Qt::LeftButton && !grid_.markAt(p.x(), p.y()))
            if (const GridCell* cell = grid_.cellAt(p.x(), p.y()))
                emit grid_.programmeActivated(cell->programme);
    }
    void wheelEvent(QWheelEvent* event) override { grid_.wheelEvent(event); }
    bool event(QEvent* event) override {
        // The tip is built on each request. An empty text hides any shown tip, and returning true
        // keeps the default tooltip handling out.
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString text = grid_.toolTipAt(help->pos().x(), help->pos().y());
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), text, this);
            return true;
        }
        return QWidget::event(event);
    }

private:
    ProgrammeGrid& grid_;
};

ProgrammeGrid::ProgrammeGrid(const ProgrammeGridSources& sources, QWidget* parent)
    : QWidget(parent), sources_(sources), filter_(sources.genres, sources.timeBands) {
    setObjectName("PanelTvSchedule");
    setFocusPolicy(Qt::StrongFocus);
    font_ = formFont(12);
    // The listed families come before the form font's own, so those serve as fallbacks where the
    // listed ones are missing.
    QStringList families{qj("ＭＳ ゴシック"), QStringLiteral("IPAGothic")};
    families << font_.families();
    font_.setFamilies(families);
    boldFont_ = font_;
    boldFont_.setBold(true);

    surface_ = new Surface(*this);
    headerLabel_ = new QLabel(this);
    headerLabel_->setObjectName("LabelHeader");
    headerLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headerLabel_->setFont(formFont(12));
    channelBar_ = new QScrollBar(Qt::Horizontal, this);
    channelBar_->setObjectName("ScrollChannels");
    hourBar_ = new QScrollBar(Qt::Vertical, this);
    hourBar_->setObjectName("ScrollHours");
    // The buttons take no focus, so clicking one leaves the keyboard focus on the grid.
    auto button = [this](const char* name, const char* caption, const char* hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(QString::fromLatin1(caption));
        b->setToolTip(qj(hint));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // "+" shows fewer, larger columns or hours; "-" shows more, smaller ones.
    channelsFewer_ = button("BtnChannelsFewer", "+", "表示するチャンネルを減らす");
    channelsMore_ = button("BtnChannelsMore", "-", "表示するチャンネルを増やす");
    hoursFewer_ = button("BtnHoursFewer", "+", "表示する時間を減らす");
    hoursMore_ = button("BtnHoursMore", "-", "表示する時間を増やす");
    connect(channelsFewer_, &QToolButton::clicked, this, &ProgrammeGrid::channelsFewer);
    connect(channelsMore_, &QToolButton::clicked, this, &ProgrammeGrid::channelsMore);
    connect(hoursFewer_, &QToolButton::clicked, this, &ProgrammeGrid::hoursFewer);
    connect(hoursMore_, &QToolButton::clicked, this, &ProgrammeGrid::hoursMore);

    // The hour bar's range is fixed; the channel bar's range follows the column count in relayout
    // and setColumns.
    hourBar_->setRange(0, kMaxHourPosition);
    connect(channelBar_, &QScrollBar::valueChanged, this, &ProgrammeGrid::setFirstColumn);
    connect(hourBar_, &QScrollBar::valueChanged, this, &ProgrammeGrid::setHourPosition);

    // Settings come first, so hourCount_ and channelCount_ are known before the window and layout
    // use them.
    loadSettings();
    // The window starts at the current hour; the base is the guide day's 04:00, so the
    // seven days of the bar are the seven guide days the readers fetch.
    baseTime_.setToGuideDayStart(sources_.now);
    // Whole hours from the base to the current hour, minutes dropped. For example, 10:25 on a
    // guide day whose base is 04:00 the same date gives 6, which is then clamped into the bar's
    // range.
    const long long nowHour = (ProgrammeTime(sources_.now.year, sources_.now.month,
                                             sources_.now.day, sources_.now.hour, 0)
                                   .linearMinutes() -
                               baseTime_.linearMinutes()) /
                              60;
    hourPosition_ = static_cast<int>(std::clamp<long long>(nowHour, 0, kMaxHourPosition));
    {
        // Blocked so the bar's handler does not lay out before the columns below exist.
        const QSignalBlocker block(hourBar_);
        hourBar_->setValue(hourPosition_);
    }
    updateWindow();

    // A default column set from the channel table, used until setColumns replaces it.
    GridColumns visible;
    visible.setDefault(sources_.channels);
    columns_.assign(visible);

    // Any filter change lays out again at once.
    filter_.onChange = [this](ProgrammeFilter&) { redraw(); };

    // A single-shot delay that gathers programme additions into one relayout; redraw stops it.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(kRefreshDelayMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &ProgrammeGrid::redraw);
    // The clock check also repaints, which moves the current-time line.
    clockTimer_.setInterval(kClockCheckMs);
    connect(&clockTimer_, &QTimer::timeout, this, &ProgrammeGrid::checkGuideDay);
    clockTimer_.start();

    // Receivers for the guide's add and delete notifications; a delete with a null item means the
    // whole guide was cleared.
    added_.onReceive = [this](ProgrammeReceiver&, Programme* item) { programmeAdded(item); };
    added_.setSender(&sources_.guide.onItemAdded);
    deleted_.onReceive = [this](ProgrammeReceiver&, Programme* item) {
        if (item) {
            // One programme leaves: its cell must not outlive it.
            if (selected_ == item) selected_ = nullptr;
            std::erase_if(cells_, [item](const GridCell& c) { return c.programme == item; });
            texts_.erase(item);
            surface_->update();
            return;
        }
        guideCleared();
    };
    deleted_.setSender(&sources_.guide.onItemDeleted);

    // An initial size; placeChildren then places the children and lays out.
    resize(640, 480);
    placeChildren();
}

ProgrammeGrid::~ProgrammeGrid() {
    // Timers stop first so no slot runs while the grid is being destroyed; the zoom counts are
    // saved afterwards.
    refreshTimer_.stop();
    clockTimer_.stop();
    saveSettings();
}

void ProgrammeGrid::loadSettings() {
    // Without settings, or without the section, the counts keep their initial values.
    if (!sources_.settings) return;
    const KeyedRecord* section = sources_.settings->section("TvSchedule");
    if (!section) return;
    // A hand-edited zero or a huge value would leave no pixels for an hour or a column.
    hourCount_ = std::clamp(section->readInteger("TimeCnt", hourCount_), 1, 48);
    channelCount_ = std::clamp(section->readInteger("ChannelCnt", channelCount_), 1, 64);
}

void ProgrammeGrid::saveSettings() const {
    if (!sources_.settings) return;
    // A fresh record holding only the two counts replaces the whole section.
    KeyedRecord section;
    section.writeInteger("TimeCnt", hourCount_);
    section.writeInteger("ChannelCnt", channelCount_);
    sources_.settings->setSection("TvSchedule", section.lines);
}

void ProgrammeGrid::setColumns(const GridColumns& columns) {
    // The bar's range is recomputed with its signal blocked. Setting the range clamps the bar's
    // value, so a shorter column set cannot leave firstColumn_ past its end, and relayout runs
    // only once.
    columns_.assign(columns);
    const QSignalBlocker block(channelBar_);
    channelBar_->setRange(0, std::max(0, columns_.count() - channelCount_));
    firstColumn_ = channelBar_->value();
    relayout();
}

void ProgrammeGrid::redraw() {
    // Lays out now; any pending delayed relayout is no longer needed.
    refreshTimer_.stop();
    relayout();
}

QWidget& ProgrammeGrid::surface() const { return *surface_; }

// Layout sizes come from the surface, not from the whole widget, which also holds the label, bars
// and buttons.
int ProgrammeGrid::surfaceWidth() const { return surface_->width(); }
int ProgrammeGrid::surfaceHeight() const { return surface_->height(); }

void ProgrammeGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void ProgrammeGrid::placeChildren() {
    // Places the header label across the top and the surface below it. The channel bar runs along
    // the bottom with its two buttons at the right end, and the hour bar down the right side with
    // its two buttons at the bottom. max(0, ...) keeps sizes non-negative in a tiny widget, and
    // relayout follows because pixel sizes depend on the surface size.
    const int w = width(), h = height();
    const int stripWidth = std::max(0, w - kStripSize);
    const int sideHeight = std::max(0, h - kStripSize - kLabelHeight);
    headerLabel_->setGeometry(0, 0, w, kLabelHeight);
    surface_->setGeometry(0, kLabelHeight, stripWidth, sideHeight);
    channelBar_->setGeometry(0, h - kStripSize, std::max(0, stripWidth - 2 * kButtonSize),
                             kStripSize);
    channelsFewer_->setGeometry(stripWidth - 2 * kButtonSize, h - kStripSize, kButtonSize,
                                kStripSize);
    channelsMore_->setGeometry(stripWidth - kButtonSize, h - kStripSize, kButtonSize, kStripSize);
    hourBar_->setGeometry(stripWidth, kLabelHeight, kStripSize,
                          std::max(0, sideHeight - 2 * kButtonSize));
    hoursFewer_->setGeometry(stripWidth, kLabelHeight + sideHeight - 2 * kButtonSize, kStripSize,
                             kButtonSize);
    hoursMore_->setGeometry(stripWidth, kLabelHeight + sideHeight - kButtonSize, kStripSize,
                            kButtonSize);
    relayout();
}

void ProgrammeGrid::updateWindow() {
    // The window starts hourPosition_ hours after the base. Its linear minutes are cached because
    // every offset in layout is measured from them.
    windowStart_.assign(baseTime_);
    windowStart_.incHours(hourPosition_);
    windowStartMinutes_ = windowStart_.linearMinutes();
    headerLabel_->setText(headerText());
}

ProgrammeTime ProgrammeGrid::windowEnd() const {
    // The window ends hourCount_ hours after its start.
    ProgrammeTime end;
    end.assign(windowStart_);
    end.incHours(hourCount_);
    return end;
}

QString ProgrammeGrid::headerText() const {
    // Label text for the window start: year, era year, month, day and weekday. A dayOfWeek of 1
    // picks the first name, and a value outside 1..7 leaves the name empty.
    static const std::array<const char*, 7> weekdays{"日曜日", "月曜日", "火曜日", "水曜日",
                                                     "木曜日", "金曜日", "土曜日"};
    const ProgrammeTime& t = windowStart_;
    const int weekday = t.dayOfWeek();
    const QString weekdayName =
        weekday >= 1 && weekday <= 7 ? qj(weekdays[static_cast<size_t>(weekday - 1)]) : QString();
    return qj("ON TV JAPAN新聞    ") + QStringLiteral("%1").arg(t.year, 4, 10, QLatin1Char('0')) +
           qj("年 (") + eraOf(t.year, t.month, t.day) + qj("年) ") +
           QStringLiteral("%1").arg(t.month, 2, 10, QLatin1Char('0')) + qj("月") +
           QStringLiteral("%1").arg(t.day, 2, 10, QLatin1Char('0')) + qj("日 (") + weekdayName +
           QStringLiteral(") ");
}

int ProgrammeGrid::yOf(long long minutes) const {
    // With hourHeight_ 60, a time 90 minutes after the window start lies 90 pixels below the
    // header row, and earlier times give smaller y. The clamp keeps programmes days away within
    // int range.
    const long long y = kHeaderHeight + static_cast<long long>(hourHeight_) * minutes / 60;
    return static_cast<int>(std::clamp<long long>(y, -1000000, 1000000));
}

void ProgrammeGrid::relayout() {
    // Whole pixels per hour and per column, at least 1 each. For example, 480 pixels below the
    // header over 8 hours give 60, and any remainder stays unused at the bottom.
    hourHeight_ = std::max(1, (surfaceHeight() - kHeaderHeight) / hourCount_);
    columnWidth_ = std::max(1, (surfaceWidth() - kRulerWidth) / channelCount_);
    {
        // The bars are updated with their signals blocked, so their handlers do not start a second
        // relayout from inside this one.
        const QSignalBlocker blockColumns(channelBar_);
        channelBar_->setRange(0, std::max(0, columns_.count() - channelCount_));
        firstColumn_ = channelBar_->value();
        const QSignalBlocker blockHours(hourBar_);
        // The page step is about half the visible hours: 8 hours give 5.
        hourBar_->setPageStep(hourCount_ / 2 + 1);
    }
    // Cells come before texts because texts are built per cell; the surface then repaints from the
    // new lists.
    layoutCells();
    layoutTexts();
    layoutMarks();
    surface_->update();
}

void ProgrammeGrid::layoutCells() {
    cells_.clear();
    const GuideCache& guide = sources_.guide;
    const long long span = static_cast<long long>(hourCount_) * 60;
    // Cells end at the surface's bottom, never above the header row.
    const int bottomLimit = std::max(kHeaderHeight, surfaceHeight());
    for (int k = 0; k < channelCount_; ++k) {
        const int index = firstColumn_ + k;
        if (index >= columns_.count()) break;
        const int channel = columns_.item(index);
        // A column naming a channel outside the guide's lists or the channel table stays empty,
        // and later columns keep their own slot k.
        if (channel < 0 || channel >= guide.channelListCount() ||
            channel >= sources_.channels.count())
            continue;
        const int left = kRulerWidth + k * columnWidth_;
        for (const Programme* p : guide.channels(channel)) {
            if (!p) continue;
            const long long s = p->dateTimeStart.linearMinutes() - windowStartMinutes_;
            const long long e = p->dateTimeStop.linearMinutes() - windowStartMinutes_;
            // Every programme on the air during the window, including one that began
            // before it and ends after it; a programme of no length only where it starts.
            const bool overlaps = s < span && e > 0;
            // With 6 hours (360 minutes): s = -30 and e = 30 overlaps; s = e = 0 only starts
            // inside; s = 360 is out.
            const bool startsInside = s >= 0 && s < span;
            if (!overlaps && !startsInside) continue;
            if (!filter_.accepts(*p)) continue;
            // A programme that began earlier starts at the header row, and bottom never rises
            // above top.
            const int top = std::max(kHeaderHeight, yOf(s));
            const int bottom = std::max(top, std::min(bottomLimit, yOf(e)));
            const int mapping = sources_.genres.indexOf(p->genreText);
            // A genre text missing from the table counts as the first genre.
            const int genre = mapping < 0 ? 0 : sources_.genres.item(mapping).recorderGenre;
            // Cells fill the whole column width; cells that follow each other in a column share
            // their boundary row.
            cells_.push_back({{left, top, left + columnWidth_, bottom}, p, genreColour(genre)});
        }
    }
}

void ProgrammeGrid::layoutMarks() {
    // Builds one mark per reservation and per visible column whose channel it records on. Each
    // mark is a 16-pixel strip centred in the column, running from the reservation's start to its
    // end and clipped to the window.
    marks_.clear();
    const RecorderRunners* runners = sources_.runners;
    if (!runners) return;
    const int window = hourCount_ * 60 + 1;
    const int bottomLimit = std::max(kHeaderHeight, surfaceHeight());
    for (int r = 0; r < runners->count(); ++r) {
        const RecorderRunner& runner = runners->items(r);
        const Recorder& recorder = runner.recorder();
        const ReservationList& list = runner.items;
        for (int j = 0; j < list.count(); ++j) {
            const Reservation& reservation = list.items(j);
            const ReservationTime& start = reservation.dateTimeStart;
            const ReservationTime& stop = reservation.dateTimeStop;
            // Both tests stay empty unless start.mode is not 0; the start test then asks
            // start.recursOn for each weekday.
            std::function<bool(int)> startsOn, stopsOn;
            if (start.mode != 0)
                startsOn = [&start](int weekday) { return start.recursOn(weekday); };
            // Recording length across midnight: 23:30 to 00:30 gives (30 - 1410) mod 1440 = 60,
            // and equal times give 0.
            const int length = ((stop.minuteOfDay() - start.minuteOfDay()) % 1440 + 1440) % 1440;
            for (int k = 0; k < channelCount_; ++k) {
                const int index = firstColumn_ + k;
                if (index >= columns_.count()) break;
                const int channel = columns_.item(index);
                if (channel < 0 || channel >= sources_.channels.count()) continue;
                if (!reservationOnChannel(reservation, recorder, list,
                                          sources_.channels.item(channel)))
                    continue;
                int s = 0, e = 0;
                // When the start falls in the window, the end follows from the length even past
                // the bottom; yOf and bottomLimit clip it there.
                const bool hasStart =
                    minutesToReservation(windowStart_, window, start, startsOn, s);
                bool hasEnd = false;
                if (hasStart) {
                    // The end from the start: a recording past midnight ends the next day.
                    e = s + length;
                    hasEnd = true;
                } else {
                    // Began before the window: find where it ends, on the next day when
                    // it runs past midnight.
                    FieldDateTime end(stop);
                    // The stop's time of day, placed on the start's date.
                    end.year = start.year;
                    end.month = start.month;
                    end.day = start.day;
                    const bool nextDay = stop.minuteOfDay() < start.minuteOfDay();
                    if (start.mode != 0) {
                        stopsOn = [&start, nextDay](int weekday) {
                            // A stop past midnight belongs to a start one weekday earlier: weekday
                            // 2 asks about 1, and weekday 1 asks about 7.
                            return start.recursOn(nextDay ? (weekday + 5) % 7 + 1 : weekday);
                        };
                    } else if (nextDay && end.fieldsInRange()) {
                        end.incDays(1);
                    }
                    hasEnd = minutesToReservation(windowStart_, window, end, stopsOn, e);
                }
                if (!hasStart && !hasEnd) continue;
                // A missing start means the reservation began earlier, so the mark starts at the
                // header row; a missing end means it runs to the bottom.
                const int top = hasStart ? std::max(kHeaderHeight, yOf(s)) : kHeaderHeight;
                const int bottom =
                    std::max(top, hasEnd ? std::min(bottomLimit, yOf(e)) : bottomLimit);
                const int left = kRulerWidth + k * columnWidth_;
                const int cx = left + columnWidth_ / 2;
                // The mark spans cx - 8 to cx + 8 around the column centre.
                marks_.push_back({{cx - 8, top, cx + 8, bottom},
                                  r,
                                  j,
                                  fromBgr(recorder.markColour),
                                  reservation.encoder});
            }
        }
    }
}

const GridCell* ProgrammeGrid::cellAt(int x, int y) const {
    // Returns the first cell, in layout order, that contains the point, or null.
    for (const GridCell& cell : cells_)
        if (cell.rect.contains(x, y)) return &cell;
    return nullptr;
}

const GridMark* ProgrammeGrid::markAt(int x, int y) const {
    for (const GridMark& mark : marks_)
        if (mark.rect.contains(x, y)) return &mark;
    return nullptr;
}

GridRect ProgrammeGrid::rectOf(const Programme* programme) const {
    // Returns an empty rectangle when the programme has no cell in the current layout, for example
    // when it is filtered out or lies outside the window.
    for (const GridCell& cell : cells_)
        if (cell.programme == programme) return cell.rect;
    return {};
}

void ProgrammeGrid::pressAt(int x, int y) {
    // Any press clears the selection first, and marks are tested before cells. A press on a mark
    // or on empty space therefore leaves no programme selected.
    const Programme* before = selected_;
    selected_ = nullptr;
    setFocus(Qt::MouseFocusReason);
    if (const GridMark* mark = markAt(x, y)) {
        const int recorder = mark->recorderIndex, reservation = mark->reservationIndex;
        surface_->update();
        emit reservationSelected(recorder, reservation);
        return;
    }
    if (const GridCell* cell = cellAt(x, y)) {
        selected_ = cell->programme;
        surface_->update();
        emit programmeSelected(selected_);
        return;
    }
    // Nothing there: the old frame goes at once.
    if (before) surface_->update();
}

QColor ProgrammeGrid::genreColour(int genre) {
    static const std::array<QColor, 8> fills{QColor(0xF4, 0xB3, 0xA3), QColor(0xF4, 0xD3, 0xA3),
                                             QColor(0xF4, 0xA3, 0xF4), QColor(0xF3, 0xB3, 0xF4),
                                             QColor(0xA3, 0xF4, 0xF4), QColor(0xA3, 0xF4, 0xB3),
                                             QColor(0xF4, 0xF4, 0xA3), QColor(0xD4, 0xA3, 0xF4)};
    // 8 to 10 ("他", "なし" and the one before) and anything unknown: white.
    if (genre >= 0 && genre < static_cast<int>(fills.size()))
        return fills[static_cast<size_t>(genre)];
    return QColor(0xFF, 0xFF, 0xFF);
}

namespace {

// The wrapping rule, with the pixel width of a text from `advance`.
template <typename Advance>
QStringList splitLines(const QString& text, const Advance& advance, int width, int height) {
    // No room or no text gives no lines.
    if (width <= 0 || height <= 0 || text.isEmpty()) return {};
    // A text longer than the width in pixels cannot fit; measure only shorter ones.
    if (text.size() <= width && advance(text) <= width) return {text};
    // Characters are counted, not measured, and each is taken as kLinePitch wide. With a pitch of
    // 12, width 100 and height 40 give 8 characters per line and 3 lines.
    const int perLine = std::max(1, width / ProgrammeGrid::kLinePitch);
    const int lineCount = std::max(1, height / ProgrammeGrid::kLinePitch);
    QStringList lines;
    qsizetype pos = 0;
    while (pos < text.size() && lines.size() < lineCount) {
        const qsizetype from = pos;
        for (int n = 0; n < perLine && pos < text.size(); ++n)
            pos += text.at(pos).isHighSurrogate() && pos + 1 < text.size() ? 2 : 1;
        lines << text.mid(from, pos - from);
    }
    if (pos < text.size() && !lines.isEmpty()) {
        // Cut short: the last line says so instead of stopping mid-word.
        QString& last = lines.last();
        // The last character makes room for the ellipsis, and both halves go when it is a
        // surrogate pair.
        qsizetype cut = last.size() - 1;
        if (cut > 0 && last.at(cut).isLowSurrogate()) --cut;
        last = last.left(std::max<qsizetype>(0, cut)) + QChar(0x2026);
    }
    return lines;
}

}  // namespace

QStringList ProgrammeGrid::wrapLines(const QString& text, const QFontMetrics& metrics, int width,
                                     int height) {
    // The same rule with plain font metrics, bypassing the shaped-line cache.
    return splitLines(
        text, [&metrics](const QString& line) { return metrics.horizontalAdvance(line); }, width,
        height);
}

void ProgrammeGrid::paintSurface(QPainter& painter, const QRect& exposed) {
    // Paints in layers within the exposed rectangle: silver ground, hour ruler, column outlines,
    // cell backgrounds, marks, channel names, cell texts, the current-time line and the selection
    // frame. Later layers cover earlier ones.
    const int w = surfaceWidth(), h = surfaceHeight();
    painter.setClipRect(exposed);
    painter.fillRect(exposed, kSilver);
    painter.setFont(font_);

    // Hour ruler.
    painter.setFont(boldFont_);
    for (int i = 0; i < hourCount_; ++i) {
        const GridRect r{0, kHeaderHeight + i * hourHeight_, kRulerWidth,
                         kHeaderHeight + (i + 1) * hourHeight_};
        if (!exposed.intersects(drawnRect(r).adjusted(0, 0, 1, 1))) continue;
        // Hours wrap past midnight: a window starting at 22 labels its fourth row 1.
        const int hour = ((windowStart_.hour + i) % 24 + 24) % 24;
        const HourColours colours = hourColours(hour);
        outlined(painter, r, colours.fill);
        painter.setPen(colours.number);
        painter.drawText(
            QRect(1, r.top + hourHeight_ / 2 - 1, kRulerWidth - 2, painter.fontMetrics().height()),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::number(hour));
    }

    // Columns: the surface is silver already, so only their outlines.
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // Only columns that exist get an outline; a short column set leaves the rest of the surface
    // plain silver.
    for (int k = 0; k < channelCount_ && firstColumn_ + k < columns_.count(); ++k) {
        const int left = kRulerWidth + k * columnWidth_;
        const QRect column(left, kHeaderHeight, columnWidth_ - 1, h - kHeaderHeight - 1);
        if (exposed.intersects(column.adjusted(0, 0, 1, 1))) painter.drawRect(column);
    }

    // Cell backgrounds.
    for (const GridCell& cell : cells_)
        if (exposed.intersects(drawnRect(cell.rect))) outlined(painter, cell.rect, cell.fill);

    // Reservation marks.
    painter.setFont(boldFont_);
    for (const GridMark& mark : marks_) {
        const QRect box = drawnRect(mark.rect);
        if (!exposed.intersects(box.adjusted(0, 0, 1, 1))) continue;
        const int cx = mark.rect.left + 8, top = mark.rect.top, bottom = mark.rect.bottom;
        // Marks taller than 15 pixels become a six-cornered shape pointed at top and bottom, in
        // the recorder's colour; shorter ones become a plain red box.
        if (bottom - top > 15) {
            const QPolygon shape({QPoint(cx, top), QPoint(cx + 8, top + 8),
                                  QPoint(cx + 8, bottom - 8), QPoint(cx, bottom),
                                  QPoint(cx - 8, bottom - 8), QPoint(cx - 8, top + 8)});
            painter.setPen(Qt::black);
            painter.setBrush(mark.colour);
            painter.drawPolygon(shape);
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.fillRect(box, kRed);
        }
        const int cy = top + (bottom - top) / 2;
        // The mark's column, found back from its centre, clips the label so it cannot spill into
        // the next column.
        const int columnLeft =
            kRulerWidth + ((mark.rect.left + 8 - kRulerWidth) / columnWidth_) * columnWidth_;
        painter.save();
        painter.setClipRect(
            QRect(columnLeft, top, columnWidth_, bottom - top + 1).intersected(exposed));
        painter.setPen(Qt::white);
        // The label is R plus the encoder counted from 1, so encoder 0 shows R1.
        painter.drawText(QPoint(cx - 8, cy - 8 + painter.fontMetrics().ascent()),
                         QStringLiteral("R%1").arg(mark.encoder + 1));
        painter.restore();
    }

    // Channel names.
    if (exposed.top() < kHeaderHeight) {
        // This row is drawn only when the exposed area reaches the header. Every column slot gets
        // a blue box, even past the end of the column set.
        painter.setFont(boldFont_);
        const QFontMetrics metrics = painter.fontMetrics();
        for (int k = 0; k < channelCount_; ++k) {
            const GridRect r{kRulerWidth + k * columnWidth_, 0,
                             kRulerWidth + (k + 1) * columnWidth_, kHeaderHeight};
            outlined(painter, r, kBlue);
            const int index = firstColumn_ + k;
            if (index >= columns_.count()) continue;
            const int channel = columns_.item(index);
            if (channel < 0 || channel >= sources_.channels.count()) continue;
            const QString name = fromSjis(sources_.channels.item(channel).name);
            const QString shown =
                metrics.elidedText(name, Qt::ElideRight, std::max(0, columnWidth_ - 4));
            painter.setPen(Qt::white);
            painter.drawText(QRect(r.left + 2, 2, columnWidth_ - 4, kHeaderHeight - 2),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shown);
        }
    }

    // Cell texts, below the channel row, each inside its cell.
    const QRect textArea = QRect(0, kHeaderHeight, w, h - kHeaderHeight).intersected(exposed);
    // Titles first, then descriptions below them: one font change per pass, not two per
    // cell (each change looks the font up again, and shaped lines are kept per font).
    if (!textArea.isEmpty()) {
        for (int part = 0; part < 2; ++part) {
            painter.setFont(part == 0 ? boldFont_ : font_);
            painter.setPen(part == 0 ? kBlue : QColor(Qt::black));
            for (const GridCell& cell : cells_) {
                if (!textArea.intersects(drawnRect(cell.rect))) continue;
                // The cached lines are used as they are; wrapping happens again only when the
                // cell's size or texts changed.
                const CellText& text = cellText(cell);
                if (part == 0)
                    drawCellLines(painter, cell, textArea, 0, text.titleLines);
                else
                    drawCellLines(painter, cell, textArea, text.commentTop, text.commentLines);
            }
        }
        // drawCellLines clipped to each cell, so the exposed clip is restored for the layers after
        // it.
        painter.setClipRect(exposed);
    }

    // The current time.
    const long long now = ProgrammeTime(sources_.now.year, sources_.now.month, sources_.now.day,
                                        sources_.now.hour, sources_.now.minute)
                              .linearMinutes() -
                          windowStartMinutes_;
    // The line is drawn while now lies within the window, its end included.
    if (now >= 0 && now <= static_cast<long long>(hourCount_) * 60) {
        const int y = yOf(now);
        painter.fillRect(QRect(kRulerWidth, y - 1, w - kRulerWidth, 2),
                         kNowLine);  // the hour numbers stay readable
    }

    // Selection.
    if (selected_) {
        // The frame follows the cell's current rectangle; nothing is drawn when the selected
        // programme has no cell now.
        const GridRect r = rectOf(selected_);
        if (r.right > r.left && r.bottom > r.top) {
            QPen pen(kRed, 2);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // A 2-pixel pen centred 1 pixel inside the edges keeps the whole frame within the
            // cell.
            painter.drawRect(
                QRectF(r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2));
        }
    }
}

const ProgrammeGrid::ShapedLine& ProgrammeGrid::shapedLine(LineTable& table,
                                                           const QFontMetrics& metrics,
                                                           const QString& line) {
    // Lines are keyed by their text and shaped and measured only once. Each use stamps the line
    // with the current generation, which layoutTexts reads when trimming.
    auto it = table.find(line);
    if (it == table.end()) {
        ShapedLine shaped;
        shaped.text.setText(line);
        shaped.text.setTextFormat(Qt::PlainText);
        shaped.advance = metrics.horizontalAdvance(line);
        it = table.insert(line, shaped);
    }
    it->generation = generation_;
    return *it;
}

int ProgrammeGrid::wrapInto(LineTable& table, const QFontMetrics& metrics, int width, int top,
                            int bottom, const QString& text, std::vector<QStaticText>& lines) {
    // Returns -1 when not even one line fits and top when the text is empty. Otherwise it returns
    // the y below the lines: a single line that fits adds the font height, and anything else adds
    // kLinePitch per line.
    const int lineHeight = metrics.height();
    if (width <= 0 || bottom - top < lineHeight) return -1;
    auto advance = [&](const QString& line) { return shapedLine(table, metrics, line).advance; };
    const QStringList parts = splitLines(text, advance, width, bottom - top);
    if (parts.isEmpty()) return top;
    lines.reserve(static_cast<size_t>(parts.size()));
    for (const QString& part : parts) lines.push_back(shapedLine(table, metrics, part).text);
    if (parts.size() == 1 && advance(parts.front()) <= width) return top + lineHeight;
    return top + static_cast<int>(parts.size()) * kLinePitch;
}

const ProgrammeGrid::CellText& ProgrammeGrid::cellText(const GridCell& cell) {
    // Texts are cached per Programme pointer, which is why deletions erase the entry. The inside
    // is the cell less 2 pixels on each side, matching drawCellLines, and wrapping is redone only
    // when that size, the title or the comment changed.
    const Programme& p = *cell.programme;
    const int width = cell.rect.right - cell.rect.left - 4;
    const int height = cell.rect.bottom - cell.rect.top - 4;
    CellText& text = texts_[cell.programme];
    text.generation = generation_;
    if (text.width == width && text.height == height && text.title == p.title &&
        text.comment == p.comment)
        return text;
    text.title = p.title;
    text.comment = p.comment;
    text.width = width;
    text.height = height;
    text.titleLines.clear();
    text.commentLines.clear();
    // The title wraps first, and its returned y places the description; -1 means even the title
    // had no room, and the description stays empty.
    text.commentTop = wrapInto(titleLines_, QFontMetrics(boldFont_, surface_), width, 0, height,
                               oneLine(p.title), text.titleLines);
    if (text.commentTop >= 0)
        wrapInto(commentLines_, QFontMetrics(font_, surface_), width, text.commentTop, height,
                 oneLine(p.comment), text.commentLines);
    return text;
}

void ProgrammeGrid::layoutTexts() {
    // Each layout starts a new generation, and every cell's text touched here carries it.
    ++generation_;
    for (const GridCell& cell : cells_) cellText(cell);
    // The cells of the last few layouts stay, so scrolling back and forth reuses them.
    if (texts_.size() > 3 * cells_.size() + 64)
        std::erase_if(texts_, [this](const auto& entry) {
            return generation_ - entry.second.generation > 8;
        });
    // Shaped-line tables are trimmed the same way once past 16 lines per cell plus 256.
    for (LineTable* table : {&titleLines_, &commentLines_})
        if (table->size() > 16 * static_cast<qsizetype>(cells_.size()) + 256)
            table->removeIf(
                [this](LineTable::iterator it) { return generation_ - it->generation > 8; });
}

void ProgrammeGrid::drawCellLines(QPainter& painter, const GridCell& cell, const QRect& area,
                                  int top, const std::vector<QStaticText>& lines) {
    // Lines stack down from the cell's inside top plus top, kLinePitch apart; titles start at
    // offset 0.
    if (lines.empty()) return;
    const int left = cell.rect.left + 2, insideTop = cell.rect.top + 2;
    // The cell's inside clips the lines.
    painter.setClipRect(QRect(left, insideTop, cell.rect.right - cell.rect.left - 4,
                              cell.rect.bottom - cell.rect.top - 4)
                            .intersected(area));
    int y = insideTop + top;
    for (const QStaticText& line : lines) {
        painter.drawStaticText(QPoint(left, y), line);
        y += kLinePitch;
    }
}

QString ProgrammeGrid::toolTipAt(int x, int y) const {
    // Marks hold indices rather than references, so both indices are checked against the runners
    // before use. A mark's tip reads, for example, "R2 21:00-22:00 " followed by the title.
    if (const GridMark* mark = markAt(x, y)) {
        const RecorderRunners* runners = sources_.runners;
        if (!runners || mark->recorderIndex >= runners->count()) return {};
        const ReservationList& list = runners->items(mark->recorderIndex).items;
        if (mark->reservationIndex >= list.count()) return {};
        const Reservation& r = list.items(mark->reservationIndex);
        return QStringLiteral("R%1 %2-%3 ")
                   .arg(r.encoder + 1)
                   .arg(clockText(r.dateTimeStart), clockText(r.dateTimeStop)) +
               fromSjis(r.title);
    }
    if (const GridCell* cell = cellAt(x, y)) {
        const Programme& p = *cell->programme;
        QString channel;
        if (p.channel >= 0 && p.channel < sources_.channels.count())
            channel = fromSjis(sources_.channels.item(p.channel).name);
        // A cell's tip shows the time range and channel, then the title cut to 200 characters and
        // the description cut to 300, each on its own line.
        QString text = clockText(p.dateTimeStart) + QLatin1Char('-') + clockText(p.dateTimeStop) +
                       QLatin1Char(' ') + channel + QLatin1Char('\n') + oneLine(p.title).left(200);
        const QString comment = oneLine(p.comment);
        if (!comment.isEmpty()) text += QLatin1Char('\n') + comment.left(300);
        return text;
    }
    return {};
}

bool ProgrammeGrid::channelsFewer() {
    // Counts change in steps of two. Only 4 and up shrink, so 4 becomes 2; only 9 and below grow,
    // so 9 becomes 11 and 10 or 11 stay. The result tells whether anything changed.
    if (channelCount_ < 4) return false;
    channelCount_ -= 2;
    relayout();
    return true;
}

bool ProgrammeGrid::channelsMore() {
    if (channelCount_ > 9) return false;
    channelCount_ += 2;
    relayout();
    return true;
}

bool ProgrammeGrid::hoursFewer() {
    // Hours change in the same steps as the columns.
    if (hourCount_ < 4) return false;
    hourCount_ -= 2;
    relayout();
    return true;
}

bool ProgrammeGrid::hoursMore() {
    if (hourCount_ > 9) return false;
    hourCount_ += 2;
    relayout();
    return true;
}

// The change goes through the bar, so clamping and layout follow from its valueChanged.
void ProgrammeGrid::scrollHours(int hours) { hourBar_->setValue(hourBar_->value() + hours); }

void ProgrammeGrid::scrollColumns(int columns) {
    channelBar_->setValue(channelBar_->value() + columns);
}

void ProgrammeGrid::setHourPosition(int position) {
    // A value outside the range is put back on the bar, whose signal calls this again with the
    // clamped value; only then does the window move.
    position = std::clamp(position, 0, kMaxHourPosition);
    if (hourBar_->value() != position) {
        hourBar_->setValue(position);  // comes back here through valueChanged
        return;
    }
    // An unchanged hour needs no new window or layout.
    if (position == hourPosition_) return;
    hourPosition_ = position;
    updateWindow();
    relayout();
}

void ProgrammeGrid::setFirstColumn(int column) {
    // Same round trip through the bar as setHourPosition, for the first column.
    column = std::clamp(column, 0, channelBar_->maximum());
    if (channelBar_->value() != column) {
        channelBar_->setValue(column);
        return;
    }
    if (column == firstColumn_) return;
    firstColumn_ = column;
    relayout();
}

void ProgrammeGrid::wheelEvent(QWheelEvent* event) {
    // Each wheel step moves two hours, and a positive delta goes earlier. A purely horizontal
    // wheel move is ignored so it can go to the parent.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    scrollHours(delta > 0 ? -2 : 2);
    event->accept();
}

void ProgrammeGrid::keyPressEvent(QKeyEvent* event) {
    // Arrow keys move one hour or one column, and Page keys move one page step of hours; other
    // keys go to QWidget.
    switch (event->key()) {
        case Qt::Key_Up:
            scrollHours(-1);
            break;
        case Qt::Key_Down:
            scrollHours(1);
            break;
        case Qt::Key_PageUp:
            scrollHours(-hourBar_->pageStep());
            break;
        case Qt::Key_PageDown:
            scrollHours(hourBar_->pageStep());
            break;
        case Qt::Key_Left:
            scrollColumns(-1);
            break;
        case Qt::Key_Right:
            scrollColumns(1);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void ProgrammeGrid::programmeAdded(const Programme* programme) {
    // Ignored while a delayed relayout is pending. Otherwise only a programme on the air during
    // the window, or starting in it, starts the delay.
    if (!programme || refreshTimer_.isActive()) return;
    const long long s = programme->dateTimeStart.linearMinutes() - windowStartMinutes_;
    const long long e = programme->dateTimeStop.linearMinutes() - windowStartMinutes_;
    const long long span = static_cast<long long>(hourCount_) * 60;
    // A burst of additions during a download gives one layout a second at most.
    if ((s < span && e > 0) || (s >= 0 && s < span)) refreshTimer_.start();
}

void ProgrammeGrid::guideCleared() {
    // Every programme is gone: nothing may keep pointing at one.
    refreshTimer_.stop();
    cells_.clear();
    texts_.clear();
    titleLines_.clear();
    commentLines_.clear();
    selected_ = nullptr;
    // The guide day may have changed since the last check, so the base is brought up to date
    // before laying out.
    moveToGuideDay();
    relayout();
}

void ProgrammeGrid::checkGuideDay() {
    // Run by the clock timer.
    moveToGuideDay();
    surface_->update();  // the line of the current time moves
}

void ProgrammeGrid::moveToGuideDay() {
    // Acts only when the guide day has changed. The new hour position keeps the window's start
    // where it was: with a base one day later and position 30, it becomes 6, and a window before
    // the new base goes to 0.
    ProgrammeTime day;
    day.setToGuideDayStart(sources_.now);
    if (day.compare(baseTime_) == 0) return;
    // The same hours stay in view while the range allows it.
    const long long shown = (windowStartMinutes_ - day.linearMinutes()) / 60;
    baseTime_.assign(day);
    hourPosition_ = static_cast<int>(std::clamp<long long>(shown, 0, kMaxHourPosition));
    {
        // Blocked because updateWindow and relayout follow directly.
        const QSignalBlocker block(hourBar_);
        hourBar_->setValue(hourPosition_);
    }
    updateWindow();
    relayout();
}
