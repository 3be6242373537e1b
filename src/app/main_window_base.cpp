#include "app/main_window_base.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <iostream>
#include <memory>

#include "app/browser_pane.h"
#include "app/start_page.h"
#include "base/files.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/programme.h"
#include "records/reservation.h"
#include "records/settings_file.h"
#include "runtime/reservation_planning.h"
#include "runtime/shared_objects.h"
#include "setup/settings_window.h"
#include "setup/setup_wizard.h"
#include "ui/progress_window.h"
#include "ui/qt_platform.h"
#include "ui/qt_text.h"
#include "views/reservation_dialog.h"

namespace {

// A job for a busy recorder is tried again this often, for up to a minute.
constexpr int kBusyRetryMs = 500;
constexpr int kBusyTries = 120;

// Test seams for the whole process: the first start runs inside a window's creation,
// before anyone could set them on the window.
bool unattendedRun = false;

MainWindowBase::SettingsDialogRunner& dialogRunner() {
    static MainWindowBase::SettingsDialogRunner runner;
    return runner;
}

}  // namespace

MainWindowBase::MainWindowBase(const Platform& platform, std::filesystem::path fallbackFolder,
                               LayoutKeys keys, int panelWebHeight, QWidget* parent)
    : QMainWindow(parent),
      platform_(platform),
      fallbackFolder_(std::move(fallbackFolder)),
      keys_(keys) {
    setWindowTitle(QStringLiteral("Tavimora"));
    panelWeb_ = new QWidget(this);
    panelWeb_->setObjectName("PanelWeb");
    panelWeb_->setFixedHeight(panelWebHeight);
    auto* layout = new QVBoxLayout(panelWeb_);
    layout->setContentsMargins(0, 0, 0, 0);
    webBrowser1_ = createWebBrowser(panelWeb_);
    webBrowser1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(webBrowser1_);
}

MainWindowBase::~MainWindowBase() {
    stopRunners();
    freeShared();
}

void MainWindowBase::setProgressForm(ProgressWindow* form) {
    progressWindow_ = form;
    if (!form) return;
    IProgressView* view = form;
    // Should the progress window go first after all, the runners must not keep it.
    connect(form, &QObject::destroyed, this, [view] {
        if (shared().recorderRunners && shared().recorderRunners->progressView() == view)
            shared().recorderRunners->setProgressView(nullptr);
    });
}

ProgressWindow* MainWindowBase::progressForm() const { return progressWindow_; }

void MainWindowBase::startShared() {
    shared_ = std::make_unique<SharedObjectsScope>(platform_, fallbackFolder_);
    firstRun_ = !configurationSaved(folder());
}

void MainWindowBase::freeShared() {
    programmeAdded_.setSender(nullptr);
    programmesCleared_.setSender(nullptr);
    shared_.reset();
}

void MainWindowBase::setSettingsDialogRunner(SettingsDialogRunner runner) {
    dialogRunner() = std::move(runner);
}

void MainWindowBase::setUnattended(bool unattended) { unattendedRun = unattended; }

bool MainWindowBase::openSettings(unsigned char& changes, bool editMode) {
    SharedObjects& s = shared();
    Configuration& live = *s.config;
    // The dialog has no owner and edits a copy; the live configuration is untouched
    // until it ends with OK.
    Configuration copy(live.save(), live.models(), *s.genres);
    copy.assign(live);
    bool accepted = false;
    if (dialogRunner()) {
        accepted = dialogRunner()(copy, editMode, nullptr);
    } else if (!editMode) {
        accepted = runSetupWizard(copy, platform_, nullptr);
    } else {
        // Its "設定ウイザード" runs the wizard over the window's own copy.
        accepted = runSettingsWindow(copy, nullptr, [this](Configuration& wizardCopy) {
            return runSetupWizard(wizardCopy, platform_, nullptr);
        });
    }
    if (!accepted) return false;
    copy.writeSections(live);
    changes = copy.changeMask;
    live.assign(copy);
    try {
        s.settings->save();
    } catch (const FileError& e) {
        if (s.settings->onSaveError) s.settings->onSaveError(e.what());
    }
    return true;
}

void MainWindowBase::editSettings() {
    unsigned char changes = 0;
    if (openSettings(changes, true)) settingsAccepted(changes);
}

MainWindowBase::FirstStart MainWindowBase::runFirstStart() {
    if (!firstRun_ || ((isHeadlessPlatform() || unattendedRun) && !dialogRunner()))
        return FirstStart::Skipped;
    unsigned char changes = 0;
    if (openSettings(changes, false)) return FirstStart::Accepted;
    // The defaults the configuration wrote into the store stay out of "config.ini", and
    // so does everything written at shut-down; the layout of the window closing now stays.
    shared().settings->limitTo({"Desktop"});
    firstStartCancelled_ = true;
    close();
    return FirstStart::Cancelled;
}

