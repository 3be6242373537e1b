/*
 * Builds and runs the settings dialog, whose five tabs all edit one working copy of the
 * configuration. The constructor builds the tabs and routes the channel pane's change signals to
 * the recorder pane. The first show that the program causes runs formShow, which fills every pane
 * from the copy and picks a starting tab. "設定保存" first commits text still being typed, then
 * accepts only when the copy and every recorder pass their checks. "設定ウイザード" runs the wizard on a
 * duplicate and takes its result only on OK. runSettingsWindow gathers the shared objects into the
 * links and runs the window modally.
 */
#include "setup/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/field_date_time.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/recorder_models.h"
#include "records/reservation.h"
#include "runtime/shared_objects.h"
#include "setup/channel_settings.h"
#include "setup/genre_assignment.h"
#include "setup/recorder_settings.h"
#include "ui/qt_platform.h"
#include "ui/qt_text.h"

namespace {

// The read-day choices offered, 3 to 7. Each value is both the item text and its data, so
// refreshBasic finds the copy's value with findData; a value outside this range gives index -1 and
// leaves the combo with no selection.
constexpr int kFirstReadDays = 3;
constexpr int kLastReadDays = 7;

// Sets the object name that the page is found by, adds the page under the converted caption, and
// returns it so the caller can build into it.
QWidget* addTab(QTabWidget& tabs, QWidget* page, const char* name, const char* caption) {
    page->setObjectName(name);
    tabs.addTab(page, qj(caption));
    return page;
}

}  // namespace

SettingsWindow::SettingsWindow(Configuration& copy, const SettingsLinks& links, QWidget* parent)
    : QDialog(parent), copy_(copy), links_(links) {
    setObjectName("FormSetting");
    setWindowTitle(qj("設定"));
    setFont(formFont(12));
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl");
    layout->addWidget(tabs_, 1);

    // The basic page must be added first so that it gets index 0. The pages then follow the Tab
    // enum's order, and formShow and checkCopy switch tabs by those indices.
    buildBasicTab();
    channels_ = new ChannelSettingsPane(links.discovery, links.kinds, tabs_);
    addTab(*tabs_, channels_, "TabSheetChannel", "チャンネル設定");
    recorders_ = new RecorderSettingsPane(links.models, tabs_);
    recorders_->setChannelSource(links.recorderChannels);
    addTab(*tabs_, recorders_, "TabSheetRd", "RDの設定");
    presets_ = new PresetSettingsPane(tabs_);
    addTab(*tabs_, presets_, "TabSheetRate", "画質・音質設定");
    genres_ = new GenreAssignmentPane(tabs_);
    addTab(*tabs_, genres_, "TabSheetGenru", "ジャンル設定");

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(qj("設定保存"), this);
    save->setObjectName("BtnSave");
    auto* cancel = new QPushButton(qj("キャンセル"), this);
    cancel->setObjectName("BtnCancel");
    auto* wizard = new QPushButton(qj("設定ウイザード"), this);
    wizard->setObjectName("BtnWizard");
    // Hidden when no wizard function was given; wizardClick also returns at once in that case.
    wizard->setVisible(static_cast<bool>(links.runWizard));
    connect(wizard, &QPushButton::clicked, this, &SettingsWindow::wizardClick);
    buttons->addWidget(wizard);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &SettingsWindow::saveClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only a switch the user makes reaches showPage. formShow blocks this signal whenever it picks
    // the channel tab itself.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == ChannelTab) channels_->showPage();
    });
    // Channel table edits reach the recorder pane, so the selected recorder's assignment lines
    // follow the channels shown.
    connect(channels_, &ChannelSettingsPane::channelsChanged, recorders_,
            &RecorderSettingsPane::channelsChanged);
    connect(channels_, &ChannelSettingsPane::channelsCleared, recorders_,
            &RecorderSettingsPane::channelsCleared);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::buildBasicTab() {
    auto* basic = addTab(*tabs_, new QWidget(tabs_), "TabSheetBasic", "基本設定");
    auto* layout = new QVBoxLayout(basic);
    askPerReservation_ = new QCheckBox(qj("録画予約毎に設定を行う"), basic);
    askPerReservation_->setObjectName("ChkBoxRecSetting");
    layout->addWidget(askPerReservation_);
    auto* days = new QHBoxLayout;
    days->addWidget(new QLabel(qj("番組取得日数"), basic));
    readDays_ = new QComboBox(basic);
    readDays_->setObjectName("CBoxTvReadDay");
    for (int d = kFirstReadDays; d <= kLastReadDays; ++d) readDays_->addItem(QString::number(d), d);
    days->addWidget(readDays_);
    days->addStretch();
    layout->addLayout(days);
    auto* mode = new QGroupBox(qj("動作モード"), basic);
    mode->setObjectName("RadioGroupMode");
    auto* modeLayout = new QHBoxLayout(mode);
    beginner_ = new QRadioButton(qj("初心者"), mode);
    advanced_ = new QRadioButton(qj("上級者"), mode);
    modeLayout->addWidget(beginner_);
    modeLayout->addWidget(advanced_);
    modeLayout->addStretch();
    mode->setEnabled(false);  // shown, not changeable
    layout->addWidget(mode);
    debug_ = new QCheckBox(qj("RDとの通信をデバッグする"), basic);
    debug_->setObjectName("ChkBoxDebug");
    layout->addWidget(debug_);
    restartNote_ = new QLabel(qj("有効にするにはソフトを再起動する必要があります。"), basic);
    restartNote_->setObjectName("LabelRestart");
    restartNote_->setStyleSheet(QStringLiteral("color: #FF0000"));
    restartNote_->hide();
    layout->addWidget(restartNote_);
    layout->addStretch();

    // Each basic control writes into the copy as soon as it changes. refreshBasic and formShow
    // block these signals while loading values, so that loading writes nothing back.
    connect(askPerReservation_, &QCheckBox::toggled, this,
            [this](bool on) { copy_.askPerReservation = on ? 1 : 0; });
    // activated fires only on a user choice, not on setCurrentIndex, so refreshBasic needs no
    // blocker for this combo.
    connect(readDays_, &QComboBox::activated, this,
            [this](int index) { copy_.readDays = readDays_->itemData(index).toInt(); });
    connect(debug_, &QCheckBox::toggled, this,
            [this](bool on) { copy_.debugRecorderPages = on ? 1 : 0; });
}

