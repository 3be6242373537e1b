#include "ui/progress_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/qt_text.h"

TProcForm::TProcForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("ProcForm");
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(FormFont(16));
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

void TProcForm::ShowFor(int owner, const SjisString& text) {
    messages_.ShowFor(owner, text);
    SetText(messages_.Caption());
    ShowCentred();
    if (mainWindow_) mainWindow_->setEnabled(false);
}

void TProcForm::HideFor(int owner) {
    bool empty = messages_.HideFor(owner);
    SetText(messages_.Caption());
    if (!empty) return;
    close();
    if (mainWindow_) mainWindow_->setEnabled(true);
}

void TProcForm::SetText(const SjisString& text) { panelMessage_->setText(FromSjis(text)); }

QString TProcForm::Text() const { return panelMessage_->text(); }

void TProcForm::ShowCentred() {
    if (!isVisible()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
    raise();
}

void ShowProgress(TProcForm& form, const SjisString& text) {
    form.SetText(text);
    form.ShowCentred();
}

void HideProgress(TProcForm& form) { form.hide(); }
