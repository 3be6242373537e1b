#pragma once
// The programme grid: the guide as a printed TV page, one column per channel and time
// running downwards, with the reservations of every recorder marked in their channel's
// column. Layout turns the guide into two lists of rectangles (programme cells and
// reservation marks); painting and hit tests read only those lists, so a paint costs
// what is exposed and a layout happens only when the guide, the filter, the zoom, the
// size or the scroll position changes.

#include <QColor>
#include <QHash>
#include <QStaticText>
#include <QTimer>
#include <QWidget>
#include <unordered_map>
#include <vector>

#include "base/broadcast.h"
#include "guide/programme_filter.h"
#include "records/list_columns.h"
#include "records/programme.h"

class ChannelTable;
class GenreMap;
class GuideCache;
class QLabel;
class QPainter;
class QScrollBar;
class QToolButton;
class RecorderRunners;
class SectionedText;
class TimeBands;

// What the grid shows; all outlive the grid.
struct ProgrammeGridSources {
    GuideCache& guide;
    const ChannelTable& channels;
    const GenreMap& genres;  // the user's genre mapping: cell colours and the filter
    const TimeBands& timeBands;
    const RecorderRunners* runners = nullptr;  // reservation marks; none without
    const FieldDateTime& now;                  // the application clock
    SectionedText* settings = nullptr;         // section "TvSchedule"; none: not kept
};

// A laid-out rectangle: drawn from (left, top) up to but excluding (right, bottom); a
// point hits it with all four bounds included.
struct GridRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    bool operator==(const GridRect&) const = default;
};

struct GridCell {
    GridRect rect;
    const Programme* programme = nullptr;
    QColor fill;
};

// A reservation's mark. It names the reservation by position in its runner's list, so
// a list read again never leaves the grid holding a freed reservation.
struct GridMark {
    GridRect rect;
    int recorderIndex = 0;
    int reservationIndex = 0;
    QColor colour;    // the recorder's mark colour
    int encoder = 0;  // drawn as "R" + encoder + 1
};

class ProgrammeGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRulerWidth = 20;
    static constexpr int kHeaderHeight = 20;  // channel-name row
    static constexpr int kLabelHeight = 14;   // the date line above the surface
    static constexpr int kStripSize = 17;     // scroll bar strips
    static constexpr int kButtonSize = 20;
    static constexpr int kMaxHourPosition = 168;  // the coming seven days
    static constexpr int kLinePitch = 12;
    static constexpr int kRefreshDelayMs = 1000;
    static constexpr int kClockCheckMs = 30000;
    static constexpr int kDefaultHours = 6;
    static constexpr int kDefaultChannels = 7;

    explicit ProgrammeGrid(const ProgrammeGridSources& sources, QWidget* parent = nullptr);
    // Keeps the zoom in "TvSchedule".
    ~ProgrammeGrid() override;

    ProgrammeFilter& filter() { return filter_; }
    // The channel columns, in display order (a copy is kept).
    void setColumns(const GridColumns& columns);
    const GridColumns& columns() const { return columns_; }

    // Lays out again and repaints: after reservations changed, or the guide.
    void redraw();

    int hourCount() const { return hourCount_; }
    int channelCount() const { return channelCount_; }
    int hourHeight() const { return hourHeight_; }
    int columnWidth() const { return columnWidth_; }
    int firstColumn() const { return firstColumn_; }
    // Hours from the base time to the window's start (the vertical bar).
    int hourPosition() const { return hourPosition_; }
    const ProgrammeTime& baseTime() const { return baseTime_; }
    const ProgrammeTime& windowStart() const { return windowStart_; }
    ProgrammeTime windowEnd() const;
    QWidget& surface() const;
    QLabel& headerLabel() const { return *headerLabel_; }
    QScrollBar& channelBar() const { return *channelBar_; }
    QScrollBar& hourBar() const { return *hourBar_; }

    // Zoom: "+" shows fewer channels or hours, "-" more; false when refused.
    bool channelsFewer();
    bool channelsMore();
    bool hoursFewer();
    bool hoursMore();
    // Moves the window by whole hours or columns (the bars clamp).
    void scrollHours(int hours);
    void scrollColumns(int columns);
    void setHourPosition(int position);
    void setFirstColumn(int column);

    const std::vector<GridCell>& cells() const { return cells_; }
    const std::vector<GridMark>& marks() const { return marks_; }
    // The first cell or mark holding the point of the surface, or none.
    const GridCell* cellAt(int x, int y) const;
    const GridMark* markAt(int x, int y) const;
    // The rectangle of the programme's cell; empty when it has none.
    GridRect rectOf(const Programme* programme) const;
    // Pixel row of a time `minutes` after the window's start.
    int yOf(long long minutes) const;

    const Programme* selectedProgramme() const { return selected_; }
    // A press on the surface: marks first, then cells; elsewhere the selection goes.
    void pressAt(int x, int y);

    // The clock's check: a new guide day (04:00) moves the base time.
    void checkGuideDay();
    // Moves the base time to 04:00 of the current guide day, keeping the hours shown
    // where the range allows.
    void moveToGuideDay();

    // The text of the date line.
    QString headerText() const;
    // The lines the wrapping rule gives `text` in a `width` x `height` box: one line
    // when it fits the width, else width / 12 characters a line on a 12-pixel pitch;
    // a text cut short ends its last line with "…".
    static QStringList wrapLines(const QString& text, const QFontMetrics& metrics, int width,
                                 int height);
    // The fill of a recorder genre number.
    static QColor genreColour(int genre);