void MainWindowBase::hookRunners() {
    RecorderRunners& runners = *shared().recorderRunners;
    runners.onListChanged = [this](RecorderRunners&, int recorderIndex) {
        recorderListChanged(recorderIndex);
    };
    // The detail read raises this before its job has ended, and the recorder admits one
    // job at a time: the change is asked for once the read is over.
    runners.onDetailChanged = [this](RecorderRunners&, int recorderIndex, int itemIndex) {
        QTimer::singleShot(0, this, [this, recorderIndex, itemIndex] {
            changeReservation(recorderIndex, itemIndex);
        });
    };
}

void MainWindowBase::startRunners() {
    RecorderRunners& runners = *shared().recorderRunners;
    runners.setProgressView(progressWindow_.data());
    runners.rebuild();
    runners.refreshAll();
}

void MainWindowBase::stopRunners() {
    if (!shared_) return;
    if (GuideReadingDriver* driver = shared().readingDriver.get()) driver->onMessage = nullptr;
    RecorderRunners* runners = shared().recorderRunners.get();
    if (!runners) return;
    // Stopping takes the runners' messages out of the progress window, which must still
    // be there; after that nothing of the runners reaches the window or its views.
    runners->stopAll();
    runners->setProgressView(nullptr);
    runners->onListChanged = nullptr;
    runners->onDetailChanged = nullptr;
    runners->onWarning = nullptr;
}

void MainWindowBase::setReservationDialog(ReservationDialog* dialog) {
    reservationDialog_ = dialog;
}

ReservationDialog* MainWindowBase::reservationDialog() const { return reservationDialog_; }

void MainWindowBase::prepareDialog(int mode, const Reservation& reservation, int recorderIndex) {
    ReservationDialog& dialog = *reservationDialog_;
    dialog.setMode(mode);
    dialog.reservation().assign(reservation);
    dialog.takeConfiguration(*shared().config);
    dialog.setListSource([](int index) -> const ReservationList* {
        const RecorderRunners* runners = shared().recorderRunners.get();
        return runners && index >= 0 && index < runners->count() ? &runners->items(index).list()
                                                                 : nullptr;
    });
    dialog.setGuide(shared().guide.get(), [] {
        const AppClock& now = *shared().clock;
        return FieldDateTime(now.year, now.month, now.day, now.hour, now.minute);
    });
    dialog.selectRecorder(recorderIndex);
    dialog.setExtensionWarning(false);
    dialog.setAiringKey(std::nullopt);
}

bool MainWindowBase::reserveProgramme(const Programme& programme, int recorderIndex) {
    RecorderRunners& runners = *shared().recorderRunners;
    const Configuration& config = *shared().config;
    const ReservationList* lists = recorderIndex >= 0 && recorderIndex < runners.count()
                                       ? &runners.items(recorderIndex).list()
                                       : nullptr;
    ReservationPlan plan = planReservation(programme, config, recorderIndex, lists);
    if (plan.channelUnknown)
        platform_.messages.show(MsgKind::Information,
                                J("チャンネル番号が不明です。設定してください"), "Tavimora");
    int target = recorderIndex;
    if (plan.askUser) {
        // One dialog for the whole program: a second request while it is open is refused.
        if (!reservationDialog_ || reservationDialog_->isVisible()) return false;
        ReservationDialog& dialog = *reservationDialog_;
        prepareDialog(ReservationEditor::NewMode, *plan.reservation, recorderIndex);
        dialog.selectSettingsSet(plan.presetIndex);
        dialog.setEditIndex(-1);
        dialog.setExtensionWarning(programme.status.value(MarkExtended));
        dialog.setAiringKey(airingKeyOf(programme));
        if (dialog.exec() != QDialog::Accepted || !reservationDialog_) return false;
        plan.reservation->assign(dialog.reservation());
        target = dialog.selectedRecorder();
    }
    if (target < 0 || target >= runners.count()) return false;
    handOver(target, -1, nullptr, std::move(plan.reservation), kBusyTries);
    return true;
}

