/*
 * Tests the logging layer through log_capture, which sends the log to a temporary file. The cases
 * cover the signal-safe channel's recursion limit and its one-shot report of a failed write, and
 * switching and appending log files with the notices written to each. They also cover the prefix
 * library_code_notify builds from its flag bits and source code, filtered by the current log
 * level. The last case checks that bulk-allocator reports are delayed until the next event run.
 * The logger tests call close_logfile first so that no earlier file's redirect notice lands in the
 * output they compare.
 */
#include "core/library_code_notify.h"
#include "core/log.h"
#include "log_capture.h"

#include "core/event_queue.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// A channel whose every write nests one more write, as a failing report
// path would; it records the depths that reached the system write.
class nesting_logfile : public vesk_signal_safe_logfile {
  public:
    // Depth of each call that reached system_write, in order; the test expects the values 1 to 25.
    std::vector<int> reached;
    int level = 0;

  protected:
    // Each call raises level and writes again while level is below 40, so without a limit the
    // nesting would go 40 deep. The limiter in write cuts it off first. The full length is
    // returned, as if every byte was written.
    long system_write(const char *text, unsigned long length) override {
        reached.push_back(++level);
        if (level < 40)
            write("nested");
        return static_cast<long>(length) + 0 * (text != nullptr);
    }
};

// The outer write plus 24 nested ones reach system_write. The limiter then refuses the next one
// and logs a softfail line tagged with the sigsafe logfile source.
TEST(SignalSafeLogfile, NestingIsCutAfterTheTwentyFifthWrite) {
    log_capture log(1);
    nesting_logfile channel;
    ASSERT_EQ(channel.open("/dev/null"), 1);
    EXPECT_EQ(channel.write("outer"), 1);
    ASSERT_EQ(channel.reached.size(), 25u);
    EXPECT_EQ(channel.reached.back(), 25);
    EXPECT_TRUE(log.contains(
        "vesk_sigsafe_logfile.softfail Error in vesk_signal_safe_logfile::write(), recursion limiter triggered.\n"));
    // The counter unwound: a fresh write works again.
    channel.reached.clear();
    // Starting at 39 makes the next system_write reach level 40, which does not write again. A
    // single entry shows that the limiter is no longer tripped.
    channel.level = 39;
    EXPECT_EQ(channel.write("again"), 1);
    EXPECT_EQ(channel.reached.size(), 1u);
}

TEST(SignalSafeLogfile, WriteFailureIsReportedOnceUntilAWriteSucceeds) {
    log_capture log(1);
    vesk_signal_safe_logfile channel;
    // /dev/full fails every write, which gives a dependable write failure.
    ASSERT_EQ(channel.open("/dev/full"), 1);
    EXPECT_EQ(channel.write("a"), 0);
    EXPECT_EQ(channel.write("b"), 0);
    const std::string report = "Error in vesk_signal_safe_logfile::write(), write failed.";
    std::string text = log.text();
    // find equal to rfind means the report appears at most once despite two failed writes; the
    // next assert rules out zero times.
    EXPECT_EQ(text.find(report), text.rfind(report));
    ASSERT_NE(text.find(report), std::string::npos);
    log.clear();
    // A successful write to /dev/null rearms the report, so the next failure on /dev/full logs it
    // again.
    ASSERT_EQ(channel.open("/dev/null"), 1);
    EXPECT_EQ(channel.write("ok"), 1);
    ASSERT_EQ(channel.open("/dev/full"), 1);
    EXPECT_EQ(channel.write("c"), 0);
    EXPECT_TRUE(log.contains(report));
    // A null filename is refused with 0 and produces its own report.
    EXPECT_EQ(channel.open(nullptr), 0);
    EXPECT_TRUE(log.contains("Error in vesk_signal_safe_logfile::open(), NULL filename."));
}

