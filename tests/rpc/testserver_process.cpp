// Test game server child process.
#include "testserver_process.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/vesk_time.h"
#include "net/vesk_server_socket.h"

extern char **environ;

// Any running child is stopped first, so start can be called again on the same object. dup2 clears
// close-on-exec on the child's new stdout, so only that copy of the pipe survives the exec. stderr
// is not redirected.
bool testserver_process::start(const std::vector<std::string> &args) {
    stop();
    text.clear();
    port = 0;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::string exe = std::string(PALVENT_BINARY_DIR) + "/palvent-testserver";
    // Port 0 lets the system pick a free port; the real port is read from the LISTENING line.
    std::vector<std::string> all = {exe, "--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : all)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent closes its write end so reads can see EOF once the child exits. The read end is
    // made non-blocking so that output() can drain it without stalling.
    close(fds[1]);
    out_fd = fds[0];
    fcntl(out_fd, F_SETFL, O_NONBLOCK);
    if (rc != 0) {
        pid = -1;
        return false;
    }
    if (!wait_for("LISTENING 127.0.0.1 ", 10000))
        return false;
    size_t at = text.find("LISTENING 127.0.0.1 ");
    port = std::atoi(text.c_str() + at + 20);
    return port > 0;
}

const std::string &testserver_process::output() {
    char buf[4096];
    ssize_t n;
    // The loop stops when read returns 0 at EOF, or fails with nothing waiting on the non-blocking
    // pipe; each pass appends to text, which keeps everything printed so far.
    while (out_fd >= 0 && (n = read(out_fd, buf, sizeof buf)) > 0)
        text.append(buf, (size_t)n);
    return text;
}

bool testserver_process::wait_for(const std::string &what, int timeout_ms) {
    int64_t end = vesk_time_ms() + timeout_ms;
    while (output().find(what) == std::string::npos) {
        if (vesk_time_ms() >= end)
            return false;
        // poll sleeps up to 20 ms or until data arrives, so the loop does not spin while waiting.
        pollfd p{out_fd, POLLIN, 0};
        poll(&p, 1, 20);
    }
    return true;
}

void testserver_process::stop() {
    // SIGTERM is followed by a blocking waitpid, which reaps the child. The pipe is drained once
    // more before it is closed, so the last lines printed still reach text.
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status;
        waitpid(pid, &status, 0);
        pid = -1;
    }
    if (out_fd >= 0) {
        output();
        close(out_fd);
        out_fd = -1;
    }
}

testserver_process::~testserver_process() { stop(); }

// Each pass reads, processes and writes all sockets, then sleeps 2 ms. done() is checked again
// after the loop, so a result reached on the final pass still counts.
bool run_socket_world_until(const std::function<bool()> &done, int timeout_ms) {
    const int64_t end = vesk_time_ms() + timeout_ms;
    while (!done() && vesk_time_ms() < end) {
        read_sockets();
        process_sockets();
        write_sockets();
        sleep_ms(2);
    }
    return done();
}
