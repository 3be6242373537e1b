#pragma once
// What the verbs that run the core share: where the program lies and a headless platform.

#include <filesystem>

#include "base/platform.h"
#include "runtime/headless_loop.h"

// The folder of tavimora-cli (the current folder when it cannot be told).
std::filesystem::path executableFolder();

// The platform of a headless run: the system clock, a loop for timers and progress, and
// messages on stderr.
struct HeadlessPlatform {
    SystemClock clock;
    HeadlessLoop loop;
    StderrMessageBox messages;
    Platform make(const std::filesystem::path& folder) {
        return Platform{clock, loop, messages, loop, folder};
    }
};
