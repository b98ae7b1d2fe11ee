// Signal handling.
#include "platform/signals.h"

#include <csignal>

namespace {
// The flag is volatile sig_atomic_t, so the handler's write is seen by the polling main loop.
volatile std::sig_atomic_t shutdown_requested = 0;
void (*volatile shutdown_wake)() = nullptr;

extern "C" void on_shutdown_signal(int) {
    shutdown_requested = 1;
    // The hook is read once into a local, so a change between the test and the call cannot call
    // null.
    void (*wake)() = shutdown_wake;
    if (wake)
        wake();
}
} // namespace

// A write to a closed pipe or socket then fails with EPIPE instead of ending the process.
void platform_ignore_sigpipe() { std::signal(SIGPIPE, SIG_IGN); }

void platform_ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

void platform_install_shutdown_signals() {
    struct sigaction action = {};
    action.sa_handler = on_shutdown_signal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, slow system calls interrupted by these signals restart instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void platform_set_shutdown_wake(void (*wake)()) { shutdown_wake = wake; }

int platform_take_shutdown_request() {
    if (!shutdown_requested)
        return 0;
    shutdown_requested = 0;
    return 1;
}
