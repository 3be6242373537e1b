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
    webBrowser1_ = CreateWebBrowser(panelWeb_);
    webBrowser1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(webBrowser1_);
}

TShellForm::~TShellForm() {
    StopRunners();
    FreeShared();
}

void TShellForm::SetProgressForm(TProcForm* form) {
    procForm_ = form;
    if (!form) return;
    IProgressView* view = form;
    // Should the progress window go first after all, the runners must not keep it.
    connect(form, &QObject::destroyed, this, [view] {
        if (Shared().RdSchedules && Shared().RdSchedules->ProgressView() == view)
            Shared().RdSchedules->SetProgressView(nullptr);
    });
}

TProcForm* TShellForm::ProgressForm() const { return procForm_; }

void TShellForm::StartShared() {
    shared_ = std::make_unique<TSharedObjectsScope>(platform_, fallbackFolder_);
    firstRun_ = !ConfigFileExists(Folder());
}

void TShellForm::FreeShared() {
    programmeAdded_.SetSender(nullptr);
    programmesCleared_.SetSender(nullptr);
    shared_.reset();
}

void TShellForm::HookRunners() {
    TRdSchedules& runners = *Shared().RdSchedules;
    runners.OnListChanged = [this](TRdSchedules&, int rdIndex) { RdListChanged(rdIndex); };
    runners.OnDetailChanged = [this](TRdSchedules&, int rdIndex, int itemIndex) {
        ChangeReservation(rdIndex, itemIndex);
    };
}

void TShellForm::StartRunners() {
    TRdSchedules& runners = *Shared().RdSchedules;
    runners.SetProgressView(procForm_.data());
    runners.Rebuild();
    runners.RefreshAll();
}

void TShellForm::StopRunners() {
    if (!shared_) return;
    if (TTvSchedule* driver = Shared().TvSchedule.get()) driver->OnMessage = nullptr;
    TRdSchedules* runners = Shared().RdSchedules.get();
    if (!runners) return;
    // Stopping takes the runners' messages out of the progress window, which must still
    // be there; after that nothing of the runners reaches the window or its views.
    runners->StopAll();
    runners->SetProgressView(nullptr);
    runners->OnListChanged = nullptr;
    runners->OnDetailChanged = nullptr;
}

void TShellForm::ChangeReservation(int rdIndex, int itemIndex) {
    const TRdSchedules& runners = *Shared().RdSchedules;
    if (rdIndex < 0 || rdIndex >= runners.Count()) return;
    if (itemIndex < 0 || itemIndex >= runners.Items(rdIndex).Items.Count()) return;
    // The reservation dialog joins here: it edits a copy of that reservation (change
    // mode) and, on OK, the runner's StartChange takes the edited copy.
}

void TShellForm::SwitchGuideReadingOn() { Shared().TvSchedule->SetActive(true); }

void TShellForm::RestartGuideReading() {
    Shared().TvSchedule->Refresh();
    UpdateProgrammeCount();
}

void TShellForm::FollowProgrammeCount(QLabel& label) {
    programmeCount_ = &label;
    TDataTvItemsEx& cache = *Shared().DataTvItems;
    auto later = [this](TMultiEventReceive&, TDataTvItem*) {
        if (countPending_) return;
        countPending_ = true;
        QTimer::singleShot(250, this, [this] {
            countPending_ = false;
            UpdateProgrammeCount();
        });
    };
    programmeAdded_.OnReceive = later;
    programmeAdded_.SetSender(&cache.OnItemAdded);
    programmesCleared_.OnReceive = later;
    programmesCleared_.SetSender(&cache.OnItemDeleted);
    UpdateProgrammeCount();
}

void TShellForm::UpdateProgrammeCount() {
    if (!programmeCount_ || !Shared().DataTvItems) return;
    programmeCount_->setText(QJ("番組数: ") + QString::number(Shared().DataTvItems->Count()));
}

void TShellForm::RefreshStartPage(const std::optional<SjisString>& imageSource) {
    try {
        ::RefreshStartPage(Folder(), fallbackFolder_, imageSource);
    } catch (const FileError& e) {
        std::cerr << "Tavimora: start page: " << e.what() << std::endl;
    }
}

void TShellForm::ShowStartPage() {
    try {
        ::ShowStartPage(*webBrowser1_, Folder());
    } catch (const FileError&) {
        webBrowser1_->clear();
    }
    panelWeb_->setVisible(Shared().ConfigData && Shared().ConfigData->VisibleCM != 0);
}

bool TShellForm::RestoreLayout(std::vector<TColumnLayout>* columns) {
    return ::RestoreLayout(Folder(), *Shared().DataSave, *this, keys_, columns);
}

void TShellForm::StoreLayout(const std::vector<TColumnLayout>* columns) {
    if (Shared().DataSave) ::StoreLayout(*Shared().DataSave, *this, keys_, columns);
}

void TShellForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    if (procForm_) procForm_->SetMainWindow(this);
    FormShow();
}

void TShellForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    emit Closed();
}
