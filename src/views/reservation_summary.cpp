/*
 * Shows the runners' reservations as a two-level tree: a bold, column-spanning row for each
 * recorder, and under it one row for each reservation, filled with the six texts from
 * reservationCells. Every row stores its recorder index and its reservation index in item data;
 * recorder rows use -1 as the reservation index. Lookups therefore go by position and never back
 * into the lists. fill rebuilds all branches and fillRecorder rebuilds one; both save the selected
 * row's texts with selectedRow first and then hand them to reselect.
 */
#include "views/reservation_summary.h"

#include <QHeaderView>
#include <cstdio>

#include "recorder/runners.h"
#include "ui/qt_text.h"

namespace {

// Column 0 data role holding the recorder index, set on recorder rows and reservation rows alike.
constexpr int kIndexRole = Qt::UserRole;
// Column 0 data role holding the reservation's position in its recorder's list; -1 marks a
// recorder row, which selected() refuses.
constexpr int kItemIndexRole = Qt::UserRole + 1;

// The recorder's channel as the list page showed it, or the number the channel options
// gave for it. A reservation from a file knows only the value it posts.
SjisString channelCell(const Reservation& item) {
    const int n = item.channelNumber;
    // Zero means no number: the list page's text is shown, or the posted value when that text is
    // empty.
    if (n == 0) return item.channelText.empty() ? item.channelValue : item.channelText;
    // Band offsets: 105 shows as "BS5" and 203 as "Line3"; any other number, negatives included,
    // shows as "CH " and the number, e.g. "CH 12".
    if (n >= 100 && n <= 199) return "BS" + std::to_string(n - 100);
    if (n >= 200 && n <= 299) return "Line" + std::to_string(n - 200);
    return "CH " + std::to_string(n);
}

// Strips spaces only, not tabs, from both ends: "  5/3 " gives "5/3"; an empty or all-space text
// gives an empty one.
SjisString trimmed(const SjisString& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == SjisString::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::array<SjisString, 6> reservationCells(const Reservation& item) {
    char times[32];
    // %2.2d pads each number to two digits, so 9:05 to 10:30 reads "09:05-10:30".
    std::snprintf(times, sizeof times, "%2.2d:%2.2d-%2.2d:%2.2d", item.dateTimeStart.hour,
                  item.dateTimeStart.minute, item.dateTimeStop.hour, item.dateTimeStop.minute);
    // Two spaces in place of the mark keep inactive rows aligned with active ones; the encoder is
    // shown one-based, so encoder 0 is "R1".
    return {item.execution ? J("Ｖ") : SjisString("  "),
            // Wide: an encoder number read from a file may be as large as an int goes.
            "R" + std::to_string(static_cast<long long>(item.encoder) + 1),
            item.dateTimeStart.displayText("mm/dd(aaa)"), times, channelCell(item), item.title};
}

// The cells are joined with single spaces exactly as they are; unlike in the tree, the date cell
// is not trimmed here.
SjisString reservationLine(const Reservation& item) {
    const std::array<SjisString, 6> cells = reservationCells(item);
    SjisString line = cells[0];
    for (size_t i = 1; i < cells.size(); ++i) line += " " + cells[i];
    return line;
}

ReservationSummaryView::ReservationSummaryView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("RdRecList");
    setColumnCount(6);
    setHeaderLabels({QString(), QString(), qj("録画日付"), qj("録画時刻"), QStringLiteral("ch"),
                     qj("タイトル")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);  // the recorder rows are headings, not a tree to open
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths for the first five columns; the title column takes the rest through the stretching
    // last section.
    const int widths[] = {28, 36, 120, 110, 80};
    for (int i = 0; i < 5; ++i) setColumnWidth(i, widths[i]);
    header()->setStretchLastSection(true);
}

void ReservationSummaryView::fill(const RecorderRunners& runners) {
    QStringList cells;
    // Saved before clear(), which deletes every item. The value is -1 when no reservation is
    // selected, and reselect then finds no branch and selects nothing.
    const int selectedRecorder = selectedRow(cells);
    clear();
    for (int i = 0; i < runners.count(); ++i) {
        auto* branch = new QTreeWidgetItem(this);
        fillBranch(*branch, runners, i);
    }
    reselect(selectedRecorder, cells);
}

void ReservationSummaryView::fillRecorder(const RecorderRunners& runners, int recorderIndex) {
    QTreeWidgetItem* branch = branchAt(recorderIndex);
    // A changed recorder count, or an index with no branch, means the top-level rows no longer
    // match the runners, so everything is rebuilt.
    if (topLevelItemCount() != runners.count() || !branch) {
        fill(runners);
        return;
    }
    QStringList cells;
    const int selectedRecorder = selectedRow(cells);
    // Dropped before its row is deleted, so only reselect decides what is selected afterwards; a
    // selection in another branch is left alone.
    if (selectedRecorder == recorderIndex) clearSelection();
    // takeChildren detaches the rows and qDeleteAll frees them; the branch item itself keeps its
    // place and is reused.
    qDeleteAll(branch->takeChildren());
    fillBranch(*branch, runners, recorderIndex);
    if (selectedRecorder == recorderIndex) reselect(selectedRecorder, cells);
}

void ReservationSummaryView::fillBranch(QTreeWidgetItem& branch, const RecorderRunners& runners,
                                        int recorderIndex) {
    const RecorderRunner& runner = runners.items(recorderIndex);
    branch.setText(0, fromSjis(runner.recorder().name));
    branch.setData(0, kIndexRole, recorderIndex);
    branch.setData(0, kItemIndexRole, -1);
    // Enabled but not selectable, so only reservation rows can be selected.
    branch.setFlags(Qt::ItemIsEnabled);
    branch.setFirstColumnSpanned(true);
    QFont bold = font();
    bold.setBold(true);
    branch.setFont(0, bold);
    const ReservationList& list = runner.list();
    for (int i = 0; i < list.count(); ++i) {
        auto* row = new QTreeWidgetItem(&branch);
        const std::array<SjisString, 6> cells = reservationCells(list.items(i));
        for (int c = 0; c < 6; ++c)
            row->setText(c, fromSjis(c == 2 ? trimmed(cells[2]) : cells[c]));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setData(0, kIndexRole, recorderIndex);
        row->setData(0, kItemIndexRole, i);
    }
    branch.setExpanded(true);
}

bool ReservationSummaryView::selected(int& recorderIndex, int& itemIndex) const {
    const QList<QTreeWidgetItem*> selection = selectedItems();
    // Under single selection the first selected item is the only one; both out parameters are left
    // untouched whenever false is returned.
    if (selection.isEmpty()) return false;
    const QTreeWidgetItem* row = selection.front();
    if (row->data(0, kItemIndexRole).toInt() < 0) return false;
    recorderIndex = row->data(0, kIndexRole).toInt();
    itemIndex = row->data(0, kItemIndexRole).toInt();
    return true;
}

// Returns -1 for an index outside the top-level rows, otherwise the number of reservation rows,
// which may be 0.
int ReservationSummaryView::reservationCount(int recorderIndex) const {
    const QTreeWidgetItem* branch = branchAt(recorderIndex);
    return branch ? branch->childCount() : -1;
}

QTreeWidgetItem* ReservationSummaryView::branchAt(int recorderIndex) const {
    if (recorderIndex < 0 || recorderIndex >= topLevelItemCount()) return nullptr;
    return topLevelItem(recorderIndex);
}

int ReservationSummaryView::selectedRow(QStringList& cells) const {
    int selectedRecorder = -1, item = -1;
    if (!selected(selectedRecorder, item)) return -1;
    // The indexes come from a live row, so its branch exists.
    const QTreeWidgetItem* row = branchAt(selectedRecorder)->child(item);
    for (int c = 0; c < columnCount(); ++c) cells << row->text(c);
    return selectedRecorder;
}

void ReservationSummaryView::reselect(int recorderIndex, const QStringList& cells) {
    // Only the same reservation: a neighbour that moved into its place must not end up
    // selected for the next delete.
    QTreeWidgetItem* branch = branchAt(recorderIndex);
    // All columns are compared, and the first row whose texts all match becomes current, so of two
    // identical reservations the upper one wins; with no match nothing is selected.
    for (int i = 0; branch && i < branch->childCount(); ++i) {
        QTreeWidgetItem* row = branch->child(i);
        bool same = true;
        for (int c = 0; c < columnCount() && same; ++c) same = row->text(c) == cells.value(c);
        if (same) {
            setCurrentItem(row);
            return;
        }
    }
}
