/*
 * Runs timers and posted work on the thread that calls runUntil or pump. post queues work under
 * the mutex and wakes a waiting loop; each Timer enters itself into timers_ when created and
 * removes itself under the same lock when destroyed. runUntil repeats four steps: it drains the
 * queue, checks done, fires at most one due timer, and otherwise sleeps until the earliest due
 * time, the deadline or new work.
 */
#include "runtime/headless_loop.h"

#include <algorithm>
#include <ctime>
#include <iostream>

DateTime SystemClock::now() const {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar values.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

class HeadlessLoop::Timer final : public ITimer {
public:
    explicit Timer(HeadlessLoop& loop) : loop_(loop) {}
    ~Timer() override {
        std::lock_guard lock(loop_.mutex_);
        std::erase(loop_.timers_, this);
    }
    void setInterval(int ms) override {
        interval_ = ms;
        // Setting the interval restarts the count from now: a timer set to 500 ms fires 500 ms
        // after this call, whatever its old due time.
        due_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval_);
    }
    int interval() const override { return interval_; }
    void setEnabled(bool enabled) override {
        // Only a switch from off to on restarts the count; enabling a timer that is already on
        // keeps its due time.
        if (enabled && !enabled_)
            due_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval_);
        enabled_ = enabled;
    }
    bool enabled() const override { return enabled_; }

private:
    friend class HeadlessLoop;
    HeadlessLoop& loop_;
    int interval_ = 1000;
    bool enabled_ = false;
    std::chrono::steady_clock::time_point due_{};
};

HeadlessLoop::~HeadlessLoop() = default;

std::unique_ptr<ITimer> HeadlessLoop::createTimer() {
    auto t = std::make_unique<Timer>(*this);
    std::lock_guard lock(mutex_);
    timers_.push_back(t.get());
    return t;
}

void HeadlessLoop::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void HeadlessLoop::pump() {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            // Work posted by a running item is taken in this same call, so pump returns only once
            // the queue is empty.
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs outside the lock, so the work may post more or create timers without deadlocking.
        work();
    }
}

bool HeadlessLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump();
        if (done()) return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // Fire one due timer at a time: a handler may create or destroy timers.
        Timer* due = nullptr;
        // Starting from the deadline keeps the wait from ever passing it.
        auto next = deadline;
        {
            std::lock_guard lock(mutex_);
            for (Timer* t : timers_) {
                if (!t->enabled_) continue;
                if (t->due_ <= now) {
                    due = t;
                    break;
                }
                next = std::min(next, t->due_);
            }
        }
        if (due) {
            // The next due time is set before the handler runs, so a handler that calls
            // setInterval overrides it; max(1, …) turns an interval of 0 into now + 1 ms, so such
            // a timer cannot fire again on the same pass.
            due->due_ = now + std::chrono::milliseconds(std::max(1, due->interval_));
            if (due->onTimer) due->onTimer();
            // Going back to the top lets work posted by the handler, and the done check, come
            // before the next timer.
            continue;
        }
        std::unique_lock lock(mutex_);
        // The predicate is checked under the lock, so a post made before the wait is not missed,
        // and spurious wake-ups go back to sleep.
        wake_.wait_until(lock, next, [&] { return !queue_.empty(); });
    }
}

MsgResult StderrMessageBox::show(MsgKind kind, const SjisString& text, const SjisString& caption) {
    const char* tag = kind == MsgKind::Error     ? "error"
                      : kind == MsgKind::Warning ? "warning"
                                                 : "info";
    std::cerr << tag << ": ";
    if (!caption.empty()) std::cerr << sjisToUtf8(caption) << ": ";
    std::cerr << sjisToUtf8(text) << std::endl;
    // Only a confirmation is answered Yes; every other kind gets Ok.
    return kind == MsgKind::Confirmation ? MsgResult::Yes : MsgResult::Ok;
}