void MainWindowBase::changeReservation(int recorderIndex, int itemIndex) {
    RecorderRunners& runners = *shared().recorderRunners;
    if (recorderIndex < 0 || recorderIndex >= runners.count()) return;
    if (itemIndex < 0 || itemIndex >= runners.items(recorderIndex).items.count()) return;
    if (!reservationDialog_) return;
    ReservationDialog& dialog = *reservationDialog_;
    if (dialog.isVisible()) {
        // The dialog is busy with another reservation: this one follows when it closes.
        connect(
            &dialog, &ReservationDialog::editingEnded, this,
            [this, recorderIndex, itemIndex] { changeReservation(recorderIndex, itemIndex); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
    // Kept before the dialog: a list read while the user edits may move or drop the row,
    // and the hand-over looks the reservation up by this copy.
    auto listed = std::make_shared<Reservation>();
    listed->assign(runners.items(recorderIndex).items.items(itemIndex));
    prepareDialog(ReservationEditor::ChangeMode, *listed, recorderIndex);
    dialog.selectSettingsSet(-1);
    dialog.setEditIndex(itemIndex);
    if (dialog.exec() != QDialog::Accepted || !reservationDialog_) return;
    // The runners may have been rebuilt while the dialog was open.
    if (recorderIndex >= runners.count()) return;
    auto changed = std::make_unique<Reservation>();
    changed->assign(dialog.reservation());
    handOver(recorderIndex, itemIndex, std::move(listed), std::move(changed), kBusyTries);
}

namespace {

// The same listed reservation (the list may have been read again meanwhile).
bool sameListed(const Reservation& a, const Reservation& b) {
    return a.title == b.title && a.channelText == b.channelText && a.encoder == b.encoder &&
           a.dateTimeStart.mode == b.dateTimeStart.mode &&
           a.dateTimeStart.compare(b.dateTimeStart) == 0 &&
           a.dateTimeStop.minuteOfDay() == b.dateTimeStop.minuteOfDay();
}

}  // namespace

void MainWindowBase::handOver(int recorderIndex, int itemIndex,
                              std::shared_ptr<const Reservation> listed,
                              std::shared_ptr<Reservation> reservation, int triesLeft) {
    const bool entry = itemIndex < 0;
    RecorderRunners& runners = *shared().recorderRunners;
    if (recorderIndex < 0 || recorderIndex >= runners.count()) return tellRefused(entry);
    RecorderRunner& runner = runners.items(recorderIndex);
    if (!entry) {
        // Find the reservation where the list read since holds it; gone, nothing changes.
        const ReservationList& list = runner.items;
        int at =
            itemIndex < list.count() && sameListed(list.items(itemIndex), *listed) ? itemIndex : -1;
        for (int i = 0; at < 0 && i < list.count(); ++i)
            if (sameListed(list.items(i), *listed)) at = i;
        if (at < 0) return tellRefused(entry);
        itemIndex = at;
    }
    if (entry ? runner.startEntry(*reservation) : runner.startChange(itemIndex, *reservation))
        return;
    // The recorder does one job at a time: this one waits for the job it is busy with.
    if (triesLeft <= 0) return tellRefused(entry);
    QTimer::singleShot(kBusyRetryMs, this,
                       [this, recorderIndex, itemIndex, listed, reservation, triesLeft] {
                           handOver(recorderIndex, itemIndex, listed, reservation, triesLeft - 1);
                       });
}

void MainWindowBase::tellRefused(bool entry) {
    platform_.messages.show(
        MsgKind::Warning, entry ? J("予約の登録に失敗しました。") : J("予約の変更に失敗しました。"),
        "Tavimora");
}

void MainWindowBase::switchGuideReadingOn() { shared().readingDriver->setActive(true); }

void MainWindowBase::restartGuideReading() {
    shared().readingDriver->refresh();
    updateProgrammeCount();
}

void MainWindowBase::followProgrammeCount(QLabel& label) {
    programmeCount_ = &label;
    GuideCache& cache = *shared().guide;
    auto later = [this](ProgrammeReceiver&, Programme*) {
        if (countPending_) return;
        countPending_ = true;
        QTimer::singleShot(250, this, [this] {
            countPending_ = false;
            updateProgrammeCount();
        });
    };
    programmeAdded_.onReceive = later;
    programmeAdded_.setSender(&cache.onItemAdded);
    programmesCleared_.onReceive = later;
    programmesCleared_.setSender(&cache.onItemDeleted);
    updateProgrammeCount();
}

void MainWindowBase::updateProgrammeCount() {
    if (!programmeCount_ || !shared().guide) return;
    programmeCount_->setText(qj("番組数: ") + QString::number(shared().guide->count()));
}

void MainWindowBase::refreshStartPage(const std::optional<SjisString>& imageSource) {
    try {
        ::refreshStartPage(folder(), fallbackFolder_, imageSource);
    } catch (const FileError& e) {
        std::cerr << "Tavimora: start page: " << e.what() << std::endl;
    }
}

void MainWindowBase::showStartPage() {
    try {
        ::showStartPage(*webBrowser1_, folder());
    } catch (const FileError&) {
        webBrowser1_->clear();
    }
    panelWeb_->setVisible(shared().config && shared().config->visibleCm != 0);
}

bool MainWindowBase::restoreLayout(std::vector<ColumnLayout>* columns) {
    return ::restoreLayout(folder(), *shared().settings, *this, keys_, columns);
}

void MainWindowBase::storeLayout(const std::vector<ColumnLayout>* columns) {
    if (shared().settings) ::storeLayout(*shared().settings, *this, keys_, columns);
}

void MainWindowBase::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    if (progressWindow_) progressWindow_->setMainWindow(this);
    formShow();
}

void MainWindowBase::closeEvent(QCloseEvent* event) {
    formClose();
    event->accept();
    emit closed();
}
