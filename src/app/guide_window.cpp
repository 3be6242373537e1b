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
#include "recorder/runners.h"
#include "records/configuration.h"
#include "records/list_columns.h"
#include "records/settings_file.h"
#include "runtime/shared_objects.h"
#include "setup/display_items.h"
#include "ui/qt_text.h"
#include "views/reservation_summary.h"

namespace {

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
    // objects last. (The plain reservation list keeps only indexes and goes with the
    // window.)
    stopRunners();
    webFrame_.reset();
    freeShared();
}

void GuideWindow::buildDesign() {
    setFont(formFont(12));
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
    layout->addWidget(pCtrl_, 1);
    layout->addWidget(panelRecSchedule_);
    layout->addWidget(panelWeb_);
    setCentralWidget(client);
}

void GuideWindow::formCreate() {
    startShared();
    shared().guide->load();  // "tvguide.txt", in timer slices
    // The guide driver's messages are not shown by this window.
    // The guide frame (programme list and grid) fills TabSheetTv here and its
    // selected-programme and reservation-select callbacks are hooked; until then the
    // tab tells how many programmes the guide holds.
    labelTvCount_ = new QLabel(tabSheetTv_);
    labelTvCount_->setObjectName("LabelTvCount");
    labelTvCount_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelTvCount_->setMargin(8);
    tabSheetTv_->layout()->addWidget(labelTvCount_);
    followProgrammeCount(*labelTvCount_);
    restoreLayout(nullptr);  // the guide frame's list takes the old "TvPro" columns
    webFrame_ = std::make_unique<BrowserPane>(tabSheetWeb_);
    tabSheetWeb_->layout()->addWidget(webFrame_.get());
    hookRunners();
    // The recorder panel fills TabSheetRd (a plain list of every recorder's reservations
    // until then) and the timeline panel PanelRecSchedule.
    reservationSummary_ = new ReservationSummaryView(tabSheetRecorder_);
    tabSheetRecorder_->layout()->addWidget(reservationSummary_);
    refreshStartPage();
    // First start: the settings wizard; accepted, guide reading starts afresh;
    // cancelled, the window closes and the program ends.
    if (runFirstStart() == FirstStart::Accepted) restartGuideReading();
}

void GuideWindow::formShow() {
    pCtrl_->setCurrentWidget(tabSheetTv_);
    // From here on the guide sites and then the recorders are contacted.
    switchGuideReadingOn();
    startRunners();
    // The guide frame is prepared here; the recorder and timeline panels are refreshed.
    reservationSummary_->fill(*shared().recorderRunners);
    showStartPage();
    // The reservation dialog's OnOverlap and OnDateTimeChange are hooked here.
}

void GuideWindow::formClose() { storeLayout(nullptr); }

void GuideWindow::recorderListChanged(int recorderIndex) {
    // The recorder's tab comes to the front once the recorder panel has tabs; the
    // programme list's marks and the grid are redrawn with it.
    reservationSummary_->fillRecorder(*shared().recorderRunners, recorderIndex);
}

void GuideWindow::settingsAccepted(unsigned char changes) {
    // The guide frame resets both search filters and refreshes its list and grid too.
    if (changes & kConfigChannels) restartGuideReading();
    startRunners();
    reservationSummary_->fill(*shared().recorderRunners);
}

void GuideWindow::itemTvListCfgClick() {
    SharedObjects& objects = shared();
    DisplayItemsDialog form(*objects.columns, *objects.defaultColumns, objects.settings->store(),
                            this);
    // Accepted, the guide frame's programme list lays out the new column set.
    form.exec();
}

void GuideWindow::itemTvSchConfigClick() {
    SharedObjects& objects = shared();
    DisplayItemsDialog form(*objects.gridColumns, objects.config->channels,
                            objects.settings->store(), this);
    // Accepted, the programme grid takes the new channel order.
    form.exec();
}

void GuideWindow::itemVersionClick() {
    AboutDialog form;
    form.exec();
}

void GuideWindow::showWebSearch(const SjisString& address, const SjisString& imageSource) {
    refreshStartPage(imageSource);
    showStartPage();
    webFrame_->navigate(address);
    pCtrl_->setCurrentWidget(tabSheetWeb_);
    webFrame_->webBrowser().setFocus();
}