signals:
    void programmeSelected(const Programme* programme);
    void programmeActivated(const Programme* programme);
    // A reservation mark was clicked: position of the reservation in the runner's list.
    void reservationSelected(int recorderIndex, int reservationIndex);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Surface;
    friend class Surface;

    // A cell's texts split into lines and kept shaped: a paint only places glyphs, and a
    // scroll lays out again only the cells whose inside changed size.
    struct CellText {
        SjisString title, comment;    // as laid out: a programme can change in place
        int width = -1, height = -1;  // the cell's inside; -1: not laid out yet
        int commentTop = -1;          // from the inside's top; -1: no room even for the title
        std::vector<QStaticText> titleLines, commentLines;
        unsigned generation = 0;  // the last layout that used it
    };

    void placeChildren();
    void relayout();
    void layoutCells();
    void layoutMarks();
    void updateWindow();
    void paintSurface(QPainter& painter, const QRect& exposed);
    // Shaped lines by their text, one table per font: a cell laid out again at another
    // height (at the window's edges while scrolling) finds most of its lines shaped.
    struct ShapedLine {
        QStaticText text;
        int advance = 0;
        unsigned generation = 0;
    };
    using LineTable = QHash<QString, ShapedLine>;
    const ShapedLine& shapedLine(LineTable& table, const QFontMetrics& metrics,
                                 const QString& line);
    // Splits `text` by the wrapping rule into `lines` from `top` of a box `width` wide
    // down to `bottom`; the top for the next text, or -1 when the box has no room left.
    int wrapInto(LineTable& table, const QFontMetrics& metrics, int width, int top, int bottom,
                 const QString& text, std::vector<QStaticText>& lines);
    // The cell's laid-out texts, laid out again only when its inside or texts changed.
    const CellText& cellText(const GridCell& cell);
    void layoutTexts();
    void drawCellLines(QPainter& painter, const GridCell& cell, const QRect& area, int top,
                       const std::vector<QStaticText>& lines);
    QString toolTipAt(int x, int y) const;
    void programmeAdded(const Programme* programme);
    void guideCleared();
    void loadSettings();
    void saveSettings() const;
    int surfaceWidth() const;
    int surfaceHeight() const;

    ProgrammeGridSources sources_;
    ProgrammeFilter filter_;
    GridColumns columns_;
    Surface* surface_;
    QLabel* headerLabel_;
    QScrollBar* channelBar_;
    QScrollBar* hourBar_;
    QToolButton* channelsFewer_;
    QToolButton* channelsMore_;
    QToolButton* hoursFewer_;
    QToolButton* hoursMore_;
    QTimer refreshTimer_;
    QTimer clockTimer_;
    ProgrammeReceiver added_;
    ProgrammeReceiver deleted_;
    QFont font_, boldFont_;

    int hourCount_ = kDefaultHours;
    int channelCount_ = kDefaultChannels;
    int hourHeight_ = 1;
    int columnWidth_ = 1;
    int firstColumn_ = 0;
    int hourPosition_ = 0;
    ProgrammeTime baseTime_;
    ProgrammeTime windowStart_;
    long long windowStartMinutes_ = 0;
    std::vector<GridCell> cells_;
    std::vector<GridMark> marks_;
    std::unordered_map<const Programme*, CellText> texts_;
    LineTable titleLines_, commentLines_;
    unsigned generation_ = 0;
    const Programme* selected_ = nullptr;
};
