/*
 * A table whose model holds only opaque row pointers plus column captions, widths and alignments,
 * and no cell data. Each cell is painted by the view's onDrawCell callback through the delegate,
 * which passes the column, row, selected state and rectangle. When setRows replaces the rows, the
 * view keeps the selection and the top row on the same objects by matching pointers. Clicks,
 * header clicks, resizes and selection changes are passed on as signals carrying row or column
 * numbers; widths set by code are kept out of columnResized by the settingColumns_ flag.
 */
#include "views/virtual_list_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>

int VirtualListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int VirtualListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Returns nothing for every cell and role, so the table draws no text of its own.
QVariant VirtualListModel::data(const QModelIndex&, int) const {
    // Cells are drawn by the owner from the row's object.
    return {};
}

QVariant VirtualListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal captions of existing columns are given; everything else gets an empty value.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const Column& column = columns_[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return column.caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    return {};
}

void VirtualListModel::setColumns(std::vector<Column> columns) {
    // A full reset, because the column count may change.
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void VirtualListModel::insertRow(int position, const void* data) {
    // Out-of-range positions are clamped: -5 inserts at the front, and a position past the end
    // appends. Only the pointer is stored.
    position = std::clamp(position, 0, rowCount());
    beginInsertRows({}, position, position);
    rows_.insert(rows_.begin() + position, data);
    endInsertRows();
}

void VirtualListModel::removeRow(int position) {
    // Out-of-range positions are ignored.
    if (position < 0 || position >= rowCount()) return;
    beginRemoveRows({}, position, position);
    rows_.erase(rows_.begin() + position);
    endRemoveRows();
}

void VirtualListModel::setRows(std::vector<const void*> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

namespace {

class CellDelegate final : public QStyledItemDelegate {
public:
    // The view is its parent, so Qt deletes the delegate with the view; the reference is kept to
    // reach the callback.
    explicit CellDelegate(VirtualListView& view) : QStyledItemDelegate(&view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        bool selected = option.state & QStyle::State_Selected;
        painter->save();
        // Clipped to the cell so the callback cannot draw into neighbouring cells; restore undoes
        // the clip and any painter state the callback changed.
        painter->setClipRect(option.rect);
        if (view_.onDrawCell) {
            view_.onDrawCell(*painter, index.column(), index.row(), selected, option.rect);
        } else {
            // Without a callback a cell is only the highlight colour or white.
            painter->fillRect(option.rect, selected ? option.palette.highlight() : Qt::white);
        }
        painter->restore();
    }

private:
    VirtualListView& view_;
};

}  // namespace

VirtualListView::VirtualListView(QWidget* parent) : QTableView(parent) {
    // model_ is a member, so the model lives exactly as long as the view.
    setModel(&model_);
    setItemDelegate(new CellDelegate(*this));
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    // Columns wider than the view scroll sideways by pixels, header and rows together;
    // rows scroll by whole rows.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With ScrollPerItem the vertical scroll bar counts rows, which topRow and setTopRow rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setRowHeight(14);
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(kMinColumnWidth);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHeaderHeight(20);

    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit rowClicked(index.row()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowDoubleClicked(index.row()); });
    connect(header, &QHeaderView::sectionClicked, this, &VirtualListView::columnClicked);
    // setColumns and setColumnWidth raise settingColumns_ while they set widths, so only user
    // drags emit columnResized.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!settingColumns_) emit columnResized(column);
    });
    // Every selection change, including those made by code, reports the new row or -1; setRows
    // blocks this while it restores the selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectedRowChanged(itemIndex()); });
}

int VirtualListView::rowHeight() const { return verticalHeader()->defaultSectionSize(); }

void VirtualListView::setRowHeight(int pixels) {
    // The minimum is lowered first so a small height is not raised to the header's minimum; values
    // below 1 become 1.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(std::max(1, pixels));
}

int VirtualListView::headerHeight() const { return horizontalHeader()->height(); }

void VirtualListView::setHeaderHeight(int pixels) { horizontalHeader()->setFixedHeight(pixels); }

void VirtualListView::setColumns(std::vector<Column> columns) {
    settingColumns_ = true;
    model_.setColumns(std::move(columns));
    for (int i = 0; i < columnCount(); ++i)
        horizontalHeader()->resizeSection(
            i, std::max(kMinColumnWidth, model_.columns()[static_cast<size_t>(i)].width));
    settingColumns_ = false;
}

