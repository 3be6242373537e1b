/*
 * Builds the default main window, with guide, recorder and browser tabs over a
 * reservation-schedule strip. buildDesign makes the menus, tab sheets and strip, and formCreate
 * then fills them with the guide pane, browser pane, recorder tab and time chart, all built over
 * the shared objects. Selections in the guide pane, its grid and the recorder tab are routed to
 * the time chart. formShow switches on guide reading and the runners, settingsAccepted rebuilds
 * the affected views, and the destructor tears everything down in a fixed order.
 */
#include "app/guide_window.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/about_dialog.h"
#include "app/browser_pane.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/list_columns.h"
#include "records/search_engines.h"
#include "records/search_history.h"
#include "records/settings_file.h"
#include "runtime/shared_objects.h"
#include "setup/display_items.h"
#include "ui/qt_text.h"
#include "views/guide_pane.h"
#include "views/programme_grid.h"
#include "views/programme_list.h"
#include "views/recorder_tab.h"
#include "views/reservation_dialog.h"
#include "views/time_chart.h"

namespace {

// Each sheet gets a zero-margin vertical layout, because formCreate adds its views through
// sheet->layout() and relies on it being non-null.
QWidget* addTab(QTabWidget& tabs, const char* name, const char* caption) {
    auto* sheet = new QWidget(&tabs);
    sheet->setObjectName(name);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs.addTab(sheet, qj(caption));
    return sheet;
}

QAction* addItem(QMenu& menu, const char* name, const char* caption) {
    QAction* item = menu.addAction(qj(caption));
    item->setObjectName(name);
    return item;
}

}  // namespace

// buildDesign must come first: formCreate adds its panes to the tab sheets and panel that
// buildDesign creates.
GuideWindow::GuideWindow(const Platform& platform, std::filesystem::path fallbackFolder,
                         QWidget* parent)
    : MainWindowBase(platform, std::move(fallbackFolder), {"TvProForm", "TvPro"}, 81, parent) {
    setObjectName("MainProForm");
    buildDesign();
    formCreate();
}

GuideWindow::~GuideWindow() {
    // The job runners stop first (each runner stopped, polling timer off), then the views
    // go in this order: timeline panel, recorder panel, web frame, guide frame; the shared
    // objects last.
    stopRunners();
    // A deleted QObject leaves its parent's child list, so the panel will not delete it a second
    // time. Deleting it by hand here keeps the stated order.
    delete timeChart_;
    timeChart_ = nullptr;
    delete recorderTab_;
    recorderTab_ = nullptr;
    // The panes go before freeShared because the guide pane was built over references into the
    // shared objects.
    webFrame_.reset();
    guideFrame_.reset();
    freeShared();
}

void GuideWindow::buildDesign() {
    setFont(formFont(12));
    // setGeometry gives the window its size when it leaves the maximized state.
    setGeometry(40, 40, 1000, 700);
    setWindowState(Qt::WindowMaximized);

    QMenuBar* mMenu = menuBar();
    mMenu->setObjectName("MMenu");
    QMenu* file = mMenu->addMenu(qj("ファイル(&F)"));
    file->setObjectName("MenuFile");
    QAction* itemExit = addItem(*file, "ItemExit", "終了(&X)");
    connect(itemExit, &QAction::triggered, this, &QWidget::close);

    QMenu* tools = mMenu->addMenu(qj("ツール(&T)"));
    tools->setObjectName("MenuTool");
    QAction* itemSetting = addItem(*tools, "ItemSetting", "環境オプション");
    connect(itemSetting, &QAction::triggered, this, &GuideWindow::editSettings);
    QAction* itemTvListCfg = addItem(*tools, "ItemTvListCfg", "ＴＶ番組表示項目設定");
    connect(itemTvListCfg, &QAction::triggered, this, &GuideWindow::itemTvListCfgClick);
    QAction* itemTvSchConfig = addItem(*tools, "ItemTvSchConfig", "新聞形式項目設定");
    connect(itemTvSchConfig, &QAction::triggered, this, &GuideWindow::itemTvSchConfigClick);

    QMenu* help = mMenu->addMenu(qj("ヘルプ(&H)"));
    help->setObjectName("MenuHelp");
    QAction* itemVersion = addItem(*help, "ItemVersion", "バージョン情報(&V)");
    connect(itemVersion, &QAction::triggered, this, &GuideWindow::itemVersionClick);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pCtrl_ = new QTabWidget(client);
    pCtrl_->setObjectName("PCtrl");
    tabSheetTv_ = addTab(*pCtrl_, "TabSheetTv", "番組表");
    tabSheetRecorder_ = addTab(*pCtrl_, "TabSheetRd", "ＲＤ本体");
    tabSheetWeb_ = addTab(*pCtrl_, "TabSheetWeb", "ブラウザ");
    panelRecSchedule_ = new QWidget(client);
    panelRecSchedule_->setObjectName("PanelRecSchedule");
    auto* scheduleLayout = new QVBoxLayout(panelRecSchedule_);
    scheduleLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the tab widget all the spare height, so the schedule strip below keeps only
    // its own size hint.
    layout->addWidget(pCtrl_, 1);
    layout->addWidget(panelRecSchedule_);
    layout->addWidget(panelWeb_);
    setCentralWidget(client);
}

