/*
 * Runs the build's programs as child processes through posix_spawn and reports how they end.
 * runProgram starts a ChildProcess with stdout and stderr sent to the files "stdout" and "stderr"
 * of a folder, waits for it, then reads both files back. startAndReadLine instead pipes the
 * child's stdout to the test and reads it one byte at a time up to the first newline, within 30
 * seconds. Both start paths first terminate whatever the object still runs, and wait reaps the
 * child and closes the pipe, so one ChildProcess can be started again.
 */
#include "process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "base/files.h"

// The children get the test process's own environment, passed to posix_spawn below.
extern char** environ;

namespace {

// Spawns `program` with `args` under `actions`; the process id, 0 when it could not start.
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const posix_spawn_file_actions_t& actions) {
    // argv[0] is the program path itself, followed by the caller's arguments.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into `all`, which lives until posix_spawn has returned, and the null
    // entry ends the list.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The error code is dropped; 0 stands for "not started", as no spawned child has process id 0.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

}  // namespace

std::string builtProgram(const std::string& name) {
    return (std::filesystem::path(TAVIMORA_BIN_DIR) / name).string();
}

ProcessOutcome runProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& dir) {
    ProcessOutcome outcome;
    ChildProcess child;
    const bool started = child.start(program, args, dir);
    // A failed start is reported to the test and still returns an outcome with status -1 and empty
    // output.
    EXPECT_TRUE(started) << program;
    if (!started) return outcome;
    const int wstatus = child.wait();
    // A child ended by a signal gives -1, the same status as one that never started.
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    // The files are read only after the child has been reaped, so all its output is in them.
    outcome.out = readFileBytes(dir / "stdout");
    outcome.err = readFileBytes(dir / "stderr");
    return outcome;
}

ProcessOutcome runCli(const TempDir& dir, const std::vector<std::string>& args) {
    return runProgram(builtProgram("tavimora-cli"), args, dir.path());
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& dir) {
    // Ends and reaps an earlier child first, so pid_ never refers to two processes.
    terminate();
    const std::string outPath = (dir / "stdout").string();
    const std::string errPath = (dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The files are opened in the child before exec; O_TRUNC drops the output of an earlier run in
    // the same folder.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_ = spawn(program, args, actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid_ > 0;
}

std::string ChildProcess::startAndReadLine(const std::string& program,
                                           const std::vector<std::string>& args) {
    terminate();
    int fds[2];
    // Close-on-exec on both ends: in the child only the duplicate on descriptor 1 survives exec,
    // so it holds no stray copy of either end.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);  // the copy stays open across exec
    pid_ = spawn(program, args, actions);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read reports end of file once the child closes its
    // stdout instead of waiting forever.
    close(fds[1]);
    // Kept even when the spawn failed, so that wait closes it.
    out_ = fds[0];
    if (pid_ <= 0) return {};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string line;
    for (;;) {
        // The time left is recomputed before each byte, so the 30 seconds bound the whole line:
        // after 29.5 s only 500 ms remain for the next poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd ready{out_, POLLIN, 0};
        char c = 0;
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0 || read(out_, &c, 1) != 1)
            return {};  // silent, or ended without a whole line
        // The newline ends the line and is not part of the result.
        if (c == '\n') return line;
        line += c;
    }
}

int ChildProcess::wait() {
    int wstatus = -1;
    if (pid_ > 0) {
        // Blocks until the child ends; clearing pid_ makes a later wait, terminate or the
        // destructor skip it.
        waitpid(pid_, &wstatus, 0);
        pid_ = 0;
    }
    // The pipe is closed only here, after the child has ended.
    if (out_ >= 0) close(out_);
    out_ = -1;
    return wstatus;
}

int ChildProcess::terminate(int signal) {
    // With nothing running no signal is sent, and wait returns -1.
    if (pid_ > 0) kill(pid_, signal);
    return wait();
}