void SettingsWindow::refreshBasic() {
    QSignalBlocker blockAsk(askPerReservation_);
    askPerReservation_->setChecked(copy_.askPerReservation != 0);
    readDays_->setCurrentIndex(readDays_->findData(copy_.readDays));
    (copy_.advancedMode == 1 ? advanced_ : beginner_)->setChecked(true);
}

// Tabs are filled only on the first show that the program causes. A spontaneous show, such as the
// window system restoring the window, and every later show leave the user's edits on screen.
void SettingsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    formShow();
}

void SettingsWindow::formShow() {
    shown_ = true;
    {
        // Returns to the basic tab without emitting currentChanged, so the channel pane's showPage
        // does not run during loading.
        QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(BasicTab);
    }
    recorders_->refresh(copy_);
    channels_->refresh(copy_);
    genres_->refresh(copy_.genres, links_.guide);
    // Presets offer the options of the newest model.
    if (links_.models.count() > 0)
        presets_->setModel(links_.models.item(links_.models.count() - 1));
    presets_->refresh(*copy_.presets);
    refreshBasic();
    // The recorder tab is chosen only when the copy has an area code that is neither empty nor "0"
    // and at least one channel. Otherwise the channel tab opens at its area page, again with the
    // tab signal blocked.
    const bool hasArea = !copy_.addressCode.empty() && copy_.addressCode != "0";
    if (hasArea && copy_.channels.count() > 0) {
        tabs_->setCurrentIndex(RecorderTab);
    } else {
        QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(ChannelTab);
        channels_->resetToAreaPage();
    }
    QSignalBlocker blockDebug(debug_);
    debug_->setChecked(copy_.debugRecorderPages != 0);
}

