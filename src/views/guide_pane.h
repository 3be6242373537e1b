#pragma once
// The guide page of the default window: five filters over two views of the guide (the
// programme list and the programme grid, which always filter alike), the description
// of the programme chosen in either, and a popup menu that reserves it, searches the
// web for its title or reads the guide again.

#include <QWidget>

#include "base/broadcast.h"
#include "base/platform.h"
#include "base/text_encoding.h"

class ChannelTable;
class FieldDateTime;
class GenreMap;
class GridColumns;
class GuideCache;
class GuideReadingDriver;
class ListColumnSet;
class Programme;
class ProgrammeGrid;
class ProgrammeListPanel;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class RecorderRunners;
class Recorders;
class SearchEngines;
class SearchHistory;
class SectionedText;
class TimeBands;

// What the pane shows and works with; all outlive the pane.
struct GuidePaneSources {
    GuideCache& guide;
    ListColumnSet& columns;  // the list's column set
    const GridColumns& gridColumns;
    const ChannelTable& channels;
    const Recorders& recorders;
    const GenreMap& genres;
    const TimeBands& timeBands;
    const RecorderRunners* runners;  // the "録画予約" entries and the grid's marks
    const SearchEngines& searchEngines;
    SearchHistory& searchHistory;
    const FieldDateTime& now;
    IMessageBox& messages;
    SectionedText* settings = nullptr;            // the grid's zoom
    GuideReadingDriver* readingDriver = nullptr;  // "最新の情報に更新"; none: disabled
};

class GuidePane final : public QWidget {
    Q_OBJECT
public:
    explicit GuidePane(const GuidePaneSources& sources, QWidget* parent = nullptr);
    ~GuidePane() override;

    ProgrammeListPanel& programmeList() { return *list_; }
    ProgrammeGrid& programmeGrid() { return *grid_; }
    QTabWidget& pageControl() { return *pCtrl_; }
    QLabel& labelTvCount() { return *labelTvCount_; }
    QMenu& popupMenu() { return *popup_; }
    // The programme chosen last in either view, or none.
    const Programme* currentProgramme() const { return current_; }

    // Once the data are loaded: the grid's columns, the filter boxes (each at "all"),
    // the search history, the list's first page.
    void loadViews();
    // After the guide was read again from scratch: both filters and boxes back to "all",
    // the channel box refilled, both views from the start.
    void resetFilters();
    // A recorder's list was read: the list's marks and the grid's marks follow it.
    void refreshMarks();
    // Rebuilds the "録画予約" entries and the enabled states, as opening the menu does.
    void preparePopup();
    // The current programme, as a choice in either view makes it.
    void selectProgramme(const Programme* programme);
    // Reserves the current programme on recorder `recorderIndex`; nothing without one
    // or without a receiver.
    void reserveCurrent(int recorderIndex = 0);
    // Web search `engine` for the current programme's title.
    void searchWeb(int engine);
    // "最新の情報に更新": after the user's OK the guide is read again.
    void reloadGuide();

signals:
    void programmeSelected(const Programme* programme);
    // The user asked to reserve `programme` on recorder `recorderIndex`.
    void reserveRequested(const Programme& programme, int recorderIndex);
    // The address of a web search and the image the start page shows meanwhile.
    void webSearchRequested(const SjisString& address, const SjisString& imageSource);

private:
    void buildFilterBar();
    void buildPopup();
    void fillCombos();
    void fillChannelCombo();
    void fillSearchHistory();
    void keepSearchInHistory();
    void enableSearchItems();
    bool reserveConnected() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    GuidePaneSources sources_;
    QComboBox* cBoxGenre_;
    QComboBox* cBoxChannel_;
    QComboBox* cBoxTimeBand_;
    QComboBox* cBoxNewEnd_;
    QComboBox* cBoxSearch_;
    QLabel* labelTvCount_;
    QTabWidget* pCtrl_;
    ProgrammeListPanel* list_;
    ProgrammeGrid* grid_;
    QPlainTextEdit* memoComment_;
    QMenu* popup_;
    QMenu* menuRec_;
    QMenu* menuSearch_ = nullptr;
    const Programme* current_ = nullptr;
    ProgrammeReceiver deleted_;
};
