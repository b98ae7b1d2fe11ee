/*
 * Tests that locate, create and enter the client's configuration directory, driven only through
 * the APPDATA, XDG_CONFIG_HOME and HOME variables. Before each test the fixture records and unsets
 * those three variables, remembers the working directory, makes a fresh temporary root and forgets
 * any cached directory. Afterwards it undoes all of that, so every test starts from an empty
 * environment. Each test then sets only the variables it needs and checks the outcome through the
 * file system, the working directory and the reported reason.
 */
#include "config/config_directory.h"

#include "config_test_support.h"
#include "core/string_buffer.h"

#include <gtest/gtest.h>
#include <limits.h>

namespace {

// Saves and restores the environment variables and the working directory.
class ConfigDirectory : public ::testing::Test {
  protected:
    std::string root;
    std::string old_cwd;
    const char *names[3] = {"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    std::string saved[3];
    // Whether each variable existed at all, so TearDown unsets a variable that was absent instead
    // of setting it to an empty string.
    int had[3] = {0, 0, 0};

    void SetUp() override {
        // The variables are cleared so a test sees only what it sets itself; an empty value and a
        // missing one are different cases for the lookup.
        for (int i = 0; i < 3; i++) {
            const char *v = std::getenv(names[i]);
            had[i] = v != nullptr;
            saved[i] = v ? v : "";
            ::unsetenv(names[i]);
        }
        char cwd[PATH_MAX];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        old_cwd = cwd;
        char name[] = "/tmp/palvent_configdir_test_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root = name;
        // The directory code remembers its result between calls, so forgetting it makes each test
        // run the lookup again.
        vesk_client_forget_config_directory();
    }

    void TearDown() override {
        vesk_client_forget_config_directory();
        if (::chdir(old_cwd.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << old_cwd;
        for (int i = 0; i < 3; i++) {
            if (had[i])
                ::setenv(names[i], saved[i].c_str(), 1);
            else
                ::unsetenv(names[i]);
        }
        // Owner permissions are restored first so rm can descend into any folder whose mode was
        // narrowed during the test.
        std::string command = "chmod -R u+rwx '" + root + "'; rm -rf '" + root + "'";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << root;
    }

    static mode_t mode_of(const std::string &path) {
        struct stat info;
        // Only the permission bits are returned, and 0 when stat fails, so a missing path never
        // passes a 0700 check.
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
};

TEST_F(ConfigDirectory, CreatedPrivateUnderXdgConfigHomeAndEntered) {
    ::setenv("XDG_CONFIG_HOME", (root + "/xdg/deeper").c_str(), 1);
    ::setenv("HOME", (root + "/home").c_str(), 1);
    // With the mask cleared, the 0700 check shows the mode the code asks for rather than one
    // narrowed by the process mask.
    mode_t old_mask = ::umask(0);
    string_buffer reason;
    // Only root exists, so xdg/deeper must be created along with SableRune before the directory
    // can be entered.
    int ok = vesk_client_cd_to_config_directory("SableRune", reason);
    ::umask(old_mask);
    ASSERT_EQ(ok, 1) << reason.text;
    std::string expected = root + "/xdg/deeper/SableRune";
    EXPECT_STREQ(vesk_client_get_config_directory(), expected.c_str());
    EXPECT_EQ(mode_of(expected), 0700u);
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), expected);
    // Only the directory is left: the writability probe was removed.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + expected + "')\"").c_str()), 0);
}

TEST_F(ConfigDirectory, ParentChoiceFollowsTheEnvironment) {
    struct env_case {
        const char *appdata, *xdg, *home;
        std::string expected;
    } cases[] = {
        {"/a", "/x", "/h", "/a"},
        {nullptr, "/x", "/h", "/x"},
        {nullptr, "relative/x", "/h", "/h/.config"},
        {nullptr, nullptr, "/h", "/h/.config"},
        {"", "", "", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    // Each row sets or unsets all three variables, so nothing leaks from the previous row. The
    // rows give the order: APPDATA first, then an absolute XDG_CONFIG_HOME, then HOME with
    // /.config added. A relative XDG path is passed over, and empty or missing values give an
    // empty parent.
    for (const env_case &c : cases) {
        const char *values[3] = {c.appdata, c.xdg, c.home};
        for (int i = 0; i < 3; i++) {
            if (values[i])
                ::setenv(names[i], values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        char buffer[4096];
        EXPECT_EQ(std::string(vesk_client_config_parent(buffer, sizeof buffer)), c.expected);
    }
}

TEST_F(ConfigDirectory, NoEnvironmentFailsWithAReason) {
    string_buffer reason;
    // SetUp left all three variables unset, so no parent exists: the call returns 0, fills the
    // reason and leaves no directory recorded.
    EXPECT_EQ(vesk_client_cd_to_config_directory("SableRune", reason), 0);
    EXPECT_STREQ(reason.text, "unable to get at system config directory");
    EXPECT_EQ(vesk_client_get_config_directory(), nullptr);
}

TEST_F(ConfigDirectory, ParentThatIsAFileFails) {
    config_test::write_file(root + "/file", "x");
    ::setenv("APPDATA", (root + "/file").c_str(), 1);
    string_buffer reason;
    EXPECT_EQ(vesk_client_cd_to_config_directory("SableRune", reason), 0);
    EXPECT_STREQ(reason.text, "unable to get at system config directory");
}

TEST_F(ConfigDirectory, SubdirectoryCheckCreatesItWithParents) {
    std::string sub = root + "/one/two";
    // Both one and two are created, each with mode 0700, and a null path is refused with 0.
    EXPECT_EQ(vesk_client_check_config_subdirectory(sub.c_str()), 1);
    EXPECT_EQ(mode_of(sub), 0700u);
    EXPECT_TRUE(config_test::file_exists(sub));
    EXPECT_EQ(vesk_client_check_config_subdirectory(nullptr), 0);
}

} // namespace
