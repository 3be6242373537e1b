/*
 * Builds and runs the single-list main window. It has a programme-list tab with a comment box and
 * a filter bar, a reservation tab fed by the recorder runners, and a hidden operation-log tab. The
 * constructor lays out the widgets first. formCreate then starts the shared objects, creates the
 * views that read them, hooks guide and runner events, restores the columns and runs the
 * first-start wizard. The first show starts the runners and guide reading and fills the filter
 * boxes, and the base class calls back into recorderListChanged and settingsAccepted. Destruction
 * removes the views before the shared objects they reference.
 */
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

#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/list_columns.h"
#include "records/recorder_models.h"
#include "runtime/shared_objects.h"
#include "ui/qt_text.h"
#include "views/filter_combos.h"
#include "views/programme_list.h"
#include "views/recorder_tab.h"
#include "views/virtual_list_view.h"

namespace {

// The operation log keeps the latest lines only: the guide driver talks all day.
constexpr int kDebugLogLines = 5000;

// The page is a plain QWidget owned by the tab widget, and callers give it its layout.
QWidget* addTab(QTabWidget& tabs, const char* name, const char* caption) {
    auto* sheet = new QWidget(&tabs);
    sheet->setObjectName(name);
    tabs.addTab(sheet, qj(caption));
    return sheet;
}

// AdjustToContents with a fixed size policy keeps each box as wide as its longest entry. This
// leaves the spare width of the bar to the search field.
QComboBox* addCombo(QWidget& parent, QHBoxLayout& row, const char* name) {
    auto* combo = new QComboBox(&parent);
    combo->setObjectName(name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row.addWidget(combo);
    return combo;
}

void addLabel(QWidget& parent, QHBoxLayout& row, const char* name, const char* caption) {
    auto* label = new QLabel(qj(caption), &parent);
    label->setObjectName(name);
    row.addWidget(label);
}

// The button is only parented here, and the caller decides which layout holds it.
QPushButton* addButton(QWidget& parent, const char* name, const char* caption) {
    auto* button = new QPushButton(qj(caption), &parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

// buildDesign must run before formCreate, because formCreate adds its views into the panels that
// buildDesign creates. The value 105 is the fixed height of the base's start-page strip.
SimpleWindow::SimpleWindow(const Platform& platform, std::filesystem::path fallbackFolder,
                           QWidget* parent)
    : MainWindowBase(platform, std::move(fallbackFolder), {"TvNormalForm", "TvNormal"}, 105,
                     parent) {
    setObjectName("MainForm");
    buildDesign();
    formCreate();
}

SimpleWindow::~SimpleWindow() {
    // The job runners stop, then the programme list and the recorder tab control are
    // freed, before the shared objects they show.
    stopRunners();
    // These are deleted explicitly because Qt's deletion of children runs only after the base
    // destructor, and by then freeShared has already run.
    delete recorderTabBar_;
    recorderTabBar_ = nullptr;
    // The list holds references into the shared objects: it goes first.
    delete programmeList_;
    programmeList_ = nullptr;
    freeShared();
}

void SimpleWindow::buildDesign() {
    setFont(formFont(16));
    // The window is 900 by 640, centred on the primary screen's available area. With no screen,
    // the reference rectangle equals the window size, so the window lands at the origin.
    QSize size(900, 640);
    QRect screen = QGuiApplication::primaryScreen()
                       ? QGuiApplication::primaryScreen()->availableGeometry()
                       : QRect(0, 0, size.width(), size.height());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen));

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    // The base's start-page strip is reparented to the client and heads its column.
    layout->addWidget(panelWeb_);

    pCtrl_ = new QTabWidget(client);
    pCtrl_->setObjectName("PCtrl");
    tabSheetTvList_ = addTab(*pCtrl_, "TabSheetTvList", "番組一覧");
    tabSheetRdRecList_ = addTab(*pCtrl_, "TabSheetRdRecList", "予約一覧");
    tabSheetLog_ = addTab(*pCtrl_, "TabSheetLog", "動作ログ");
    // The log tab exists but is hidden from the tab bar, yet appendDebugLog still writes into it.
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
    // The box is three lines of the current font tall, plus 12 pixels.
    memoComment_->setFixedHeight(3 * memoComment_->fontMetrics().lineSpacing() + 12);
    listLayout->addWidget(memoComment_);
    auto* filterBar = new QWidget(tabSheetTvList_);
    filterBar->setObjectName("PanelFilter");
    auto* filters = new QHBoxLayout(filterBar);
    filters->setContentsMargins(0, 0, 0, 0);
    btnEnter_ = addButton(*filterBar, "BtnEnter", "予約する");
    // The button stays disabled until a recorder list has been read, and recorderListChanged
    // enables it.
    btnEnter_->setEnabled(false);
    filters->addWidget(btnEnter_);
    cBoxGenre_ = addCombo(*filterBar, *filters, "CBoxJanru");
    cBoxChannel_ = addCombo(*filterBar, *filters, "CBoxChannel");
    addLabel(*filterBar, *filters, "LabelTimeRect", "時間帯");
    cBoxTimeRect_ = addCombo(*filterBar, *filters, "CBoxTimeRect");
    addLabel(*filterBar, *filters, "LabelSearch", "検索文");
    editSearch_ = new QLineEdit(filterBar);
    editSearch_->setObjectName("EditSearch");
    editSearch_->setMinimumWidth(8 * editSearch_->fontMetrics().averageCharWidth());
    // Only the search field takes stretch, so it absorbs the width that the fixed-size boxes
    // leave.
    filters->addWidget(editSearch_, 1);
    addLabel(*filterBar, *filters, "LabelNewEnd", "新番組");
    cBoxNewEnd_ = addCombo(*filterBar, *filters, "CBoxNewEnd");
    listLayout->addWidget(filterBar);
    // Both this click and the list's row activation, connected in formCreate, reserve through
    // reserveSelected.
    connect(btnEnter_, &QPushButton::clicked, this, &SimpleWindow::reserveSelected);

    // Reservation list.
    auto* recLayout = new QVBoxLayout(tabSheetRdRecList_);
    panelRdRecList_ = new QWidget(tabSheetRdRecList_);
    panelRdRecList_->setObjectName("PanelRdRecList");
    auto* recAreaLayout = new QVBoxLayout(panelRdRecList_);
    recAreaLayout->setContentsMargins(0, 0, 0, 0);
    recLayout->addWidget(panelRdRecList_, 1);
    auto* recButtons = new QHBoxLayout;
    recButtons->addStretch();
    // Delete and change act on the selected reservation.
    bBtnRecDel_ = addButton(*tabSheetRdRecList_, "BBtnRecDel", "予約解除");
    bBtnRecChange_ = addButton(*tabSheetRdRecList_, "BBtnRecChange", "予約変更");
    // Both buttons start disabled, and recSelectionChanged enables or disables them together from
    // the tab bar's selection.
    bBtnRecDel_->setEnabled(false);
    bBtnRecChange_->setEnabled(false);
    connect(bBtnRecDel_, &QPushButton::clicked, this, &SimpleWindow::bBtnRecDelClick);
    connect(bBtnRecChange_, &QPushButton::clicked, this, &SimpleWindow::bBtnRecChangeClick);
    recButtons->addWidget(bBtnRecDel_);
    recButtons->addWidget(bBtnRecChange_);
    recLayout->addLayout(recButtons);

    // Operation log (its tab is hidden).
    auto* logLayout = new QVBoxLayout(tabSheetLog_);
    memoDebugLog_ = new QPlainTextEdit(tabSheetLog_);
    memoDebugLog_->setObjectName("MemoDebugLog");
    memoDebugLog_->setReadOnly(true);
    // Once kDebugLogLines is exceeded, the oldest lines are dropped first.
    memoDebugLog_->setMaximumBlockCount(kDebugLogLines);
    logLayout->addWidget(memoDebugLog_);

    auto* bottom = new QHBoxLayout;
    QPushButton* btnSetting = addButton(*client, "BtnSetting", "設定");
    connect(btnSetting, &QPushButton::clicked, this, &SimpleWindow::editSettings);
    QPushButton* bBtnClose = addButton(*client, "BBtnClose", "終了");
    bBtnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Closing goes through close(), so closeEvent runs formClose and the column layout is stored
    // just as for any other close.
    connect(bBtnClose, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(btnSetting);
    bottom->addStretch();
    bottom->addWidget(bBtnClose);
    layout->addLayout(bottom);
    setCentralWidget(client);
}

void SimpleWindow::formCreate() {
    startShared();
    shared().guide->load();  // "tvguide.txt", in timer slices
    // Guide driver messages land in the hidden log. stopRunners clears this callback before the
    // window's widgets are destroyed.
    shared().readingDriver->onMessage = [this](GuideReadingDriver&, const SjisString& text) {
        appendDebugLog(text);
    };
    // The runner events are hooked here at creation, but the runners themselves start only at the
    // first show, through startRunners.
    hookRunners();
    // A line with the guide's programme count over the list.
    labelTvCount_ = new QLabel(panelTvList_);
    labelTvCount_->setObjectName("LabelTvCount");
    labelTvCount_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panelTvList_->layout()->addWidget(labelTvCount_);
    // The count label is added to the panel before the list, so it sits above it.
    // followProgrammeCount sets the label's first text and then follows the guide cache.
    followProgrammeCount(*labelTvCount_);
    SharedObjects& objects = shared();
    // The list keeps references into the shared objects, which is why the destructor deletes it
    // before freeShared.
    programmeList_ = new ProgrammeListPanel({.guide = *objects.guide,
                                             .columns = *objects.columns,
                                             .channels = objects.config->channels,
                                             .recorders = objects.config->recorders,
                                             .genres = objects.config->genres,
                                             .timeBands = *objects.timeBands},
                                            panelTvList_);
    panelTvList_->layout()->addWidget(programmeList_);
    connect(programmeList_, &ProgrammeListPanel::programmeActivated, this,
            &SimpleWindow::reserveSelected);
    connect(programmeList_, &ProgrammeListPanel::programmeSelected, this,
            [this](const Programme* programme) {
                // A null selection leaves the previous comment in the box.
                if (programme) memoComment_->setPlainText(fromSjis(programme->comment));
            });
    hookFilterBar();
    // Columns from "desktop.txt" show until the list lays out its column set.
    std::vector<ColumnLayout> columns;
    // Stored columns are applied only when restoreLayout finds a saved layout; otherwise the list
    // keeps its own columns.
    if (restoreLayout(&columns)) {
        std::vector<VirtualListView::Column> viewColumns;
        for (const ColumnLayout& column : columns)
            viewColumns.push_back({fromSjis(column.caption), column.width});
        programmeList_->listView().setColumns(std::move(viewColumns));
    }
    RecorderRunners& runners = *shared().recorderRunners;
    recorderTabBar_ = new RecorderTabBar(runners, platform().messages, panelRdRecList_);
    panelRdRecList_->layout()->addWidget(recorderTabBar_);
    connect(recorderTabBar_, &RecorderTabBar::reservationSelected, this,
            &SimpleWindow::recSelectionChanged);
    // Runner warnings appear on the tab bar, so the tab bar must exist before this hook is set.
    // stopRunners clears the hook at destruction.
    runners.onWarning = [this](RecorderRunners& sender, int recorderIndex, const SjisString& text) {
        recorderTabBar_->showWarning(warningLine(sender, recorderIndex, text));
    };
    refreshStartPage();
    // First start: the settings wizard; accepted, guide reading starts afresh for the
    // new channels and the programme list follows; cancelled, the window closes and the
    // program ends.
    if (runFirstStart() == FirstStart::Accepted) {
        // Guide reading restarts for the channels the wizard set, and then the list starts over.
        restartGuideReading();
        programmeList_->restart();
    }
}

void SimpleWindow::formShow() {
    pCtrl_->setCurrentWidget(tabSheetTvList_);
    // The runners start, which also links the progress window, before the tab bar builds its tabs
    // from them. The filter boxes are filled before the list shows its first page, and guide
    // reading goes on last.
    startRunners();
    recorderTabBar_->rebuildTabs();
    showStartPage();
    fillCombos();
    programmeList_->firstPage();
    switchGuideReadingOn();
}

void SimpleWindow::formClose() {
    // The list's columns as they stand: the set's kinds with the widths on screen.
    const ListColumns& set = shared().columns->columns;
    const VirtualListView& view = programmeList_->listView();
    std::vector<ColumnLayout> columns;
    for (int i = 0; i < view.columnCount(); ++i)
        columns.push_back(
            {.mode = i < set.count() ? set.item(i).mode : 0,
             .caption = toSjis(view.model()->headerData(i, Qt::Horizontal).toString()),
             .width = view.columnWidth(i)});
    storeLayout(&columns);
}

void SimpleWindow::recorderListChanged(int recorderIndex) {
    // Any list read enables reserving, and reserveSelected always starts with recorder 0.
    btnEnter_->setEnabled(true);
    programmeList_->refreshMarks();
    recorderTabBar_->recorderListChanged(recorderIndex);
    // Rows may have moved or vanished, so the delete and change buttons are re-evaluated.
    recSelectionChanged();
}

void SimpleWindow::settingsAccepted(unsigned char changes) {
    // A new channel table refills the channel box, restarts guide reading and resets every filter.
    // Other changes skip this block and only rebuild the runners and tabs.
    if (changes & kConfigChannels) {
        fillChannelCombo();
        restartGuideReading();
        programmeList_->filter().reset();
        // The bar shows what the reset search holds: all of everything.
        for (QComboBox* combo : {cBoxGenre_, cBoxTimeRect_, cBoxNewEnd_}) {
            // Signals are blocked so that resetting each box does not restart the list once per
            // box; a single restart follows after all of them.
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(0);
        }
        {
            const QSignalBlocker block(editSearch_);
            editSearch_->clear();
        }
        programmeList_->restart();
    }
    // The runners are rebuilt and restarted whatever changed, and the tabs and buttons follow
    // them.
    startRunners();
    recorderTabBar_->rebuildTabs();
    recSelectionChanged();
}

void SimpleWindow::reserveSelected() {
    // Nothing happens without a list or a selection. The reservation aims at recorder 0, and
    // reserveProgramme's dialog may still choose another recorder.
    if (const Programme* programme = programmeList_ ? programmeList_->selected() : nullptr)
        reserveProgramme(*programme, 0);
}

void SimpleWindow::recSelectionChanged() {
    ReservationRef ref;
    // Only whether anything is selected matters here; the filled ref is not used.
    const bool any = recorderTabBar_->selected(ref);
    bBtnRecDel_->setEnabled(any);
    bBtnRecChange_->setEnabled(any);
}

void SimpleWindow::bBtnRecDelClick() {
    ReservationRef ref;
    if (!recorderTabBar_->selected(ref)) return;
    // The old warning is cleared first, so any warning shown after the command belongs to it.
    recorderTabBar_->showWarning({});
    recorderTabBar_->commands().deleteReservation(ref);
}

void SimpleWindow::bBtnRecChangeClick() {
    ReservationRef ref;
    if (!recorderTabBar_->selected(ref)) return;
    recorderTabBar_->showWarning({});
    recorderTabBar_->commands().changeReservation(ref);
}

void SimpleWindow::hookFilterBar() {
    // Each box passes its entry's value; the filter restarts the list only on a change.
    auto follow = [this](QComboBox* combo, void (ProgrammeFilter::*set)(int)) {
        // The entry's stored data, not its position, goes to the filter setter. Index -1, as on a
        // cleared box, and calls made without a list are ignored.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, set](int index) {
            if (index < 0 || !programmeList_) return;
            (programmeList_->filter().*set)(combo->itemData(index).toInt());
        });
    };
    follow(cBoxGenre_, &ProgrammeFilter::setGenreNo);
    follow(cBoxChannel_, &ProgrammeFilter::setChannelIndex);
    follow(cBoxTimeRect_, &ProgrammeFilter::setTimeBandIndex);
    follow(cBoxNewEnd_, &ProgrammeFilter::setNewOrFinal);
    connect(editSearch_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Each change passes the whole text, converted with toSjis.
        if (programmeList_) programmeList_->filter().setKeyword(toSjis(text));
    });
}