TEST(Logger, SwitchingFilesLeavesNoticesInBoth) {
    char first[] = "/tmp/palvent_a_XXXXXX", second[] = "/tmp/palvent_b_XXXXXX";
    close(mkstemp(first));
    close(mkstemp(second));
    close_logfile(); // start from no log at all
    // Starting from no open log, change_logfile writes nothing into the file itself. The exact
    // match on the first file's contents below depends on this.
    ASSERT_EQ(change_logfile(first), 1);
    log_write("line one\n");
    // Opening a second file while one is open writes a warning naming the new file into the old
    // one. It then starts the new file with a redirect notice naming the old file, followed by an
    // opening line; close_logfile later adds a closing line.
    ASSERT_EQ(open_logfile(second), 1);
    EXPECT_STREQ(get_logfile_name(), second);
    EXPECT_EQ(logfile_is_open(), 1);
    EXPECT_EQ(close_logfile(), 1);
    EXPECT_EQ(get_logfile_name(), nullptr);
    auto read = [](const char *p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string a = read(first), b = read(second);
    EXPECT_EQ(a, std::string("line one\n(warning - opening new logfile '") + second +
                     "', automatically closing this one)\n");
    EXPECT_EQ(b.find(std::string("(warning - output redirected from previous logfile '") + first + "')\n"), 0u);
    EXPECT_NE(b.find(": Opening logfile.\n"), std::string::npos);
    EXPECT_NE(b.find(": Closing logfile.\n"), std::string::npos);
    unlink(first);
    unlink(second);
    // A path in a nonexistent directory makes change_logfile return 0 and leaves no log open.
    EXPECT_EQ(change_logfile("/nonexistent/dir/log.txt"), 0);
    EXPECT_EQ(logfile_is_open(), 0);
}

TEST(Logger, ExistingFileIsAppendedTo) {
    char name[] = "/tmp/palvent_c_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_EQ(write(fd, "earlier session\n", 16), 16);
    close(fd);
    close_logfile(); // start from no log at all
    ASSERT_EQ(change_logfile(name), 1);
    log_write("new\n");
    close_logfile();
    std::ifstream in(name);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Position 0 shows that the earlier contents were kept and the new line follows them directly.
    EXPECT_EQ(all.find("earlier session\nnew\n"), 0u);
    unlink(name);
}

// One row of the notify table: the log level set for the capture, the flag bits and source passed
// in, and the exact log text expected.
struct notify_case {
    int level, flags, source;
    const char *expected; // "" when nothing is printed
};
// An INFO row prints at level 3 but not at level 2. Flags of 0 print nothing, while a DEBUG row at
// level 1 prints, and a HARDFAIL at level 0 prints nothing. An unknown source code such as 12345
// prints as vesk_unknown, with the flag names in a fixed order after it.
const notify_case notify_cases[] = {
    {2, NOTIFY_INFO, SOURCE_VESK_CLIENT_CONFIGDIR, ""},
    {3, NOTIFY_INFO, SOURCE_VESK_CLIENT_CONFIGDIR, "vesk_client_configdir.info msg\n"},
    {1, NOTIFY_SOFTFAIL | NOTIFY_DEBUG, SOURCE_VESK_SERVER_SOCKET, "vesk_server_socket.softfail.debug msg\n"},
    {1, 0, SOURCE_VESK_CORE, ""},
    {1, NOTIFY_DEBUG, SOURCE_VESK_CORE, "vesk_core.debug msg\n"},
    {0, NOTIFY_HARDFAIL, SOURCE_VESK_CORE, ""},
    {1, 0x3FF & ~NOTIFY_INFO, 12345, "vesk_unknown.hardfail.softfail.sanity.perf.ferr.fwarn.perr.pwarn.debug msg\n"},
    {1, NOTIFY_PERR, SOURCE_VESK_RSALIB, "vesk_rsalib.perr msg\n"},
};

TEST(LibraryCodeNotify, FlagAndSourceTable) {
    for (const notify_case &c : notify_cases) {
        log_capture log(c.level);
        // Each row gets a fresh capture at its own level, so each comparison sees only that call's
        // output.
        library_code_notify("msg", c.flags, c.source);
        EXPECT_EQ(log.text(), c.expected) << c.flags << " " << c.source;
    }
    const struct {
        int code;
        const char *name;
    } names[] = {{100, "vesk_core"},
                 {101, "vesk_socket"},
                 {102, "vesk_http"},
                 {104, "vesk_ssl"},
                 {105, "vesk_xml"},
                 {106, "vesk_threads"},
                 {107, "vesk_oggdec"},
                 {108, "vesk_bulk_allocate"},
                 {109, "vesk_sigsafe_logfile"},
                 {110, "vesk_http_download"},
                 {111, "vesk_updater"},
                 {200, "vesk_rpc_basic_framer"},
                 {201, "vesk_rpc_proto_framer"},
                 {202, "vesk_rpc_channel_base"},
                 {203, "vesk_rpc_auth_channel"},
                 {204, "vesk_rpc_channel_interface"},
                 {300, "vesk_server_main"},
                 {301, "vesk_server_socket"},
                 {306, "vesk_server_rpc_socket"},
                 {800, "vesk_client_logger"},
                 {801, "vesk_client_configdir"},
                 {802, "vesk_client_audio_playout"},
                 {900, "vesk_rsalib"},
                 {99, "vesk_unknown"}};
    // Every listed code maps to its name, and 99, which is not one of the known codes, falls back
    // to vesk_unknown.
    for (const auto &n : names)
        EXPECT_STREQ(notify_source_name(n.code), n.name) << n.code;
}

void reenter(const char *, int, int) {}

// A bulk-allocator report prints at once as a bulk_alloc line plus a note that the system is
// probably going down. Its normal tagged line appears only after run_due_events runs the queued
// event.
TEST(LibraryCodeNotify, BulkAllocatorReportsWaitForTheNextTick) {
    log_capture log(1);
    library_code_notify("pool empty", NOTIFY_HARDFAIL, SOURCE_VESK_BULK_ALLOCATE);
    std::string now = log.text();
    EXPECT_NE(now.find(": bulk_alloc pool empty\n"), std::string::npos);
    EXPECT_NE(now.find(": library_code_notify - Error in bulk allocator, system is probably going down.\n"),
              std::string::npos);
    EXPECT_EQ(now.find("vesk_bulk_allocate.hardfail"), std::string::npos);
    run_due_events();
    EXPECT_TRUE(log.contains("vesk_bulk_allocate.hardfail pool empty\n"));
    (void)reenter;
}

} // namespace
