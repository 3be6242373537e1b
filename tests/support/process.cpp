#include "process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "base/files.h"

extern char** environ;

namespace {

// Spawns `program` with `args` under `actions`; the process id, 0 when it could not start.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const posix_spawn_file_actions_t& actions) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

}  // namespace

std::string BuiltProgram(const std::string& name) {
    return (std::filesystem::path(TAVIMORA_BIN_DIR) / name).string();
}

ProcessOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& dir) {
    ProcessOutcome outcome;
    ChildProcess child;
    const bool started = child.Start(program, args, dir);
    EXPECT_TRUE(started) << program;
    if (!started) return outcome;
    const int wstatus = child.Wait();
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    outcome.out = ReadFileBytes(dir / "stdout");
    outcome.err = ReadFileBytes(dir / "stderr");
    return outcome;
}

ProcessOutcome RunCli(const TempDir& dir, const std::vector<std::string>& args) {
    return RunProgram(BuiltProgram("tavimora-cli"), args, dir.path());
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& dir) {
    Terminate();
    const std::string outPath = (dir / "stdout").string();
    const std::string errPath = (dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_ = Spawn(program, args, actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid_ > 0;
}

std::string ChildProcess::StartAndReadLine(const std::string& program,
                                           const std::vector<std::string>& args) {
    Terminate();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);  // the copy stays open across exec
    pid_ = Spawn(program, args, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    if (pid_ <= 0) return {};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string line;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd ready{out_, POLLIN, 0};
        char c = 0;
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0 || read(out_, &c, 1) != 1)
            return {};  // silent, or ended without a whole line
        if (c == '\n') return line;
        line += c;
    }
}

int ChildProcess::Wait() {
    int wstatus = -1;
    if (pid_ > 0) {
        waitpid(pid_, &wstatus, 0);
        pid_ = 0;
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
    return wstatus;
}

int ChildProcess::Terminate(int signal) {
    if (pid_ > 0) kill(pid_, signal);
    return Wait();
}
