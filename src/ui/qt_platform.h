#pragma once
// The platform seams of the core, served by Qt: timers on the event loop, message
// boxes, hand-over of work to the UI thread, and the local clock.

#include <QObject>
#include <QTimer>
#include <memory>

#include "base/platform.h"

class QMessageBox;

class QtTimer final : public ITimer {
public:
    QtTimer();
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void setInterval(int ms) override;
    int interval() const override;
    void setEnabled(bool enabled) override;
    bool enabled() const override;

private:
    QTimer timer_;
};

class QtTimerFactory final : public ITimerFactory {
public:
    std::unique_ptr<ITimer> createTimer() override;
};

// Shows the core's CP932 messages in QMessageBox. Headless (the offscreen platform,
// where nobody could answer a modal box) the message goes to standard error instead
// and the box answers Ok, or No to a confirmation: without a person nothing is agreed to.
class QtMessageBox final : public IMessageBox {
public:
    explicit QtMessageBox(bool headless);
    MsgResult show(MsgKind kind, const SjisString& text, const SjisString& caption) override;

    // The box Show would run, for inspection.
    static std::unique_ptr<QMessageBox> build(MsgKind kind, const SjisString& text,
                                              const SjisString& caption);
    bool headless() const { return headless_; }

private:
    bool headless_;
};

// Queues work on the thread that created the dispatcher (the UI thread). Safe to call
// from any thread; work posted after the dispatcher is gone is dropped.
class QtDispatcher final : public IDispatcher {
public:
    QtDispatcher();
    QtDispatcher(const QtDispatcher&) = delete;
    QtDispatcher& operator=(const QtDispatcher&) = delete;
    void post(std::function<void()> work) override;

private:
    QObject context_;
};

// Owns one of each seam and bundles them for the shared objects.
class QtPlatform final {
public:
    explicit QtPlatform(bool headlessMessages);
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    Platform make(const std::filesystem::path& folder);
    QtMessageBox& messages() { return messages_; }

private:
    SystemClock clock_;
    QtTimerFactory timers_;
    QtMessageBox messages_;
    QtDispatcher dispatcher_;
};

// True on the offscreen platform, where message boxes must not wait for a person.
bool isHeadlessPlatform();
