#pragma once
// A small event loop for running the core without a GUI: real-time timers and a
// thread-safe queue of work posted to the loop's thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "base/platform.h"

class HeadlessLoop final : public ITimerFactory, public IDispatcher {
public:
    HeadlessLoop() = default;
    ~HeadlessLoop() override;
    HeadlessLoop(const HeadlessLoop&) = delete;
    HeadlessLoop& operator=(const HeadlessLoop&) = delete;

    std::unique_ptr<ITimer> createTimer() override;
    void post(std::function<void()> work) override;

    // Runs posted work and due timers until `done` returns true or `timeout` passes.
    // Returns whether `done` became true.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Runs whatever is posted now, without waiting and without timers.
    void pump();

private:
    class Timer;
    friend class Timer;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<Timer*> timers_;  // live timers, owned by their creators
};

// Message boxes on the command line: written to standard error, answered Ok / Yes.
class StderrMessageBox final : public IMessageBox {
public:
    MsgResult show(MsgKind kind, const SjisString& text, const SjisString& caption) override;
};