void GuideWindow::formCreate() {
    startShared();
    shared().guide->load();  // "tvguide.txt", in timer slices
    // The guide driver's messages are not shown by this window.
    SharedObjects& objects = shared();
    // The sources are references and pointers into the shared objects, so the pane must not
    // outlive them, as the destructor's order ensures. The runners, the reading driver and the
    // settings store are passed as pointers.
    guideFrame_ =
        std::make_unique<GuidePane>(GuidePaneSources{.guide = *objects.guide,
                                                     .columns = *objects.columns,
                                                     .gridColumns = *objects.gridColumns,
                                                     .channels = objects.config->channels,
                                                     .recorders = objects.config->recorders,
                                                     .genres = objects.config->genres,
                                                     .timeBands = *objects.timeBands,
                                                     .runners = objects.recorderRunners.get(),
                                                     .searchEngines = *objects.searchEngines,
                                                     .searchHistory = *objects.searchHistory,
                                                     .now = *objects.clock,
                                                     .messages = platform().messages,
                                                     .settings = &objects.settings->store(),
                                                     .readingDriver = objects.readingDriver.get()},
                                    tabSheetTv_);
    tabSheetTv_->layout()->addWidget(guideFrame_.get());
    // This points at a label the guide pane owns, so it is valid only while guideFrame_ lives.
    labelTvCount_ = &guideFrame_->labelTvCount();
    followProgrammeCount(*labelTvCount_);
    connect(guideFrame_.get(), &GuidePane::webSearchRequested, this, &GuideWindow::showWebSearch);
    connect(guideFrame_.get(), &GuidePane::reserveRequested, this,
            [this](const Programme& programme, int recorderIndex) {
                reserveProgramme(programme, recorderIndex);
            });
    // This must follow the guide frame's creation, since that frame's list takes the restored
    // columns.
    restoreLayout(nullptr);  // the guide frame's list takes the old "TvPro" columns
    webFrame_ = std::make_unique<BrowserPane>(tabSheetWeb_);
    tabSheetWeb_->layout()->addWidget(webFrame_.get());
    hookRunners();
    RecorderRunners& runners = *shared().recorderRunners;
    recorderTab_ = new RecorderTab(runners, platform().messages, tabSheetRecorder_);
    tabSheetRecorder_->layout()->addWidget(recorderTab_);
    timeChart_ = new TimeChart(&runners, panelRecSchedule_);
    panelRecSchedule_->layout()->addWidget(timeChart_);
    // listedReservation gives null when the ref no longer names a listed reservation, and the
    // chart then keeps what it shows.
    connect(recorderTab_, &RecorderTab::reservationSelected, this, [this](ReservationRef ref) {
        if (const Reservation* item = listedReservation(*shared().recorderRunners, ref))
            timeChart_->showReservation(*item);
    });
    connect(guideFrame_.get(), &GuidePane::programmeSelected, this,
            [this](const Programme* programme) {
                if (programme) timeChart_->showProgramme(*programme);
            });
    // The grid sends two indices, which are packed into a ReservationRef and resolved the same way
    // as a selection in the recorder tab.
    connect(&guideFrame_->programmeGrid(), &ProgrammeGrid::reservationSelected, this,
            [this](int recorderIndex, int reservationIndex) {
                const ReservationRef ref{recorderIndex, reservationIndex};
                if (const Reservation* item = listedReservation(*shared().recorderRunners, ref))
                    timeChart_->showReservation(*item);
            });
    connect(recorderTab_, &RecorderTab::runnersRebuilt, this, [this] {
        guideFrame_->refreshMarks();
        timeChart_->update();
    });
    // This is a plain callback that captures this, so it must not fire once recorderTab_ is gone;
    // the destructor stops the runners before deleting it.
    runners.onWarning = [this](RecorderRunners& sender, int recorderIndex, const SjisString& text) {
        recorderTab_->showWarning(warningLine(sender, recorderIndex, text));
    };
    refreshStartPage();
    // First start: the settings wizard; accepted, guide reading starts afresh;
    // cancelled, the window closes and the program ends.
    if (runFirstStart() == FirstStart::Accepted) {
        // The grid columns are reloaded before guide reading restarts, so the grid matches the
        // channel table the wizard has just written.
        reloadGridColumns();
        restartGuideReading();
    }
}

