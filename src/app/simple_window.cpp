#include "app/simple_window.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "ui/qt_text.h"
#include "views/reservation_summary.h"
#include "records/genres.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "records/configuration.h"
#include "records/recorder_models.h"
#include "runtime/shared_objects.h"

namespace {

// The operation log keeps the latest lines only: the guide driver talks all day.
constexpr int kDebugLogLines = 5000;

// The same listed reservation (the list may have been read again meanwhile).
bool SameListed(const TRdSchedulelItem& a, const TRdSchedulelItem& b) {
    return a.Title == b.Title && a.ChannelText == b.ChannelText && a.EncodeNo == b.EncodeNo &&
           a.DateTimeStart.Mode == b.DateTimeStart.Mode &&
           a.DateTimeStart.Yer == b.DateTimeStart.Yer &&
           a.DateTimeStart.Mon == b.DateTimeStart.Mon &&
           a.DateTimeStart.Day == b.DateTimeStart.Day &&
           a.DateTimeStart.Hou == b.DateTimeStart.Hou && a.DateTimeStart.Min == b.DateTimeStart.Min;
}

QWidget* AddTab(QTabWidget& tabs, const char* name, const char* caption) {
    auto* sheet = new QWidget(&tabs);
    sheet->setObjectName(name);
    tabs.addTab(sheet, QJ(caption));
    return sheet;
}

QComboBox* AddCombo(QWidget& parent, QHBoxLayout& row, const char* name) {
    auto* combo = new QComboBox(&parent);
    combo->setObjectName(name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row.addWidget(combo);
    return combo;
}

void AddLabel(QWidget& parent, QHBoxLayout& row, const char* name, const char* caption) {
    auto* label = new QLabel(QJ(caption), &parent);
    label->setObjectName(name);
    row.addWidget(label);
}

QPushButton* AddButton(QWidget& parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QJ(caption), &parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

TMainForm::TMainForm(const TPlatform& platform, std::filesystem::path fallbackFolder,
                     QWidget* parent)
    : TShellForm(platform, std::move(fallbackFolder), {"TvNormalForm", "TvNormal"}, 105, parent) {
    setObjectName("MainForm");
    BuildDesign();
    FormCreate();
}

TMainForm::~TMainForm() {
    // The job runners stop, then the programme list and the recorder tab control are
    // freed, before the shared objects they show. (The plain reservation list keeps only
    // indexes and goes with the window.)
    StopRunners();
    FreeShared();
}

void TMainForm::BuildDesign() {
    setFont(FormFont(16));
    QSize size(900, 640);
    QRect screen = QGuiApplication::primaryScreen()
                       ? QGuiApplication::primaryScreen()->availableGeometry()
                       : QRect(0, 0, size.width(), size.height());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen));

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->addWidget(panelWeb_);

    pCtrl_ = new QTabWidget(client);
    pCtrl_->setObjectName("PCtrl");
    tabSheetTvList_ = AddTab(*pCtrl_, "TabSheetTvList", "番組一覧");
    tabSheetRdRecList_ = AddTab(*pCtrl_, "TabSheetRdRecList", "予約一覧");
    tabSheetLog_ = AddTab(*pCtrl_, "TabSheetLog", "動作ログ");
    pCtrl_->setTabVisible(pCtrl_->indexOf(tabSheetLog_), false);
    layout->addWidget(pCtrl_, 1);

    // Programme list, its comment and the filter bar.
    auto* listLayout = new QVBoxLayout(tabSheetTvList_);
    panelTvList_ = new QWidget(tabSheetTvList_);
    panelTvList_->setObjectName("PanelTvList");
    auto* panelLayout = new QVBoxLayout(panelTvList_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(panelTvList_, 1);
    memoComment_ = new QPlainTextEdit(tabSheetTvList_);
    memoComment_->setObjectName("MemoComment");
    memoComment_->setReadOnly(true);
    memoComment_->setFixedHeight(3 * memoComment_->fontMetrics().lineSpacing() + 12);
    listLayout->addWidget(memoComment_);
    auto* filterBar = new QWidget(tabSheetTvList_);
    filterBar->setObjectName("PanelFilter");
    auto* filters = new QHBoxLayout(filterBar);
    filters->setContentsMargins(0, 0, 0, 0);
    btnEnter_ = AddButton(*filterBar, "BtnEnter", "予約する");
    btnEnter_->setEnabled(false);
    filters->addWidget(btnEnter_);
    cBoxJanru_ = AddCombo(*filterBar, *filters, "CBoxJanru");
    cBoxChannel_ = AddCombo(*filterBar, *filters, "CBoxChannel");
    AddLabel(*filterBar, *filters, "LabelTimeRect", "時間帯");
    cBoxTimeRect_ = AddCombo(*filterBar, *filters, "CBoxTimeRect");
    AddLabel(*filterBar, *filters, "LabelSearch", "検索文");
    editSearch_ = new QLineEdit(filterBar);
    editSearch_->setObjectName("EditSearch");
    editSearch_->setMinimumWidth(8 * editSearch_->fontMetrics().averageCharWidth());
    filters->addWidget(editSearch_, 1);
    AddLabel(*filterBar, *filters, "LabelNewEnd", "新番組");
    cBoxNewEnd_ = AddCombo(*filterBar, *filters, "CBoxNewEnd");
    listLayout->addWidget(filterBar);
    // Each combo and every edit of EditSearch go to the programme list's search, and
    // BtnEnter reserves its selected programme on recorder 0, once the list is here.

    // Reservation list.
    auto* recLayout = new QVBoxLayout(tabSheetRdRecList_);
    panelRdRecList_ = new QWidget(tabSheetRdRecList_);
    panelRdRecList_->setObjectName("PanelRdRecList");
    auto* recAreaLayout = new QVBoxLayout(panelRdRecList_);
    recAreaLayout->setContentsMargins(0, 0, 0, 0);
    recLayout->addWidget(panelRdRecList_, 1);
    auto* recButtons = new QHBoxLayout;
    recButtons->addStretch();
    // Delete and change act on the selected reservation; a change waits for the
    // reservation dialog.
    bBtnRecDel_ = AddButton(*tabSheetRdRecList_, "BBtnRecDel", "予約解除");
    bBtnRecChange_ = AddButton(*tabSheetRdRecList_, "BBtnRecChange", "予約変更");
    bBtnRecDel_->setEnabled(false);
    bBtnRecChange_->setEnabled(false);
    connect(bBtnRecDel_, &QPushButton::clicked, this, &TMainForm::BBtnRecDelClick);
    recButtons->addWidget(bBtnRecDel_);
    recButtons->addWidget(bBtnRecChange_);
    recLayout->addLayout(recButtons);

    // Operation log (its tab is hidden).
    auto* logLayout = new QVBoxLayout(tabSheetLog_);
    memoDebugLog_ = new QPlainTextEdit(tabSheetLog_);
    memoDebugLog_->setObjectName("MemoDebugLog");
    memoDebugLog_->setReadOnly(true);
    memoDebugLog_->setMaximumBlockCount(kDebugLogLines);
    logLayout->addWidget(memoDebugLog_);

    auto* bottom = new QHBoxLayout;
    // Settings wait for the settings window: OpenSettings in edit mode, then
    // SettingsAccepted with its mask.
    QPushButton* btnSetting = AddButton(*client, "BtnSetting", "設定");
    btnSetting->setEnabled(false);
    QPushButton* bBtnClose = AddButton(*client, "BBtnClose", "終了");
    bBtnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(bBtnClose, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(btnSetting);
    bottom->addStretch();
    bottom->addWidget(bBtnClose);
    layout->addLayout(bottom);
    setCentralWidget(client);
}

void TMainForm::FormCreate() {
    StartShared();
    Shared().DataTvItems->Load();  // "tvguide.txt", in timer slices
    Shared().TvSchedule->OnMessage = [this](TTvSchedule&, const SjisString& text) {
        AppendDebugLog(text);
    };
    HookRunners();
    // The programme list fills PanelTvList here and its callbacks are hooked (comment to
    // MemoComment, activation reserves on recorder 0); until then the panel tells how many
    // programmes the guide holds.
    labelTvCount_ = new QLabel(panelTvList_);
    labelTvCount_->setObjectName("LabelTvCount");
    labelTvCount_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelTvCount_->setMargin(8);
    panelTvList_->layout()->addWidget(labelTvCount_);
    FollowProgrammeCount(*labelTvCount_);
    RestoreLayout(nullptr);  // the programme list's columns join once it exists
    // The recorder tab control fills PanelRdRecList (a plain list of every recorder's
    // reservations until then).
    rdRecList_ = new TRdRecListView(panelRdRecList_);
    panelRdRecList_->layout()->addWidget(rdRecList_);
    connect(rdRecList_, &QTreeWidget::itemSelectionChanged, this, &TMainForm::RecSelectionChanged);
    RefreshStartPage();
    if (FirstRun()) {
        // The settings wizard runs here: OpenSettings in wizard mode; accepted, the
        // programme list is refreshed; cancelled, the window closes and the program ends.
        // Until it exists the defaults the configuration wrote stand, and "config.ini"
        // is written at shut-down.
    }
}

void TMainForm::FormShow() {
    pCtrl_->setCurrentWidget(tabSheetTvList_);
    StartRunners();
    rdRecList_->Fill(*Shared().RdSchedules);
    // The programme list is prepared here.
    ShowStartPage();
    FillCombos();
    SwitchGuideReadingOn();
}

void TMainForm::FormClose() { StoreLayout(nullptr); }

void TMainForm::RdListChanged(int rdIndex) {
    btnEnter_->setEnabled(true);
    // The programme list's reservation marks are refreshed here too.
    rdRecList_->FillRecorder(*Shared().RdSchedules, rdIndex);
    RecSelectionChanged();
}

void TMainForm::SettingsAccepted(unsigned char changes) {
    if (changes & kConfigChannels) {
        FillChannelCombo();
        RestartGuideReading();
        // The programme list's search is reset and the list refreshed here.
    }
    StartRunners();
    rdRecList_->Fill(*Shared().RdSchedules);
    RecSelectionChanged();
}

void TMainForm::RecSelectionChanged() {
    int rd = -1, item = -1;
    bBtnRecDel_->setEnabled(rdRecList_->Selected(rd, item));
}

void TMainForm::BBtnRecDelClick() {
    int rd = -1, item = -1;
    if (!rdRecList_->Selected(rd, item)) return;
    TRdSchedules& runners = *Shared().RdSchedules;
    if (rd >= runners.Count() || item >= runners.Items(rd).Items.Count()) return;
    TRdSchedulelItem chosen;
    chosen.Assign(runners.Items(rd).Items.Items(item));
    const SjisString text = J("この予約を解除しますか？") + "\r\n" + ReservationLine(chosen);
    if (Platform().Messages.Show(MsgKind::Confirmation, text, "Tavimora") != MsgResult::Yes) return;
    // While the box was open the list may have been read again: delete what the user
    // saw, wherever it is now, and nothing when it is gone.
    if (rd >= runners.Count()) return;
    const TRdScheduleItems& list = runners.Items(rd).Items;
    int index = item < list.Count() && SameListed(list.Items(item), chosen) ? item : -1;
    for (int i = 0; index < 0 && i < list.Count(); ++i)
        if (SameListed(list.Items(i), chosen)) index = i;
    if (index < 0) return;
    // A recorder busy with another job refuses; its progress message says what it does.
    runners.Items(rd).StartDelete(index);
}

void TMainForm::FillCombos() {
    cBoxJanru_->clear();
    cBoxJanru_->addItem(QJ("全てのジャンル"), -1);
    int genre = 0;
    for (const SjisString& name : RdGenruNames()) cBoxJanru_->addItem(FromSjis(name), genre++);

    FillChannelCombo();

    cBoxTimeRect_->clear();
    cBoxTimeRect_->addItem(QJ("全て"), -1);
    if (const TDataTimeRectItems* bands = Shared().DataTimeRectItems.get())
        for (int i = 0; i < bands->Count(); ++i)
            cBoxTimeRect_->addItem(FromSjis(bands->Item(i).Name), i);

    cBoxNewEnd_->clear();
    cBoxNewEnd_->addItem(QJ("全て"), -1);
    cBoxNewEnd_->addItem(QJ("新番組"), 0);
    cBoxNewEnd_->addItem(QJ("最終回"), 1);

    for (QComboBox* combo : {cBoxJanru_, cBoxChannel_, cBoxTimeRect_, cBoxNewEnd_})
        combo->setCurrentIndex(0);
}

void TMainForm::FillChannelCombo() {
    cBoxChannel_->clear();
    cBoxChannel_->addItem(QJ("全てのチャンネル"), -1);
    if (const TConfigData* config = Shared().ConfigData.get()) {
        for (int i = 0; i < config->ChannelItems.Count(); ++i) {
            const TConfigChannelItem& channel = config->ChannelItems.Item(i);
            if (channel.Visible) cBoxChannel_->addItem(FromSjis(channel.Name), i);
        }
    }
    cBoxChannel_->setCurrentIndex(0);
}

void TMainForm::AppendDebugLog(const SjisString& text) {
    DateTime now = Platform().Clock.Now();
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d|", now.Hour, now.Minute, now.Second);
    memoDebugLog_->appendPlainText(QString::fromLatin1(stamp) + FromSjis(text));
}
