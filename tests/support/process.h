#pragma once
// Our programs run as child processes: one run to its end with its output captured, or an
// emulator kept running for the length of a test.

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fakes.h"

// How a program ended and what it printed.
struct ProcessOutcome {
    int status = -1;  // the exit code; -1 when it did not start or was ended by a signal
    std::string out;
    std::string err;
};

// The build's executable `name` ("tavimora-cli", "tavimora-sim").
std::string builtProgram(const std::string& name);

// Runs `program` with `args` to its end, its stdout and stderr in the files "stdout" and
// "stderr" of `dir`.
ProcessOutcome runProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& dir);

// Runs the build's tavimora-cli with `args`, its output captured in `dir`.
ProcessOutcome runCli(const TempDir& dir, const std::vector<std::string>& args);

// A program running beside the test, ended with SIGTERM (and waited for) at destruction.
class ChildProcess final {
public:
    ChildProcess() = default;
    ~ChildProcess() { terminate(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `args`, its stdout and stderr in the files "stdout" and "stderr"
    // of `dir`; false when it could not be started.
    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& dir);
    // Starts `program` with `args` and returns the first line it prints (without the line
    // end), the way the emulators say where they listen; empty when it could not be started
    // or printed no whole line within 30 seconds.
    std::string startAndReadLine(const std::string& program, const std::vector<std::string>& args);

    // 0 when nothing runs.
    pid_t pid() const { return pid_; }
    // Waits for the end; the wait status, -1 when nothing runs.
    int wait();
    // Sends `signal` and waits for the end; the wait status, -1 when nothing runs.
    int terminate(int signal = SIGTERM);

private:
    pid_t pid_ = 0;
    // The read end of the emulator's stdout, held until the end: a later line must not
    // meet a closed pipe.
    int out_ = -1;
};
