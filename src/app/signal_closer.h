#pragma once
// SIGTERM and SIGINT close the main window the way a user would, so everything
// written at a normal close (layout, "config.ini", the guide cache) is written.

#include <QObject>
#include <functional>

class QSocketNotifier;

class SignalCloser final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; call first thing in main, so a signal arriving during
    // start-up waits for the event loop instead of killing the process. A second
    // signal while the first is still being handled ends the process at once.
    static void install();

    // Calls `onSignal` on the UI thread for the first signal received (since Install).
    explicit SignalCloser(std::function<void()> onSignal, QObject* parent = nullptr);
    ~SignalCloser() override;
    SignalCloser(const SignalCloser&) = delete;
    SignalCloser& operator=(const SignalCloser&) = delete;

private:
    void drain();
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
    bool fired_ = false;
};
