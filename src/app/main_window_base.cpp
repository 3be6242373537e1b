#include "app/main_window_base.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <iostream>

#include "app/browser_pane.h"
#include "app/start_page.h"
#include "base/files.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/settings_file.h"
#include "runtime/shared_objects.h"
#include "setup/settings_window.h"
#include "setup/setup_wizard.h"
#include "ui/progress_window.h"
#include "ui/qt_platform.h"
#include "ui/qt_text.h"

namespace {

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
    firstRun_ = !configFileExists(folder());
}

void MainWindowBase::freeShared() {
    programmeAdded_.setSender(nullptr);
    programmesCleared_.setSender(nullptr);
    shared_.reset();
}

void MainWindowBase::setSettingsDialogRunner(SettingsDialogRunner runner) {
    dialogRunner() = std::move(runner);
}

namespace {
bool unattendedRun = false;
}  // namespace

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
    runners.onDetailChanged = [this](RecorderRunners&, int recorderIndex, int itemIndex) {
        changeReservation(recorderIndex, itemIndex);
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
}

void MainWindowBase::changeReservation(int recorderIndex, int itemIndex) {
    const RecorderRunners& runners = *shared().recorderRunners;
    if (recorderIndex < 0 || recorderIndex >= runners.count()) return;
    if (itemIndex < 0 || itemIndex >= runners.items(recorderIndex).items.count()) return;
    // The reservation dialog joins here: it edits a copy of that reservation (change
    // mode) and, on OK, the runner's startChange takes the edited copy.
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
