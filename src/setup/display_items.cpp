/*
 * Lets the user pick which columns the programme list shows and in what order, or which channels
 * the programme grid shows and in what order. The constructor that is called sets the mode: list
 * mode sets `columns_`, grid mode sets `grid_` and `channels_`. Each button edits the working copy
 * and then calls redraw, which rebuilds both list widgets from that copy. In list mode the hidden
 * columns are kept in `hiddenColumns_`. In grid mode the hidden channels are worked out again on
 * each redraw into `hiddenChannels_`. Only accept writes the copy back; cancelling goes through
 * QDialog's reject and leaves the live set untouched.
 */
#include "setup/display_items.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "records/channel_table.h"
#include "ui/qt_text.h"

namespace {

// Every button gets an object name so it can be found by name, like the other widgets of the
// dialog.
QPushButton* addButton(QWidget& parent, const char* name, const char* caption) {
    auto* button = new QPushButton(qj(caption), &parent);
    button->setObjectName(name);
    return button;
}

// Keeps a list's selection when it is still in range.
void refill(QListWidget& list, const QStringList& texts, int selected) {
    // clear drops the current row, so the row the caller read beforehand is restored once the new
    // texts are in; a row past the new end (say 5 with three texts) leaves nothing selected.
    list.clear();
    list.addItems(texts);
    if (selected >= 0 && selected < list.count()) list.setCurrentRow(selected);
}

}  // namespace

DisplayItemsDialog::DisplayItemsDialog(ListColumnSet& columns, const ListColumnSet& catalogue,
                                       SectionedText& store, QWidget* parent)
    : QDialog(parent), columns_(&columns), store_(store) {
    // A catalogue column is offered as hidden when no working column has the same mode, so the
    // user's own caption and order for a shown column are kept.
    workColumns_.assign(columns);
    for (int i = 0; i < catalogue.columns.count(); ++i) {
        const ListColumn& column = catalogue.columns.item(i);
        bool shown = false;
        for (int j = 0; j < workColumns_.columns.count() && !shown; ++j)
            shown = workColumns_.columns.item(j).mode == column.mode;
        if (!shown) hiddenColumns_.add().assign(column);
    }
    build();
}

DisplayItemsDialog::DisplayItemsDialog(GridColumns& order, const ChannelTable& channels,
                                       SectionedText& store, QWidget* parent)
    : QDialog(parent), grid_(&order), channels_(&channels), store_(store) {
    workGrid_.assign(order);
    build();
}

DisplayItemsDialog::~DisplayItemsDialog() = default;

void DisplayItemsDialog::build() {
    setObjectName("TvListViewConfigForm");
    setWindowTitle(qj("表示項目の設定"));
    setFont(formFont(12));

    auto* layout = new QGridLayout(this);
    auto* shownLabel = new QLabel(qj("表示する項目"), this);
    auto* hiddenLabel = new QLabel(qj("表示しない項目"), this);
    shown_ = new QListWidget(this);
    shown_->setObjectName("ListBoxVisible");
    hidden_ = new QListWidget(this);
    hidden_->setObjectName("ListBoxHidden");
    // Both lists get the same minimum size so the shown and hidden sides line up in the grid
    // layout.
    for (QListWidget* list : {shown_, hidden_}) list->setMinimumSize(180, 260);

    auto* order = new QVBoxLayout;
    QPushButton* up = addButton(*this, "BtnUp", "▲");
    QPushButton* down = addButton(*this, "BtnDown", "▼");
    order->addStretch();
    order->addWidget(up);
    order->addWidget(down);
    order->addStretch();

    auto* between = new QVBoxLayout;
    QPushButton* show = addButton(*this, "BtnShow", "←");
    QPushButton* hide = addButton(*this, "BtnHide", "→");
    between->addStretch();
    between->addWidget(show);
    between->addWidget(hide);
    between->addStretch();

    // The grid has four columns: the ▲/▼ buttons in column 0, the shown list in 1, the ←/→ buttons
    // in 2 and the hidden list in 3; the OK row spans all four.
    layout->addWidget(shownLabel, 0, 1);
    layout->addWidget(hiddenLabel, 0, 3);
    layout->addLayout(order, 1, 0);
    layout->addWidget(shown_, 1, 1);
    layout->addLayout(between, 1, 2);
    layout->addWidget(hidden_, 1, 3);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = addButton(*this, "BtnOk", "OK");
    QPushButton* cancel = addButton(*this, "BtnCancel", "キャンセル");
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 4);

    connect(up, &QPushButton::clicked, this, &DisplayItemsDialog::moveUp);
    connect(down, &QPushButton::clicked, this, &DisplayItemsDialog::moveDown);
    connect(show, &QPushButton::clicked, this, &DisplayItemsDialog::showSelected);
    connect(hide, &QPushButton::clicked, this, &DisplayItemsDialog::hideSelected);
    connect(ok, &QPushButton::clicked, this, &DisplayItemsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DisplayItemsDialog::reject);
    redraw();
}

