#pragma once
// The programme list: the guide's programmes that pass the filter, one row each, in the
// chosen order. It fills in the background: the first screenful at once, then batches
// on a timer, so that a guide of tens of thousands of programmes never holds the window.

#include <QTimer>
#include <QWidget>
#include <vector>

#include "base/broadcast.h"
#include "guide/programme_filter.h"

class ChannelTable;
class GenreMap;
class GuideCache;
class ListColumnSet;
class Programme;
class QPainter;
class Recorders;
class TimeBands;
class VirtualListView;

// What the list shows and filters with; all outlive the list.
struct ProgrammeListSources {
    GuideCache& guide;
    ListColumnSet& columns;  // the user's set: the list writes resized widths back
    const ChannelTable& channels;
    const Recorders& recorders;
    const GenreMap& genres;
    const TimeBands& timeBands;
};

enum class ProgrammeSortKey : int {
    StartThenChannel = 0,
    Title = 1,
    Channel = 2,
    EpisodeAscending = 3,
    EpisodeDescending = 4,
    Genre = 5,
};

// True when `a` sorts strictly before `b` under `key`.
bool sortsBefore(const Programme& a, const Programme& b, ProgrammeSortKey key);

class ProgrammeListPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFillIntervalMs = 500;
    static constexpr int kFillBatch = 1000;
    static constexpr int kWheelStep = 6;

    explicit ProgrammeListPanel(const ProgrammeListSources& sources, QWidget* parent = nullptr);
    ~ProgrammeListPanel() override;

    ProgrammeFilter& filter() { return filter_; }
    VirtualListView& listView() { return *view_; }
    ProgrammeSortKey sortKey() const { return sortKey_; }
    int rowCount() const;
    const Programme* programmeAt(int row) const;
    // The programme of the selected row, or none.
    const Programme* selected() const;
    // Next programme of the guide to examine, and whether the background fill has work.
    int scanPosition() const { return scanPosition_; }
    bool pending() const { return pending_; }

    // Clears the list and fills it again from the first programme of the guide.
    void restart();
    // Rebuilds the columns and shows the first screenful (plus one row) at once; the
    // rest follows from the fill timer.
    void firstPage();
    // One batch of the background fill (what the timer runs).
    void fillStep();
    // The fill timer's interval (tests run it faster).
    void setFillInterval(int ms) { fillTimer_.setInterval(ms); }
    // Sorts by the column at `position` of the column set, as a header click does.
    void columnClick(int position);
    // The text a cell shows (the three pieces of a date joined; empty for the marks).
    QString cellText(int row, int column) const;
    // What the cell draws of it: cut to the column, whole characters and "…".
    QString shownText(int row, int column) const;
    // Repaints after reservation marks changed.
    void refreshMarks();

signals:
    // A row was clicked or the selection moved (none: no row).
    void programmeSelected(const Programme* programme);
    // A row was double-clicked.
    void programmeActivated(const Programme* programme);

private:
    void rebuildColumns();
    void drawCell(QPainter& painter, int column, int row, bool selected, const QRect& cell);
    // Inserts the accepted programmes of `batch` (in the order examined) into `rows`,
    // each before the rows it sorts equal to.
    void mergeBatch(std::vector<const void*>& rows, std::vector<const Programme*> batch) const;
    void storeColumnWidths();
    void startFillTimer();

    ProgrammeListSources sources_;
    ProgrammeFilter filter_;
    VirtualListView* view_;
    QTimer fillTimer_;
    ProgrammeReceiver added_;
    ProgrammeReceiver deleted_;
    ProgrammeSortKey sortKey_ = ProgrammeSortKey::StartThenChannel;
    int scanPosition_ = 0;
    bool pending_ = false;
};