int VirtualListView::columnWidth(int column) const {
    return horizontalHeader()->sectionSize(column);
}

void VirtualListView::setColumnWidth(int column, int width) {
    settingColumns_ = true;
    horizontalHeader()->resizeSection(column, std::max(kMinColumnWidth, width));
    settingColumns_ = false;
}

// Linear search for the first row holding this pointer; -1 if there is none.
int VirtualListView::indexOfData(const void* data) const {
    const auto& rows = model_.rows();
    auto it = std::find(rows.begin(), rows.end(), data);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

void VirtualListView::setRows(std::vector<const void*> rows) {
    // The objects in the selected and top rows are remembered so they can be found again after the
    // reset.
    const int selected = itemIndex();
    const void* selectedData = selected >= 0 ? rowData(selected) : nullptr;
    const int top = topRow();
    const void* topData = top >= 0 && top < rowCount() ? rowData(top) : nullptr;
    {
        // A reset clears the selection; it is given back below.
        const QSignalBlocker blocker(selectionModel());
        model_.setRows(std::move(rows));
    }
    // The scroll range follows the new row count only at the next layout; without it
    // the top row below would be clamped to the old range.
    updateGeometries();
    // A list seen from its first row stays there (rows sorted in above show at the top);
    // otherwise the top row's object keeps its place.
    const int newTopData = topData ? indexOfData(topData) : -1;
    // Example: top row 10 shows object P; if P is now at row 14 the top becomes 14, and if P is
    // gone it stays 10.
    const int newTop = top == 0 ? 0 : newTopData >= 0 ? newTopData : top;
    setTopRow(newTop);
    const int newSelected = selectedData ? indexOfData(selectedData) : -1;
    if (newSelected >= 0) {
        // Blocked, so the selected object merely moving to another row emits nothing.
        const QSignalBlocker blocker(selectionModel());
        setItemIndex(newSelected);
        // Keep the view where it was rather than scrolling to the selection.
        setTopRow(newTop);
    }
    // Only losing the selected object is news; its moving to another row is not.
    if (selectedData && newSelected < 0) emit selectedRowChanged(-1);
}

int VirtualListView::itemIndex() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void VirtualListView::setItemIndex(int row) {
    // An out-of-range row clears the selection, which emits selectedRowChanged(-1) unless signals
    // are blocked.
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    // Makes column 0 of the row current and selects the whole row, replacing the old selection.
    selectionModel()->setCurrentIndex(
        model_.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int VirtualListView::visibleRows() const {
    // Counts whole rows only: a 100-pixel viewport with 14-pixel rows gives 7.
    return std::max(0, viewport()->height()) / std::max(1, rowHeight());
}

int VirtualListView::topRow() const { return verticalScrollBar()->value(); }

// Negative rows become 0; the scroll bar clamps values past its maximum.
void VirtualListView::setTopRow(int row) { verticalScrollBar()->setValue(std::max(0, row)); }

int VirtualListView::hitRow(const QPoint& viewportPos) const {
    // Points left or right of the viewport hit no row, and rowAt gives -1 below the last row.
    if (viewportPos.x() < 0 || viewportPos.x() >= viewport()->width()) return -1;
    return rowAt(viewportPos.y());
}

void VirtualListView::wheelEvent(QWheelEvent* event) {
    // A notch (120) moves wheelStep rows; finer wheels add up to notches.
    wheelRemainder_ += event->angleDelta().y();
    // Integer division keeps the sign: -150 gives -1 notch and leaves -30. Three touchpad deltas
    // of 40 add up to one notch.
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ -= notches * 120;
    if (notches != 0) {
        QScrollBar* bar = verticalScrollBar();
        // A positive delta (wheel turned away) lowers the top row, scrolling up.
        bar->setValue(bar->value() - notches * wheelStep_);
    }
    // Accepted even without a full notch, so the event does not reach the parent.
    event->accept();
}

void VirtualListView::mousePressEvent(QMouseEvent* event) {
    const int before = itemIndex();
    QTableView::mousePressEvent(event);
    const int row = hitRow(event->position().toPoint());
    // Emitted only for a press on the row that was already selected and still is; a first press on
    // another row reports only selectedRowChanged.
    if (before >= 0 && row == before && itemIndex() == before) emit selectedRowPressed(row);
}
