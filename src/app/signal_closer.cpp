#include "app/signal_closer.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

// A handler may only write to a descriptor, so it has to know one: the write end of
// the self-pipe, set once by Install.
int pipeFds[2] = {-1, -1};
std::atomic<int> received{0};

extern "C" void onCloseSignal(int sig) {
    int saved = errno;
    if (received.fetch_add(1) > 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(pipeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

void SignalCloser::install() {
    if (pipeFds[0] >= 0) return;
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // signals keep their default
    struct sigaction action {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

SignalCloser::SignalCloser(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (pipeFds[0] < 0) return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalCloser::drain);
}

SignalCloser::~SignalCloser() = default;

void SignalCloser::drain() {
    char buffer[16];
    while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    if (fired_) return;
    fired_ = true;
    if (onSignal_) onSignal_();
}
