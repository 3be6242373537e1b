#pragma once
// Deterministic stand-ins for the platform seams, and small test helpers.

#include <filesystem>
#include <string>
#include <vector>

#include "base/platform.h"
#include "runtime/headless_loop.h"

// A clock that says what the test sets.
class FakeClock final : public IClock {
public:
    DateTime now() const override { return current; }
    DateTime current{2026, 12, 12, 10, 0, 0};
};

// Timers that fire only when the test ticks them.
class ManualTimers final : public ITimerFactory {
public:
    std::unique_ptr<ITimer> createTimer() override;
    // Fires every enabled timer once (in creation order); returns how many fired.
    int tickAll();
    // Fires enabled timers with the given interval.
    int tick(int intervalMs);
    ~ManualTimers() override;

private:
    class Timer;
    std::vector<Timer*> timers_;
};

// Records every message box and answers with `answer`.
class RecordingMessageBox final : public IMessageBox {
public:
    MsgResult show(MsgKind kind, const SjisString& text, const SjisString& caption) override {
        shown.push_back({kind, text, caption});
        return answer;
    }
    struct Shown {
        MsgKind kind;
        SjisString text, caption;
    };
    std::vector<Shown> shown;
    MsgResult answer = MsgResult::Ok;
};

// A fresh temporary folder, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes UTF-8 `lines` as a CP932 CR LF file.
    void writeSjis(const std::string& name, const std::vector<std::string>& utf8Lines) const;

private:
    std::filesystem::path path_;
};

// The folder of the data files shipped with the program (define.ini, default.htm).
std::filesystem::path shippedDataDir();

// Everything a test needs to hand the core a Platform.
struct TestPlatform {
    FakeClock clock;
    ManualTimers timers;
    RecordingMessageBox messages;
    HeadlessLoop loop;  // dispatcher: pump it to deliver worker results
    Platform make(const std::filesystem::path& folder) {
        return Platform{clock, timers, messages, loop, folder};
    }
};