// Commits the recorder and preset fields first, so text still in a focused field is checked. A
// copy-level failure shows the channel tab. Otherwise the first recorder with a problem is
// selected, its field is focused and the warning names it. An unnamed recorder is named by its
// 1-based position, so the third one reads "3台目のRD". At most one warning is shown per call.
bool SettingsWindow::checkCopy() {
    recorders_->commit();
    presets_->commit();
    SjisString message;
    if (!copy_.validate(message)) {
        tabs_->setCurrentIndex(ChannelTab);
        links_.messages.show(MsgKind::Warning, message, J("設定"));
        return false;
    }
    for (int i = 0; i < copy_.recorders.count(); ++i) {
        const Recorder& recorder = copy_.recorders.item(i);
        const QString problem = recorderProblem(recorder);
        if (problem.isEmpty()) continue;
        tabs_->setCurrentIndex(RecorderTab);
        recorders_->select(i);
        recorders_->entry().focusProblem(recorder, problem);
        const QString name = fromSjis(recorder.name).trimmed();
        const QString which =
            name.isEmpty() ? qj("%1台目のRD").arg(i + 1) : qj("RD「%1」").arg(name);
        links_.messages.show(MsgKind::Warning, toSjis(which + qj("の設定: ") + problem), J("設定"));
        return false;
    }
    return true;
}

void SettingsWindow::saveClick() {
    if (checkCopy()) accept();
}

void SettingsWindow::wizardClick() {
    if (!links_.runWizard) return;
    // Pending field edits are committed first so the wizard's duplicate contains them.
    recorders_->commit();
    presets_->commit();
    // The wizard adds the recorder it sets up. Its copy starts without recorders; the
    // working copy keeps its own until the wizard ends with OK, so that a cancelled
    // wizard loses nothing.
    Configuration wizardCopy(copy_.save(), copy_.models(), copy_.genres);
    wizardCopy.assign(copy_);
    wizardCopy.recorders.clear();
    if (!links_.runWizard(wizardCopy)) return;
    // On OK the working copy takes the wizard's result, and formShow refills every tab from it;
    // shown_ is already true.
    copy_.assign(wizardCopy);
    formShow();
}

namespace {

// The list of the runner that talks to the same recorder (address, port and model), once
// it has been read: the copy's recorders need not be in the runners' order any more.
const ReservationList* readChannels(const RecorderRunners* runners, const Recorder& recorder) {
    // Without runners there is nothing read. The first runner with the same host, port and model
    // index decides the result: its list when its read succeeded, otherwise null, even if a later
    // runner also matches.
    if (!runners) return nullptr;
    for (int i = 0; i < runners->count(); ++i) {
        const RecorderRunner& runner = runners->items(i);
        const Recorder& talked = runner.recorder();
        if (talked.host == recorder.host && talked.port == recorder.port &&
            talked.modelIndex == recorder.modelIndex)
            return runner.readOk ? &runner.items : nullptr;
    }
    return nullptr;
}

}  // namespace

bool runSettingsWindow(Configuration& copy, QWidget* parent,
                       std::function<bool(Configuration& copy)> runWizard) {
    // kNoSites is static so the sites reference stays valid when there is no reading driver. The
    // dispatcher and message box are declared before the window, so they are destroyed after it.
    SharedObjects& objects = shared();
    // The window's transfers hand their results over through its own dispatcher, which
    // goes after the window and drops what arrives later.
    QtDispatcher dispatcher;
    QtMessageBox messages(isHeadlessPlatform());
    static const GuideSiteAddresses kNoSites;
    const GuideSiteAddresses& sites =
        objects.readingDriver ? objects.readingDriver->sites() : kNoSites;
    SettingsWindow window(copy,
                          {.models = *objects.models,
                           .kinds = *objects.broadcastKinds,
                           .discovery = {dispatcher, *objects.clock, sites},
                           .messages = messages,
                           .guide = objects.guide.get(),
                           .recorderChannels =
                               [&objects](const Recorder& recorder) {
                                   // The runners are looked up at each call, so whatever runner
                                   // list the shared objects hold at that moment is searched.
                                   return readChannels(objects.recorderRunners.get(), recorder);
                               },
                           .runWizard = std::move(runWizard)},
                          parent);
    // True only when saveClick accepted the dialog; cancel and closing give false.
    return window.exec() == QDialog::Accepted;
}
