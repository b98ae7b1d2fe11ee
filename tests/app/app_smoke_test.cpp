/*
 * Launches the client binary in a temporary home folder on an X display, then checks through
 * xwininfo's window tree that a window titled "Sable Rune" appears at 984x728 and that SIGTERM
 * ends the process with exit code zero. SetUp makes the folder and forks an xprop watcher.
 * start_client forks the client. TearDown kills whatever still runs, reaps it and deletes the
 * folder. Every test skips when DISPLAY is unset.
 */
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the command's whole standard output in 4096-byte chunks; if popen fails the result is
// empty, so callers searching it simply find nothing.
std::string run(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// xwininfo prints window names in double quotes, so matching the quoted title keeps a longer title
// that merely contains it from counting.
bool window_listed(const std::string &title) {
    return run("xwininfo -root -tree 2>/dev/null").find("\"" + title + "\"") != std::string::npos;
}

// Waits up to timeout_ms for the child; returns its wait status or -1.
int wait_for(pid_t pid, int timeout_ms) {
    // Polls every 20 ms, so the 10000 ms used below allows 500 checks.
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        usleep(20000);
    }
    return -1;
}

class ClientSmoke : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        // mkdtemp rewrites the XXXXXX in place, which is why the template is a writable array
        // rather than a literal.
        char name[] = "/tmp/palvent_home_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        home = name;
        // An X server started without -noreset resets, refusing connections
        // for a moment, whenever its last client leaves; a watcher holding
        // its connection open keeps the short xwininfo probes from causing that.
        keeper = fork();
        ASSERT_GE(keeper, 0);
        if (keeper == 0) {
            // The spy's event output goes to /dev/null so it does not flood the test log.
            int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, 1);
            execlp("xprop", "xprop", "-root", "-spy", static_cast<char *>(nullptr));
            _exit(127);
        }
        // Gives the watcher 300 ms to connect before the first probe runs.
        usleep(300000);
    }
    void TearDown() override {
        // WNOHANG returns 0 only while the child still runs; the blocking waitpid after the kill
        // reaps it so no zombie is left.
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (keeper > 0) {
            kill(keeper, SIGTERM);
            waitpid(keeper, nullptr, 0);
        }
        if (!home.empty()) {
            ASSERT_EQ(system(("rm -rf " + home).c_str()), 0);
        }
    }
    void start_client() {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Both variables point into the temporary folder, so the client reads and writes its
            // settings only there.
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            // 126 for a failed chdir keeps it apart from 127, a failed exec.
            if (chdir(home.c_str()) != 0)
                _exit(126);
            execl(PALVENT_BINARY_DIR "/palvent", "palvent", "-l", "2.5", static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    std::string home;
    pid_t pid = -1;
    pid_t keeper = -1;
};

TEST_F(ClientSmoke, WindowAppearsAndShutdownEndsWithCodeZero) {
    // Fails early with a clear message if xwininfo cannot reach the display at all.
    ASSERT_NE(run("xwininfo -root 2>/dev/null").find("Width:"), std::string::npos) << "display not usable";
    // No such window may exist beforehand, or a leftover one would pass the check below.
    ASSERT_FALSE(window_listed("Sable Rune"));
    start_client();
    bool shown = false;
    // Up to 150 polls of 100 ms, about 15 seconds, for the window to show.
    for (int i = 0; i < 150 && !shown; i++) {
        usleep(100000);
        int status;
        // waitpid returning anything but 0 means the client exited before its window appeared.
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "client ended early, status " << status;
        shown = window_listed("Sable Rune");
    }
    ASSERT_TRUE(shown) << "no window titled Sable Rune";
    EXPECT_NE(run("xwininfo -root -tree").find("984x728"), std::string::npos);
    // SIGTERM starts the same 20-tick countdown as the quit commands.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // The client has 10 seconds to finish its shutdown.
    int status = wait_for(pid, 10000);
    ASSERT_NE(status, -1) << "client did not exit";
    // Already reaped, so TearDown must not kill or wait for it again.
    pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(window_listed("Sable Rune"));
}

} // namespace
