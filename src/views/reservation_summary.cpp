#include "views/reservation_summary.h"

#include <QHeaderView>
#include <cstdio>

#include "ui/qt_text.h"
#include "recorder/runners.h"

namespace {

constexpr int kRdIndexRole = Qt::UserRole;
constexpr int kItemIndexRole = Qt::UserRole + 1;

// The recorder's channel as the list page showed it, or the number the channel options
// gave for it. A reservation from a file knows only the value it posts.
SjisString ChannelCell(const TRdSchedulelItem& item) {
    const int n = item.ChannelNo;
    if (n == 0) return item.ChannelText.empty() ? item.ChannelStr : item.ChannelText;
    if (n >= 100 && n <= 199) return "BS" + std::to_string(n - 100);
    if (n >= 200 && n <= 299) return "Line" + std::to_string(n - 200);
    return "CH " + std::to_string(n);
}

SjisString Trimmed(const SjisString& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == SjisString::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::array<SjisString, 6> ReservationCells(const TRdSchedulelItem& item) {
    char times[32];
    std::snprintf(times, sizeof times, "%2.2d:%2.2d-%2.2d:%2.2d", item.DateTimeStart.Hou,
                  item.DateTimeStart.Min, item.DateTimeStop.Hou, item.DateTimeStop.Min);
    return {item.Execution ? J("Ｖ") : SjisString("  "),
            "R" + std::to_string(item.EncodeNo + 1),
            item.DateTimeStart.DisplayText("mm/dd(aaa)"),
            times,
            ChannelCell(item),
            item.Title};
}

SjisString ReservationLine(const TRdSchedulelItem& item) {
    const std::array<SjisString, 6> cells = ReservationCells(item);
    SjisString line = cells[0];
    for (size_t i = 1; i < cells.size(); ++i) line += " " + cells[i];
    return line;
}

TRdRecListView::TRdRecListView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("RdRecList");
    setColumnCount(6);
    setHeaderLabels({QString(), QString(), QJ("録画日付"), QJ("録画時刻"), QStringLiteral("ch"),
                     QJ("タイトル")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);  // the recorder rows are headings, not a tree to open
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {28, 36, 120, 110, 80};
    for (int i = 0; i < 5; ++i) setColumnWidth(i, widths[i]);
    header()->setStretchLastSection(true);
}

void TRdRecListView::Fill(const TRdSchedules& runners) {
    QStringList cells;
    const int rd = SelectedRow(cells);
    clear();
    for (int i = 0; i < runners.Count(); ++i) {
        auto* branch = new QTreeWidgetItem(this);
        FillBranch(*branch, runners, i);
    }
    Reselect(rd, cells);
}

void TRdRecListView::FillRecorder(const TRdSchedules& runners, int rdIndex) {
    QTreeWidgetItem* branch = Branch(rdIndex);
    if (topLevelItemCount() != runners.Count() || !branch) {
        Fill(runners);
        return;
    }
    QStringList cells;
    const int rd = SelectedRow(cells);
    if (rd == rdIndex) clearSelection();
    qDeleteAll(branch->takeChildren());
    FillBranch(*branch, runners, rdIndex);
    if (rd == rdIndex) Reselect(rd, cells);
}

void TRdRecListView::FillBranch(QTreeWidgetItem& branch, const TRdSchedules& runners, int rdIndex) {
    const TRdSchedule& runner = runners.Items(rdIndex);
    branch.setText(0, FromSjis(runner.Recorder().Name));
    branch.setData(0, kRdIndexRole, rdIndex);
    branch.setData(0, kItemIndexRole, -1);
    branch.setFlags(Qt::ItemIsEnabled);
    branch.setFirstColumnSpanned(true);
    QFont bold = font();
    bold.setBold(true);
    branch.setFont(0, bold);
    const TRdScheduleItems& list = runner.List();
    for (int i = 0; i < list.Count(); ++i) {
        auto* row = new QTreeWidgetItem(&branch);
        const std::array<SjisString, 6> cells = ReservationCells(list.Items(i));
        for (int c = 0; c < 6; ++c)
            row->setText(c, FromSjis(c == 2 ? Trimmed(cells[2]) : cells[c]));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setData(0, kRdIndexRole, rdIndex);
        row->setData(0, kItemIndexRole, i);
    }
    branch.setExpanded(true);
}

bool TRdRecListView::Selected(int& rdIndex, int& itemIndex) const {
    const QList<QTreeWidgetItem*> selection = selectedItems();
    if (selection.isEmpty()) return false;
    const QTreeWidgetItem* row = selection.front();
    if (row->data(0, kItemIndexRole).toInt() < 0) return false;
    rdIndex = row->data(0, kRdIndexRole).toInt();
    itemIndex = row->data(0, kItemIndexRole).toInt();
    return true;
}

int TRdRecListView::ReservationCount(int rdIndex) const {
    const QTreeWidgetItem* branch = Branch(rdIndex);
    return branch ? branch->childCount() : -1;
}

QTreeWidgetItem* TRdRecListView::Branch(int rdIndex) const {
    if (rdIndex < 0 || rdIndex >= topLevelItemCount()) return nullptr;
    return topLevelItem(rdIndex);
}

int TRdRecListView::SelectedRow(QStringList& cells) const {
    int rd = -1, item = -1;
    if (!Selected(rd, item)) return -1;
    const QTreeWidgetItem* row = Branch(rd)->child(item);
    for (int c = 0; c < columnCount(); ++c) cells << row->text(c);
    return rd;
}

void TRdRecListView::Reselect(int rdIndex, const QStringList& cells) {
    // Only the same reservation: a neighbour that moved into its place must not end up
    // selected for the next delete.
    QTreeWidgetItem* branch = Branch(rdIndex);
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
