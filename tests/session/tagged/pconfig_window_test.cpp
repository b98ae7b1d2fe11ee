// The "login" event against the real character configuration manager: the
// configuration switches, the session name is recorded, and a hostile name
// from the server never places a file outside the configuration folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/pconfig.h"
#include "config/config_directory.h"
#include "config/system_config.h"
#include "session/tagged/receive_dispatch.h"
#include "session/tagged/tagged_pconfig_window.h"
#include "tests/session/tagged/tagged_fakes.h"

namespace {

// The toolkit half of the window, recorded; the configuration half is real.
class config_backed_window : public tagged_pconfig_window {
  public:
    // The configuration calls go to tagged_pconfig_window with a real manager and system config.
    // The toolkit calls do nothing, except that the title is kept for checking.
    config_backed_window(PConfig *c, vesk_client_system_config *s) : tagged_pconfig_window(c, s) {}
    void system_beep() override {}
    void set_password_mode(int) override {}
    void set_title(const char *t) override { title = t; }
    void set_history_set(const char *) override {}
    void set_keep_last_command(int) override {}
    void refresh_map_menu() override {}
    void request_layout() override {}
    void config_cmd_process(const char *) override {}
    std::string title;
};

// Lists the entries of a directory, skipping any name whose first two characters are both dots,
// such as "." and "..". A single leading dot, as in ".x", is kept. A directory that cannot be
// opened gives an empty list.
std::vector<std::string> list_dir(const std::string &path) {
    std::vector<std::string> names;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Each test gets a fresh temporary folder with a "base" subfolder set as the configuration
// directory. The directory is forgotten before setup and again in TearDown.
struct pconfig_window_fixture : ::testing::Test {
    std::string top;
    std::string base;
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array and not a
        // literal.
        char pattern[] = "/tmp/tagged_config_XXXXXX";
        top = mkdtemp(pattern);
        base = top + "/base";
        mkdir(base.c_str(), 0700);
        vesk_client_forget_config_directory();
        ASSERT_TRUE(vesk_client_set_up_config_directory(base.c_str()));
    }
    void TearDown() override {
        vesk_client_forget_config_directory();
        // The path comes from the mkdtemp pattern, so it holds no single quote that could break
        // the shell quoting.
        std::string cmd = "rm -rf '" + top + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
};

TEST_F(pconfig_window_fixture, login_switches_configuration_and_reads_its_flags) {
    vesk_client_system_config system;
    PConfig manager(nullptr, &system);
    config_backed_window window(&manager, &system);
    recording_display display;
    recording_panels panels;
    receive_dispatch dispatch(&display, &panels, &window);

    // Only the first word of the login name becomes the configuration name, as the expected
    // "Aldric" shows.
    dispatch.process_kv_pair("login", "Aldric the Bold", 0);
    EXPECT_EQ(manager.name(), "Aldric");
    EXPECT_EQ(window.title, "Sable Rune - Player Aldric");
    EXPECT_EQ(window.config().status_bar, 1);
    // Changing the manager after login changes what config() returns, so the view follows the
    // manager's current values.
    manager.set(ck_status_bar, 0);
    manager.set(ck_colorflash_enable, 0);
    EXPECT_EQ(window.config().status_bar, 0);
    EXPECT_EQ(window.config().colorflash_enable, 0);
    // The uuid event ends up in the system configuration.
    dispatch.process_kv_pair("uuid", "feedc0de", 0);
    EXPECT_STREQ(system.get_uuid(), "feedc0de");
}

TEST_F(pconfig_window_fixture, hostile_login_names_stay_inside_the_configuration_folder) {
    vesk_client_system_config system;
    PConfig manager(nullptr, &system);
    config_backed_window window(&manager, &system);
    recording_display display;
    recording_panels panels;
    receive_dispatch dispatch(&display, &panels, &window);

    // Each hostile name is followed by a save, so any path that escaped would leave an entry where
    // the checks below look.
    for (const char *name : {"../../escape", "/tmp/absolute", "..", "a/../../b"}) {
        dispatch.process_kv_pair("login", name, 0);
        manager.save_character_config_file();
    }
    // The hostile names still leave the dispatch in the logged-in state.
    EXPECT_EQ(dispatch.current_login_state(), login_state_logged_in);
    // Nothing outside the configuration directory, nothing but files in
    // its configuration folder.
    std::vector<std::string> top_entries = list_dir(top);
    // The temporary top folder must hold only "base"; nothing may be written beside or above it.
    EXPECT_EQ(top_entries, std::vector<std::string>{"base"});
    // Every entry in char_configs must be a regular file, so a directory made from the parts of a
    // name fails here.
    for (const std::string &entry : list_dir(base + "/char_configs")) {
        struct stat st;
        ASSERT_EQ(stat((base + "/char_configs/" + entry).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << entry;
    }
}

} // namespace
