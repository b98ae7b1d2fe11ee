/*
 * Tests vesk_safe_save, which writes through a temporary file beside the target and replaces the
 * target only on commit. open() creates the temporary and returns 1, file() gives its stream, and
 * commit returns 1 once the new content is in place. A nonzero first argument to commit, a failed
 * write or a save dropped without commit leaves the old file and removes the temporary. entries()
 * lists the folder so each test can show that only the target remains.
 */
#include "config/xml_safe_save.h"

#include "config_test_support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

namespace {

using config_test::read_file;
using config_test::write_file;

class SafeSave : public config_test::temp_config_dir {
  protected:
    // Names in the folder, to prove no temporary file stays behind.
    std::vector<std::string> entries() {
        std::vector<std::string> names;
        DIR *dir = ::opendir(config.c_str());
        while (dirent *e = dir ? ::readdir(dir) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        if (dir)
            ::closedir(dir);
        return names;
    }
};

TEST_F(SafeSave, ReplacesTheFileAndKeepsItsMode) {
    std::string target = config + "/file.cfg";
    write_file(target, "old");
    ::chmod(target.c_str(), 0640);
    vesk_safe_save save(target);
    std::string reason;
    ASSERT_EQ(save.open(&reason), 1) << reason;
    std::fputs("new content", save.file());
    EXPECT_EQ(read_file(target), "old"); // untouched until the commit
    ASSERT_EQ(save.commit(0, &reason), 1) << reason;
    EXPECT_EQ(read_file(target), "new content");
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // No temporary file remains after the replace.
    EXPECT_EQ(entries(), std::vector<std::string>{"file.cfg"});
}

TEST_F(SafeSave, WriterFailureKeepsTheOldFile) {
    std::string target = config + "/file.cfg";
    write_file(target, "old");
    {
        vesk_safe_save save(target);
        ASSERT_EQ(save.open(nullptr), 1);
        std::fputs("half", save.file());
        std::string reason;
        // A nonzero first argument tells commit the writer failed, so it refuses with a reason
        // containing "unable to write".
        EXPECT_EQ(save.commit(1, &reason), 0);
        EXPECT_NE(reason.find("unable to write"), std::string::npos);
    }
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"file.cfg"});
}

TEST_F(SafeSave, AbandonedSaveLeavesNothing) {
    std::string target = config + "/file.cfg";
    {
        vesk_safe_save save(target);
        ASSERT_EQ(save.open(nullptr), 1);
        std::fputs("never committed", save.file());
    }
    // The save was destroyed without commit, so neither the target nor a temporary exists.
    EXPECT_FALSE(config_test::file_exists(target));
    EXPECT_TRUE(entries().empty());
}

TEST_F(SafeSave, MissingFolderFails) {
    // The temporary cannot be created in a folder that does not exist, so open fails naming it,
    // and a later commit also returns 0.
    vesk_safe_save save(config + "/no/such/folder/file.cfg");
    std::string reason;
    EXPECT_EQ(save.open(&reason), 0);
    EXPECT_NE(reason.find("temporary"), std::string::npos);
    EXPECT_EQ(save.commit(0, &reason), 0);
}

// A disk that fills up during the save (here: a file size limit, which
// fails the flush the same way a full disk does) keeps the old file.
TEST_F(SafeSave, FullDiskKeepsTheOldFile) {
    std::string target = config + "/file.cfg";
    std::string old_content(300, 'o');
    write_file(target, old_content);
    int committed;
    std::string reason;
    {
        // The limit holds only for this block and is lifted before the checks read files.
        config_test::file_size_limit full(100);
        vesk_safe_save save(target);
        ASSERT_EQ(save.open(&reason), 1);
        std::string big(5000, 'n');
        // 5000 bytes exceed the 100-byte limit; the data may sit in the stream buffer until commit
        // flushes it, so the failure shows in commit.
        std::fputs(big.c_str(), save.file());
        committed = save.commit(0, &reason);
    }
    EXPECT_EQ(committed, 0);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(read_file(target), old_content);
    EXPECT_EQ(entries(), std::vector<std::string>{"file.cfg"});
}

} // namespace
