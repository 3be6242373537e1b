/*
 * Holds what a main window of this kind shares: the shared objects for its whole life, the
 * start-page strip, the saved layout and the link to the progress form. StartShared builds the
 * shared objects, which the start page, the layout calls and the first-run check all reach through
 * Shared(). The destructor drops them through FreeShared. The first non-spontaneous show hands the
 * window to the progress form and then runs FormShow. Every close runs FormClose, accepts the
 * event and emits Closed.
 */
#include "app/shell_form.h"

#include <QCloseEvent>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <iostream>

#include "app/frame_web.h"
#include "app/proc_form.h"
#include "app/start_page.h"
#include "store/config.h"
#include "store/files.h"
#include "store/shared_objects.h"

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

TShellForm::~TShellForm() { FreeShared(); }

void TShellForm::SetProgressForm(TProcForm* form) { procForm_ = form; }

TProcForm* TShellForm::ProgressForm() const { return procForm_; }

void TShellForm::StartShared() {
    shared_ = std::make_unique<TSharedObjectsScope>(platform_, fallbackFolder_);
    // This is taken once, here, so later saves of the configuration do not change what FirstRun
    // reports.
    firstRun_ = !ConfigFileExists(Folder());
}

void TShellForm::FreeShared() { shared_.reset(); }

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
        // A start page that cannot be read leaves the strip blank instead of stopping the program.
        webBrowser1_->clear();
    }
    // The strip is visible only when configuration data exist and VisibleCM is nonzero; otherwise
    // it is hidden, even after a successful load.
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
    // Spontaneous shows, such as a restore from minimized, and every show after the first are
    // ignored, so FormShow runs exactly once.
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
