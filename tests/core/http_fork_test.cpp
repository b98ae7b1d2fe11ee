#include "core/http_fork.h"
#include "log_capture.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Puts a stub xdg-open first on PATH that writes its argument count and each
// argument on its own line, so a test sees exactly what the opener received.
class HttpForkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/palvent_fork_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        record = dir + "/args";
        std::ofstream stub(dir + "/xdg-open");
        // The stub writes to a .tmp file and then renames it, so wait_for_record never reads a
        // half-written record, because a rename within one directory is atomic.
        stub << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" << record
             << ".tmp\"\nmv \"" << record << ".tmp\" \"" << record << "\"\n";
        stub.close();
        chmod((dir + "/xdg-open").c_str(), 0755);
        const char *path = getenv("PATH");
        saved_path = path ? path : "";
        // Prepending the directory makes this stub the first xdg-open found on PATH.
        setenv("PATH", (dir + ":" + saved_path).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    }
    std::string wait_for_record() {
        // Polls up to 1000 times at 5 ms, about five seconds, for the record. On timeout the read
        // below yields an empty string, which fails the comparison. The unlink lets a second call
        // in the same test wait for a fresh record.
        for (int i = 0; i < 1000 && access(record.c_str(), F_OK) != 0; i++)
            usleep(5000);
        std::ifstream in(record);
        std::stringstream all;
        all << in.rdbuf();
        unlink(record.c_str());
        return all.str();
    }
    std::string dir, record, saved_path;
};

TEST_F(HttpForkTest, UrlArrivesAsOneUninterpretedArgument) {
    // Spaces, semicolons, $(...), backticks, quotes, a pipe and a glob must all reach the stub as
    // one literal argument, which the expected count of 1 and the unchanged URL confirm.
    const char *url = "https://example.org/a b;touch x$(id)`id`&c='q'|*";
    ASSERT_EQ(vesk_http_fork(url), 1);
    EXPECT_EQ(wait_for_record(), std::string("1\n") + url + "\n");
    EXPECT_NE(access((dir + "/x").c_str(), F_OK), 0);
}

// The opener's process is reaped: no zombie child is left behind.
TEST_F(HttpForkTest, TheOpenerIsReaped) {
    ASSERT_EQ(vesk_http_fork("http://example.org/"), 1);
    wait_for_record();
    bool children_left = true;
    // Retries for up to 500 × 10 ms while waitid still sees an exited child. ECHILD after the loop
    // shows that waitid failed because no child was left, not for another reason.
    for (int i = 0; i < 500 && children_left; i++) {
        siginfo_t info = {};
        // WNOWAIT only looks, so the reaper thread still gets its child.
        children_left = waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
        if (children_left)
            usleep(10000);
    }
    EXPECT_FALSE(children_left);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(HttpForkTest, HttpIsAddedOnlyWithoutAScheme) {
    ASSERT_EQ(vesk_http_fork("www.example.org/help"), 1);
    EXPECT_EQ(wait_for_record(), "1\nhttp://www.example.org/help\n");
    ASSERT_EQ(vesk_http_fork("FTP://files.example.org/x"), 1);
    EXPECT_EQ(wait_for_record(), "1\nFTP://files.example.org/x\n");
}

TEST_F(HttpForkTest, OtherSchemesAndControlCharactersAreRefused) {
    log_capture log(1);
    EXPECT_EQ(vesk_http_fork("file:///etc/passwd"), 0);
    EXPECT_EQ(vesk_http_fork("javascript://alert(1)"), 0);
    EXPECT_EQ(vesk_http_fork("http://a\nb"), 0);
    EXPECT_EQ(vesk_http_fork(nullptr), 0);
    usleep(100000);
    // The 100 ms pause gives any opener that was wrongly started time to write its record before
    // the test checks that no record exists.
    EXPECT_NE(access(record.c_str(), F_OK), 0);
    EXPECT_TRUE(log.contains("refusing URL"));
}

TEST_F(HttpForkTest, ReturnsZeroWhenNoOpenerCanStart) {
    // With PATH set to a nonexistent directory no xdg-open can be found, and the call must return
    // 0.
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(vesk_http_fork("http://example.org/"), 0);
}

} // namespace
