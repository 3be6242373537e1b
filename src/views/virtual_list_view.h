#pragma once
// The multi-column list of the programme list and the reservation lists: a table view
// over a model that knows only how many rows there are and which object each row shows.
// The owner draws every cell; nothing per cell is stored, so a list of tens of thousands
// of rows costs one pointer a row.

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <vector>

class QPainter;

class VirtualListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString caption;
        int width = 50;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    explicit VirtualListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<Column>& columns() const { return columns_; }
    void setColumns(std::vector<Column> columns);

    const void* rowData(int row) const { return rows_.at(static_cast<size_t>(row)); }
    const std::vector<const void*>& rows() const { return rows_; }
    void insertRow(int position, const void* data);
    void removeRow(int position);
    void setRows(std::vector<const void*> rows);
    void clearRows() { setRows({}); }

private:
    std::vector<Column> columns_;
    std::vector<const void*> rows_;
};

class VirtualListView final : public QTableView {
    Q_OBJECT
public:
    using Column = VirtualListModel::Column;
    static constexpr int kMinColumnWidth = 16;

    explicit VirtualListView(QWidget* parent = nullptr);

    // (painter, column, row, selected, cell rectangle). The painter is clipped to the
    // cell; the owner fills the background and draws the cell.
    std::function<void(QPainter&, int column, int row, bool selected, const QRect& cell)>
        onDrawCell;

    // Rows per mouse-wheel notch.
    int wheelStep() const { return wheelStep_; }
    void setWheelStep(int rows) { wheelStep_ = rows; }
    int rowHeight() const;
    void setRowHeight(int pixels);
    int headerHeight() const;
    void setHeaderHeight(int pixels);

    // Columns: replacing them keeps the rows.
    void setColumns(std::vector<Column> columns);
    int columnCount() const { return model_.columnCount(); }
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);

    int rowCount() const { return model_.rowCount(); }
    const void* rowData(int row) const { return model_.rowData(row); }
    template <class T>
    const T* rowItem(int row) const {
        return static_cast<const T*>(rowData(row));
    }
    // The first row showing `data`, or -1.
    int indexOfData(const void* data) const;
    void insertRow(int position, const void* data) { model_.insertRow(position, data); }
    void removeRow(int position) { model_.removeRow(position); }
    // Replaces every row. The selected object stays selected while it is listed; a view
    // at its first row stays there, otherwise the top row's object keeps its place.
    void setRows(std::vector<const void*> rows);
    void clearRows() { model_.clearRows(); }
    const std::vector<const void*>& rows() const { return model_.rows(); }

    // The selected row, -1 when none.
    int itemIndex() const;
    void setItemIndex(int row);
    // Rows that fit in the viewport.
    int visibleRows() const;
    int topRow() const;
    void setTopRow(int row);
    // The row under a point of the viewport, -1 over no row.
    int hitRow(const QPoint& viewportPos) const;

signals:
    // After a click or double click on a row.
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    // Another row was selected, by mouse or keyboard, or the selected one went (-1).
    void selectedRowChanged(int row);
    // A mouse button went down on the row selected already: nothing changed here, but
    // the owner may have to report the row again.
    void selectedRowPressed(int row);
    // A header was clicked outside its resize zone.
    void columnClicked(int column);
    // The user finished resizing a column.
    void columnResized(int column);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    VirtualListModel model_;
    int wheelStep_ = 2;
    int wheelRemainder_ = 0;
    bool settingColumns_ = false;
};
