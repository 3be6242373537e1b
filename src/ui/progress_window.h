#pragma once
// The progress window: a small borderless window naming what the recorders are doing
// while the main window is disabled.

#include <QPointer>
#include <QWidget>

#include "recorder/progress_messages.h"

class QLabel;

class ProgressWindow final : public QWidget, public IProgressView {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // The window disabled while progress is shown (set by each main window when shown).
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    QWidget* mainWindow() const { return mainWindow_; }

    // Adds a message for `owner` (a recorder index) and shows the window.
    void showFor(int owner, const SjisString& text) override;
    // Removes the first message of `owner`; the last one removed closes the window.
    void hideFor(int owner) override;
    // Sets the text directly.
    void setText(const SjisString& text) override;
    QString text() const;
    // Shows the window centred on the screen (when hidden) and in front.
    void showCentred();

private:
    QLabel* panelMessage_;
    QPointer<QWidget> mainWindow_;
    ProgressMessages messages_;
};

// The shell's progress operations, also used by the backup tool.
void showProgress(ProgressWindow& form, const SjisString& text);
void hideProgress(ProgressWindow& form);