void DisplayItemsDialog::redraw() {
    // The rows are read before refill clears the lists, so the selection, including one a button
    // has just moved, survives the rebuild.
    const int shownRow = shown_->currentRow();
    const int hiddenRow = hidden_->currentRow();
    QStringList shown, hidden;
    if (grid_) {
        // Entries beyond the table stay in the order but are not listed; unchecked
        // channels are never offered.
        hiddenChannels_.clear();
        for (int i = 0; i < workGrid_.count(); ++i)
            if (workGrid_.item(i) >= 0 && workGrid_.item(i) < channels_->count())
                shown << fromSjis(channels_->item(workGrid_.item(i)).name);
        // The hidden side lists the visible table channels that are not in the order, in table
        // order, and `hiddenChannels_` remembers the table index behind each hidden row for
        // showSelected.
        for (int c = 0; c < channels_->count(); ++c) {
            if (!channels_->item(c).visible) continue;
            bool inOrder = false;
            for (int i = 0; i < workGrid_.count() && !inOrder; ++i)
                inOrder = workGrid_.item(i) == c;
            if (inOrder) continue;
            hiddenChannels_.push_back(c);
            hidden << fromSjis(channels_->item(c).name);
        }
    } else {
        for (int i = 0; i < workColumns_.columns.count(); ++i)
            shown << fromSjis(workColumns_.columns.item(i).caption);
        for (int i = 0; i < hiddenColumns_.count(); ++i)
            hidden << fromSjis(hiddenColumns_.item(i).caption);
    }
    refill(*shown_, shown, shownRow);
    refill(*hidden_, hidden, hiddenRow);
    if (grid_) return;
    // Captions are short ("延"): the description tells what a column shows.
    for (int i = 0; i < shown_->count(); ++i)
        shown_->item(i)->setToolTip(fromSjis(workColumns_.columns.item(i).comment));
    for (int i = 0; i < hidden_->count(); ++i)
        hidden_->item(i)->setToolTip(fromSjis(hiddenColumns_.item(i).comment));
}

// In grid mode a listed row is not always the same position of the order: entries
// beyond the table are skipped. These map a row to its position.
namespace {

// Returns the order position of the row-th listed entry, counting only indexes inside the table,
// or -1 when there are not that many. Example: order {4, 99, 2} with 5 channels lists 4 and 2, so
// row 1 maps to position 2.
int orderPosition(const GridColumns& order, int channelCount, int row) {
    for (int i = 0; i < order.count(); ++i) {
        if (order.item(i) < 0 || order.item(i) >= channelCount) continue;
        if (row-- == 0) return i;
    }
    return -1;
}

}  // namespace

void DisplayItemsDialog::moveUp() {
    const int row = shown_->currentRow();
    // Row 0 has nothing above it, and -1 means no selection.
    if (row <= 0 || row >= shown_->count()) return;
    if (grid_) {
        // In grid mode the move uses order positions, so entries beyond the table between the two
        // rows stay where they are.
        const int from = orderPosition(workGrid_, channels_->count(), row);
        const int to = orderPosition(workGrid_, channels_->count(), row - 1);
        workGrid_.move(from, to);
    } else {
        workColumns_.columns.move(row, row - 1);
    }
    // The selection is moved before redraw, which reads it back, so it follows the item that
    // moved.
    shown_->setCurrentRow(row - 1);
    redraw();
}

void DisplayItemsDialog::moveDown() {
    const int row = shown_->currentRow();
    if (row < 0 || row + 1 >= shown_->count()) return;
    if (grid_) {
        const int from = orderPosition(workGrid_, channels_->count(), row);
        const int to = orderPosition(workGrid_, channels_->count(), row + 1);
        workGrid_.move(from, to);
    } else {
        workColumns_.columns.move(row, row + 1);
    }
    shown_->setCurrentRow(row + 1);
    redraw();
}

void DisplayItemsDialog::showSelected() {
    const int row = hidden_->currentRow();
    if (row < 0 || row >= hidden_->count()) return;
    if (grid_) {
        // The channel is added at the end of the order, so it appears last in the shown list.
        workGrid_.add(hiddenChannels_.at(static_cast<size_t>(row)));
    } else {
        // The column is copied to the end of the shown set before its hidden slot is removed,
        // because remove would otherwise take away the row being copied.
        workColumns_.columns.add().assign(hiddenColumns_.item(row));
        hiddenColumns_.remove(row);
    }
    // The selection moves up one row; at row 0 it stays on row 0, which after the redraw holds the
    // next hidden item.
    if (row > 0) hidden_->setCurrentRow(row - 1);
    redraw();
}

void DisplayItemsDialog::hideSelected() {
    const int row = shown_->currentRow();
    if (row < 0 || row >= shown_->count()) return;
    if (grid_) {
        // Only the order entry is removed; redraw lists the channel on the hidden side again if it
        // is visible.
        workGrid_.remove(orderPosition(workGrid_, channels_->count(), row));
    } else {
        hiddenColumns_.add().assign(workColumns_.columns.item(row));
        workColumns_.columns.remove(row);
    }
    if (row > 0) shown_->setCurrentRow(row - 1);
    redraw();
}

// OK copies the working copy into the live set the dialog was opened on, saves it into the store,
// and then closes the dialog as accepted.
void DisplayItemsDialog::accept() {
    if (grid_) {
        grid_->assign(workGrid_);
        grid_->saveUser(store_);
    } else {
        columns_->assign(workColumns_);
        columns_->saveUser(store_);
    }
    QDialog::accept();
}
