/*
 * Shows progress text in a frameless, always-on-top window centred on the screen. Each owner's
 * messages are kept in ProgressMessages; the window shows their caption, and it disables the main
 * window while any message remains.
 */
#include "ui/progress_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/qt_text.h"

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("ProcForm");
    // Closing this window never counts toward ending the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(formFont(16));
    setFixedSize(414, 84);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    panelMessage_ = new QLabel(this);
    panelMessage_->setObjectName("PanelMessage");
    panelMessage_->setAlignment(Qt::AlignCenter);
    panelMessage_->setFrameShape(QFrame::Panel);
    panelMessage_->setFrameShadow(QFrame::Raised);
    panelMessage_->setWordWrap(true);
    layout->addWidget(panelMessage_);
}

void ProgressWindow::showFor(int owner, const SjisString& text) {
    messages_.showFor(owner, text);
    setText(messages_.caption());
    showCentred();
    if (mainWindow_) mainWindow_->setEnabled(false);
}

void ProgressWindow::hideFor(int owner) {
    // The caption is refreshed before the emptiness check, so a remaining owner's message replaces
    // the one just removed.
    bool empty = messages_.hideFor(owner);
    setText(messages_.caption());
    if (!empty) return;
    close();
    if (mainWindow_) mainWindow_->setEnabled(true);
}

void ProgressWindow::setText(const SjisString& text) { panelMessage_->setText(fromSjis(text)); }

QString ProgressWindow::text() const { return panelMessage_->text(); }

void ProgressWindow::showCentred() {
    if (!isVisible()) {
        // The window is placed only when hidden, so repeated calls never move a window already in
        // view.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
    raise();
}

void showProgress(ProgressWindow& form, const SjisString& text) {
    // This bypasses the per-owner messages and leaves the main window's enabled state to the
    // caller.
    form.setText(text);
    form.showCentred();
}

void hideProgress(ProgressWindow& form) { form.hide(); }
