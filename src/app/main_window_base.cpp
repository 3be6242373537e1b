#include "app/main_window_base.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <iostream>

#include "app/browser_pane.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "app/start_page.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "records/configuration.h"
#include "base/files.h"
#include "runtime/shared_objects.h"

TShellForm::TShellForm(const TPlatform& platform, std::filesystem::path fallbackFolder,
                       TLayoutKeys keys, int panelWebHeight, QWidget* parent)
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

TShellForm::~TShellForm() {
    stopRunners();
    freeShared();
}

void TShellForm::setProgressForm(TProcForm* form) {
    procForm_ = form;
    if (!form) return;
    IProgressView* view = form;
    // Should the progress window go first after all, the runners must not keep it.
    connect(form, &QObject::destroyed, this, [view] {
        if (shared().rdSchedules && shared().rdSchedules->progressView() == view)
            shared().rdSchedules->setProgressView(nullptr);
    });
}

TProcForm* TShellForm::progressForm() const { return procForm_; }

void TShellForm::startShared() {
    shared_ = std::make_unique<TSharedObjectsScope>(platform_, fallbackFolder_);
    firstRun_ = !configFileExists(folder());
}

void TShellForm::freeShared() {
    programmeAdded_.setSender(nullptr);
    programmesCleared_.setSender(nullptr);
    shared_.reset();
}

void TShellForm::hookRunners() {
    TRdSchedules& runners = *shared().rdSchedules;
    runners.onListChanged = [this](TRdSchedules&, int rdIndex) { rdListChanged(rdIndex); };
    runners.onDetailChanged = [this](TRdSchedules&, int rdIndex, int itemIndex) {
        changeReservation(rdIndex, itemIndex);
    };
}

void TShellForm::startRunners() {
    TRdSchedules& runners = *shared().rdSchedules;
    runners.setProgressView(procForm_.data());
    runners.rebuild();
    runners.refreshAll();
}

void TShellForm::stopRunners() {
    if (!shared_) return;
    if (TTvSchedule* driver = shared().tvSchedule.get()) driver->onMessage = nullptr;
    TRdSchedules* runners = shared().rdSchedules.get();
    if (!runners) return;
    // Stopping takes the runners' messages out of the progress window, which must still
    // be there; after that nothing of the runners reaches the window or its views.
    runners->stopAll();
    runners->setProgressView(nullptr);
    runners->onListChanged = nullptr;
    runners->onDetailChanged = nullptr;
}

void TShellForm::changeReservation(int rdIndex, int itemIndex) {
    const TRdSchedules& runners = *shared().rdSchedules;
    if (rdIndex < 0 || rdIndex >= runners.count()) return;
    if (itemIndex < 0 || itemIndex >= runners.items(rdIndex).items.count()) return;
    // The reservation dialog joins here: it edits a copy of that reservation (change
    // mode) and, on OK, the runner's StartChange takes the edited copy.
}

void TShellForm::switchGuideReadingOn() { shared().tvSchedule->setActive(true); }

void TShellForm::restartGuideReading() {
    shared().tvSchedule->refresh();
    updateProgrammeCount();
}

void TShellForm::followProgrammeCount(QLabel& label) {
    programmeCount_ = &label;
    TDataTvItemsEx& cache = *shared().dataTvItems;
    auto later = [this](TMultiEventReceive&, TDataTvItem*) {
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

void TShellForm::updateProgrammeCount() {
    if (!programmeCount_ || !shared().dataTvItems) return;
    programmeCount_->setText(qj("番組数: ") + QString::number(shared().dataTvItems->count()));
}

void TShellForm::refreshStartPage(const std::optional<SjisString>& imageSource) {
    try {
        ::refreshStartPage(folder(), fallbackFolder_, imageSource);
    } catch (const FileError& e) {
        std::cerr << "Tavimora: start page: " << e.what() << std::endl;
    }
}

void TShellForm::showStartPage() {
    try {
        ::showStartPage(*webBrowser1_, folder());
    } catch (const FileError&) {
        webBrowser1_->clear();
    }
    panelWeb_->setVisible(shared().configData && shared().configData->visibleCm != 0);
}

bool TShellForm::restoreLayout(std::vector<TColumnLayout>* columns) {
    return ::restoreLayout(folder(), *shared().dataSave, *this, keys_, columns);
}

void TShellForm::storeLayout(const std::vector<TColumnLayout>* columns) {
    if (shared().dataSave) ::storeLayout(*shared().dataSave, *this, keys_, columns);
}

void TShellForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    if (procForm_) procForm_->setMainWindow(this);
    formShow();
}

void TShellForm::closeEvent(QCloseEvent* event) {
    formClose();
    event->accept();
    emit closed();
}