void SimpleWindow::fillCombos() {
    fillGenreCombo(*cBoxGenre_);
    fillChannelCombo();
    if (const TimeBands* bands = shared().timeBands.get())
        fillTimeBandCombo(*cBoxTimeRect_, *bands);
    fillNewFinalCombo(*cBoxNewEnd_);
    // Setting each box to its first entry fires the hookFilterBar handlers, so the filter takes
    // each first entry's value.
    for (QComboBox* combo : {cBoxGenre_, cBoxChannel_, cBoxTimeRect_, cBoxNewEnd_})
        combo->setCurrentIndex(0);
}

void SimpleWindow::fillChannelCombo() {
    if (const Configuration* config = shared().config.get())
        ::fillChannelCombo(*cBoxChannel_, config->channels);
    // The box is set to its first entry even without a configuration; on an empty box the index
    // stays at -1.
    cBoxChannel_->setCurrentIndex(0);
}

void SimpleWindow::appendDebugLog(const SjisString& text) {
    DateTime now = platform().clock.now();
    char stamp[16];
    // The stamp reads "HH:MM:SS|", nine characters plus the terminator, which fits in 16. For
    // example, 7:05:09 gives "07:05:09|".
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d|", now.hour, now.minute, now.second);
    memoDebugLog_->appendPlainText(QString::fromLatin1(stamp) + fromSjis(text));
}
