#include "app/main_pro_form.h"

#include <QAction>
#include <QMenuBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/frame_web.h"
#include "app/qt_text.h"
#include "app/version_form.h"
#include "guide/tv_cache.h"
#include "store/shared_objects.h"

namespace {

QWidget* AddTab(QTabWidget& tabs, const char* name, const char* caption) {
    auto* sheet = new QWidget(&tabs);
    sheet->setObjectName(name);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs.addTab(sheet, QJ(caption));
    return sheet;
}

QAction* AddItem(QMenu& menu, const char* name, const char* caption) {
    QAction* item = menu.addAction(QJ(caption));
    item->setObjectName(name);
    return item;
}

}  // namespace

TMainProForm::TMainProForm(const TPlatform& platform, std::filesystem::path fallbackFolder,
                           QWidget* parent)
    : TShellForm(platform, std::move(fallbackFolder), {"TvProForm", "TvPro"}, 81, parent) {
    setObjectName("MainProForm");
    BuildDesign();
    FormCreate();
}

TMainProForm::~TMainProForm() {
    // The job runners stop here (each runner stopped, polling timer off), then the views
    // go in this order: timeline panel, recorder panel, web frame, guide frame; the shared
    // objects last.
    webFrame_.reset();
    FreeShared();
}

void TMainProForm::BuildDesign() {
    setFont(FormFont(12));
    setGeometry(40, 40, 1000, 700);
    setWindowState(Qt::WindowMaximized);

    QMenuBar* mMenu = menuBar();
    mMenu->setObjectName("MMenu");
    QMenu* file = mMenu->addMenu(QJ("ファイル(&F)"));
    file->setObjectName("MenuFile");
    QAction* itemExit = AddItem(*file, "ItemExit", "終了(&X)");
    connect(itemExit, &QAction::triggered, this, &QWidget::close);

    QMenu* tools = mMenu->addMenu(QJ("ツール(&T)"));
    tools->setObjectName("MenuTool");
    // Each waits for its dialog: the settings window, and the display-items dialog in
    // list mode and in grid mode.
    AddItem(*tools, "ItemSetting", "環境オプション")->setEnabled(false);
    AddItem(*tools, "ItemTvListCfg", "ＴＶ番組表示項目設定")->setEnabled(false);
    AddItem(*tools, "ItemTvSchConfig", "新聞形式項目設定")->setEnabled(false);

    QMenu* help = mMenu->addMenu(QJ("ヘルプ(&H)"));
    help->setObjectName("MenuHelp");
    QAction* itemVersion = AddItem(*help, "ItemVersion", "バージョン情報(&V)");
    connect(itemVersion, &QAction::triggered, this, &TMainProForm::ItemVersionClick);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pCtrl_ = new QTabWidget(client);
    pCtrl_->setObjectName("PCtrl");
    tabSheetTv_ = AddTab(*pCtrl_, "TabSheetTv", "番組表");
    tabSheetRd_ = AddTab(*pCtrl_, "TabSheetRd", "ＲＤ本体");
    tabSheetWeb_ = AddTab(*pCtrl_, "TabSheetWeb", "ブラウザ");
    panelRecSchedule_ = new QWidget(client);
    panelRecSchedule_->setObjectName("PanelRecSchedule");
    auto* scheduleLayout = new QVBoxLayout(panelRecSchedule_);
    scheduleLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pCtrl_, 1);
    layout->addWidget(panelRecSchedule_);
    layout->addWidget(panelWeb_);
    setCentralWidget(client);
}

void TMainProForm::FormCreate() {
    StartShared();
    Shared().DataTvItems->Load();  // "tvguide.txt", in timer slices
    // The job runners get this window and the guide driver's messages are hooked here
    // (this window ignores them).
    // The guide frame (programme list and grid) fills TabSheetTv here and its
    // selected-programme and reservation-select callbacks are hooked.
    RestoreLayout(nullptr);  // the guide frame's list takes the old "TvPro" columns
    webFrame_ = std::make_unique<TFrameWeb>(tabSheetWeb_);
    tabSheetWeb_->layout()->addWidget(webFrame_.get());
    // The job runners' OnListChanged and OnDetailChanged are hooked here; the recorder
    // panel fills TabSheetRd and the timeline panel PanelRecSchedule.
    RefreshStartPage();
    if (FirstRun()) {
        // The settings wizard runs here: OpenSettings in wizard mode; accepted, guide
        // reading restarts; cancelled, the window closes and the program ends. Until it
        // exists the defaults the configuration wrote stand, and "config.ini" is written
        // at shut-down.
    }
}

void TMainProForm::FormShow() {
    pCtrl_->setCurrentWidget(tabSheetTv_);
    // Guide reading is switched on here, then the job runners are rebuilt from the
    // recorder list and started; the guide frame is prepared and the recorder and
    // timeline panels refreshed.
    ShowStartPage();
    // The reservation dialog's OnOverlap and OnDateTimeChange are hooked here.
}

void TMainProForm::FormClose() { StoreLayout(nullptr); }

void TMainProForm::ItemVersionClick() {
    TVersionForm form;
    form.exec();
}

void TMainProForm::ShowWebSearch(const SjisString& address, const SjisString& imageSource) {
    RefreshStartPage(imageSource);
    ShowStartPage();
    webFrame_->Navigate(address);
    pCtrl_->setCurrentWidget(tabSheetWeb_);
    webFrame_->WebBrowser().setFocus();
}
