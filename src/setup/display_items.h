#pragma once
// "表示項目の設定": chooses and orders the columns of the programme list, or the channel
// columns of the programme grid. It edits working copies; OK writes them back into the
// live sets and into the settings store.

#include <QDialog>
#include <memory>
#include <vector>

#include "records/list_columns.h"

class QListWidget;
class QPushButton;
class ChannelTable;
class SectionedText;

class DisplayItemsDialog final : public QDialog {
    Q_OBJECT
public:
    // List mode: `columns` is the user's set, `catalogue` every column there is (the
    // defaults of define.ini); a column kind not in the set is offered as hidden.
    DisplayItemsDialog(ListColumnSet& columns, const ListColumnSet& catalogue, SectionedText& store,
                       QWidget* parent = nullptr);
    // Grid mode: `order` is the grid's channel columns, indexes into `channels`.
    DisplayItemsDialog(GridColumns& order, const ChannelTable& channels, SectionedText& store,
                       QWidget* parent = nullptr);
    ~DisplayItemsDialog() override;

    bool gridMode() const { return grid_ != nullptr; }
    QListWidget& shownList() { return *shown_; }
    QListWidget& hiddenList() { return *hidden_; }

    // The buttons "▲", "▼", "←" and "→".
    void moveUp();
    void moveDown();
    void showSelected();
    void hideSelected();

    // OK: the working copies go back to the live sets and into the store.
    void accept() override;

private:
    void build();
    void redraw();

    ListColumnSet* columns_ = nullptr;
    GridColumns* grid_ = nullptr;
    const ChannelTable* channels_ = nullptr;
    SectionedText& store_;
    ListColumnSet workColumns_;
    ListColumns hiddenColumns_;
    GridColumns workGrid_;
    std::vector<int> hiddenChannels_;  // table indexes offered in grid mode

    QListWidget* shown_ = nullptr;
    QListWidget* hidden_ = nullptr;
};
