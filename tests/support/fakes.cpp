/*
 * Implements the manual timers and the temporary folder of the fakes. Each Timer adds itself to
 * its factory's list when created and removes itself when destroyed, so the list holds only live
 * timers; tick fires from a copy of that list and checks each timer is still listed before firing
 * it. TempDir makes a randomly named folder under the system temp directory and removes it with
 * its contents at destruction.
 */
#include "fakes.h"

#include <algorithm>
#include <random>

#include "base/files.h"

class ManualTimers::Timer final : public ITimer {
public:
    explicit Timer(ManualTimers& owner) : owner_(owner) {}
    // Uses owner_ to unregister, so the ManualTimers must outlive every timer it created.
    ~Timer() override { std::erase(owner_.timers_, this); }
    void setInterval(int ms) override { interval_ = ms; }
    int interval() const override { return interval_; }
    void setEnabled(bool e) override { enabled_ = e; }
    bool enabled() const override { return enabled_; }

private:
    friend class ManualTimers;
    ManualTimers& owner_;
    int interval_ = 1000;
    bool enabled_ = false;
};

std::unique_ptr<ITimer> ManualTimers::createTimer() {
    auto t = std::make_unique<Timer>(*this);
    timers_.push_back(t.get());
    return t;
}

ManualTimers::~ManualTimers() = default;

int ManualTimers::tickAll() { return tick(-1); }

int ManualTimers::tick(int intervalMs) {
    // Copy: a handler may create or destroy timers.
    std::vector<Timer*> snapshot = timers_;
    int fired = 0;
    for (Timer* t : snapshot) {
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        // A negative interval, as tickAll passes, matches every enabled timer; tick(1000) fires
        // only the timers whose interval is 1000 ms, the default when setInterval was never
        // called.
        if (!t->enabled_ || (intervalMs >= 0 && t->interval_ != intervalMs)) continue;
        // A timer counts as fired even when no onTimer handler is set.
        ++fired;
        if (t->onTimer) t->onTimer();
    }
    return fired;
}

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("tavimora-test-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when the folder cannot be
    // removed.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::writeSjis(const std::string& name, const std::vector<std::string>& utf8Lines) const {
    std::vector<SjisString> lines;
    for (const auto& l : utf8Lines) lines.push_back(utf8ToSjisStrict(l));
    writeFileLines(path_ / name, lines);
}

std::filesystem::path shippedDataDir() { return TAVIMORA_SHIPPED_DATA; }
