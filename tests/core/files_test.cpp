/*
 * Checks the file helpers inside a fresh temporary directory that SetUp creates and TearDown
 * deletes with rm -rf. It covers recursive mkdir, the writeable-directory probe, file info, the
 * exclusive lock file and the thread starter. Results are read back through
 * vesk_filename_get_file_info, popen listings and plain POSIX calls.
 */
#include "core/string_buffer.h"
#include "core/random.h"
#include "core/vesk_files.h"
#include "log_capture.h"
#include "platform/lock_file.h"
#include "platform/thread.h"

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/palvent_files_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf " + root).c_str()), 0); }
    bool is_dir(const std::string &p) {
        vesk_file_info info;
        return vesk_filename_get_file_info(p.c_str(), &info) && info.is_directory;
    }
    std::string root;
};

TEST_F(FilesTest, RecursiveMkdirCreatesEveryComponentBeforeTheLastSeparator) {
    // Backslash counts as a separator as well, so a, b and c are all created.
    EXPECT_EQ(vesk_recursive_mkdir((root + "/a\\b/c/").c_str(), 0700, nullptr), 1);
    EXPECT_TRUE(is_dir(root + "/a/b/c"));
    // Only components followed by a separator are created, so the trailing y is left alone.
    EXPECT_EQ(vesk_recursive_mkdir((root + "/x/y").c_str(), 0700, nullptr), 1);
    EXPECT_TRUE(is_dir(root + "/x"));
    EXPECT_FALSE(is_dir(root + "/x/y"));
    // Existing directories are fine.
    EXPECT_EQ(vesk_recursive_mkdir((root + "/a/b/").c_str(), 0700, nullptr), 1);
}

TEST_F(FilesTest, RecursiveMkdirNamesTheFailingPrefix) {
    std::string file = root + "/plain";
    close(open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    string_buffer reason;
    // reason gets the first prefix that cannot be made, here one below a regular file, without its
    // trailing slash.
    EXPECT_EQ(vesk_recursive_mkdir((file + "/sub/").c_str(), 0700, &reason), 0);
    EXPECT_EQ(std::string(reason.text), file + "/sub");
    log_capture log(1);
    EXPECT_EQ(vesk_recursive_mkdir(nullptr, 0700, nullptr), 0);
    EXPECT_TRUE(log.contains("Error in vesk_recursive_mkdir(), NULL path."));
}

TEST_F(FilesTest, WriteableDirectoryProbeLeavesNothingBehind) {
    std::string dir = root + "/conf/deep";
    EXPECT_EQ(vesk_create_and_check_writeable_directory(dir.c_str(), 0700, nullptr), 1);
    EXPECT_TRUE(is_dir(dir));
    // ls -A also lists dot files, so an empty listing shows the probe file was removed.
    EXPECT_EQ(std::string(), [&] {
        std::string listing;
        FILE *p = popen(("ls -A " + dir).c_str(), "r");
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            listing += buf;
        pclose(p);
        return listing;
    }());
    // Root ignores the 0500 mode, so the refusal is checked only for other users.
    if (geteuid() != 0) {
        chmod(dir.c_str(), 0500);
        string_buffer reason;
        EXPECT_EQ(vesk_create_and_check_writeable_directory(dir.c_str(), 0700, &reason), 0);
        EXPECT_NE(std::string(reason.text).find(".qqq"), std::string::npos);
    }
}

// A forked copy of the process draws the same random names as its parent: a
// probe it left behind (killed before its unlink) must not fail the parent.
TEST_F(FilesTest, WriteableDirectoryProbeIsNotStoppedByALeftoverProbe) {
    std::string dir = root + "/conf";
    ASSERT_EQ(vesk_create_and_check_writeable_directory(dir.c_str(), 0700, nullptr), 1);
    // A copy of the process generator draws the same names the probe will draw next.
    Random same_state = process_random();
    for (int i = 0; i < 4; i++) {
        string_buffer leftover;
        leftover.append((dir + "/xx").c_str());
        // Each leftover is named dir/xx plus six random symbols plus .qqq.
        same_state.random_symbols(leftover, 6);
        leftover.append(".qqq");
        close(open(leftover.text, O_CREAT | O_WRONLY, 0600));
    }
    EXPECT_EQ(vesk_create_and_check_writeable_directory(dir.c_str(), 0700, nullptr), 1);
}

TEST_F(FilesTest, FileInfoReportsKindSizeAndTime) {
    std::string file = root + "/data";
    int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_EQ(write(fd, "12345", 5), 5);
    close(fd);
    vesk_file_info info;
    ASSERT_EQ(vesk_filename_get_file_info(file.c_str(), &info), 1);
    EXPECT_EQ(info.is_regular_file, 1);
    EXPECT_EQ(info.is_directory, 0);
    EXPECT_EQ(info.size, 5);
    EXPECT_NEAR(static_cast<double>(info.modification_time), static_cast<double>(time(nullptr)), 5.0);
    EXPECT_EQ(vesk_filename_is_regular_file(file.c_str()), 1);
    EXPECT_EQ(vesk_filename_is_regular_file(root.c_str()), 0);
    EXPECT_EQ(vesk_filename_get_file_info((root + "/none").c_str(), &info), 0);
}

TEST_F(FilesTest, LockFileIsExclusiveAndASecondTryLeavesTheContentAlone) {
    std::string lock = root + "/updater.lock";
    int fd = vesk_create_and_lock_file(lock.c_str());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "pid 1", 5), 5);
    // A second lock on a held file fails with -1, and the size check that follows shows the file
    // is not truncated.
    EXPECT_EQ(vesk_create_and_lock_file(lock.c_str()), -1);
    vesk_file_info info;
    ASSERT_EQ(vesk_filename_get_file_info(lock.c_str(), &info), 1);
    EXPECT_EQ(info.size, 5);
    // The descriptor carries close-on-exec, so a program started through exec does not keep it
    // open.
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(vesk_unlock_and_close_file(fd), 1);
    int again = vesk_create_and_lock_file(lock.c_str());
    ASSERT_GE(again, 0);
    ASSERT_EQ(vesk_filename_get_file_info(lock.c_str(), &info), 1);
    // Taking a free lock again truncates what the previous holder wrote.
    EXPECT_EQ(info.size, 0);
    EXPECT_EQ(vesk_unlock_and_close_file(again), 1);
    EXPECT_EQ(vesk_create_and_lock_file((root + "/missing/dir/x").c_str()), -1);
}

std::atomic<int> thread_ran{0};
void mark(void *arg) { thread_ran = *static_cast<int *>(arg); }

TEST(Threads, StartThreadRunsTheFunctionWithItsArgument) {
    static int value = 42;
    ASSERT_EQ(vesk_start_thread("test worker", mark, &value), 1);
    // This polls up to 500 times 2 ms, about a second, for the worker to store its argument.
    for (int i = 0; i < 500 && thread_ran == 0; i++)
        usleep(2000);
    EXPECT_EQ(thread_ran, 42);
    // A null function is refused with 0.
    EXPECT_EQ(vesk_start_thread("none", nullptr, nullptr), 0);
}

} // namespace