void GuideWindow::formShow() {
    pCtrl_->setCurrentWidget(tabSheetTv_);
    // From here on the guide sites and then the recorders are contacted.
    switchGuideReadingOn();
    startRunners();
    guideFrame_->loadViews();
    recorderTab_->rebuildPages();
    timeChart_->update();
    showStartPage();
    // The reservation being edited and the one it overlaps show in the time chart.
    if (ReservationDialog* dialog = reservationDialog()) {
        // Qt::UniqueConnection means that if formShow runs again, each dialog signal still reaches
        // the chart only once.
        connect(dialog, &ReservationDialog::editedChanged, timeChart_, &TimeChart::showEdited,
                Qt::UniqueConnection);
        connect(dialog, &ReservationDialog::overlapChanged, timeChart_, &TimeChart::showOverlap,
                Qt::UniqueConnection);
        connect(dialog, &ReservationDialog::editingEnded, timeChart_, &TimeChart::endEditing,
                Qt::UniqueConnection);
    }
}

// Stores what restoreLayout(nullptr) restored in formCreate.
void GuideWindow::formClose() { storeLayout(nullptr); }

// The guide marks, the recorder page and the chart all read the recorder lists, so all three are
// refreshed.
void GuideWindow::recorderListChanged(int recorderIndex) {
    guideFrame_->refreshMarks();
    recorderTab_->recorderListChanged(recorderIndex);
    timeChart_->update();
}

// changes is a bit mask. With kConfigChannels set, the grid columns, guide reading and filters are
// also rebuilt; without it, only the runners, the recorder pages, the chart and the marks are.
void GuideWindow::settingsAccepted(unsigned char changes) {
    if (changes & kConfigChannels) {
        reloadGridColumns();
        restartGuideReading();
        guideFrame_->resetFilters();
    }
    startRunners();
    recorderTab_->rebuildPages();
    timeChart_->update();
    guideFrame_->refreshMarks();  // the rebuilt runners hold no list yet
}

void GuideWindow::reloadGridColumns() {
    // The columns were made for the channel table of the start: a first start had none,
    // and a new table may have other channels at the stored positions.
    SharedObjects& objects = shared();
    objects.gridColumns->reload(objects.config->channels, objects.settings->store());
    guideFrame_->programmeGrid().setColumns(*objects.gridColumns);
}

void GuideWindow::itemTvListCfgClick() {
    SharedObjects& objects = shared();
    // The dialog edits the shared column set in place, with the default set available to it.
    DisplayItemsDialog form(*objects.columns, *objects.defaultColumns, objects.settings->store(),
                            this);
    // Accepted, the guide frame's programme list lays out the new column set.
    if (form.exec() == QDialog::Accepted) guideFrame_->programmeList().firstPage();
}

void GuideWindow::itemTvSchConfigClick() {
    SharedObjects& objects = shared();
    // In this mode the grid's columns are edited against the configured channel table.
    DisplayItemsDialog form(*objects.gridColumns, objects.config->channels,
                            objects.settings->store(), this);
    // Accepted, the programme grid takes the new channel order.
    if (form.exec() == QDialog::Accepted)
        guideFrame_->programmeGrid().setColumns(*objects.gridColumns);
}

void GuideWindow::itemVersionClick() {
    // The dialog has no parent and runs modally on the stack.
    AboutDialog form;
    form.exec();
}

// The start page is refreshed with the engine's image before it is shown. navigate creates the
// browser on first use, so the focus call below always has a widget.
void GuideWindow::showWebSearch(const SjisString& address, const SjisString& imageSource) {
    refreshStartPage(imageSource);
    showStartPage();
    webFrame_->navigate(address);
    pCtrl_->setCurrentWidget(tabSheetWeb_);
    webFrame_->webBrowser().setFocus();
}
