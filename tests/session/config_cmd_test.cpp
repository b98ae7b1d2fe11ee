// The server's panel configuration commands.
#include "session_fakes.h"

#include "core/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// Gives each test the ui recorder and window from session_fixture_base.
class ConfigCmdTest : public ::testing::Test, public session_fixture_base {};

struct config_case {
    const char *text;
    std::vector<std::string> calls;
};

TEST_F(ConfigCmdTest, EnableDisableAndFlashPerPanel) {
    // The rows run in order on one window, so each row sees the state left by earlier ones. The
    // second "automap disable" records nothing because the map is already off, and "automap
    // enable" after "automap flash" records nothing because flash already turned it on. Bad verbs,
    // a missing verb, an unknown panel and the empty string record no calls.
    const config_case cases[] = {
        {"automap disable", {"set:automap_display=0", "map_menu"}},
        {"automap disable", {}},
        {"automap flash", {"set:automap_display=1", "map_menu", "automap_flash"}},
        {"automap enable", {}},
        {"hint_buttons disable", {"set:hint_button_enable=0"}},
        {"hint_buttons flash", {"set:hint_button_enable=1", "hint_flash"}},
        {"fkey_buttons disable", {"set:fkey_button_display=0"}},
        {"fkey_buttons flash", {}},
        {"status_bar disable", {"set:hpbar_enable=0"}},
        {"status_bar flash", {"set:hpbar_enable=1", "status_flash"}},
        {"popup_buttons disable", {"set:popup_display=0"}},
        {"popup_buttons flash", {"set:popup_display=1", "popup_flash"}},
        {"main_window flash", {"display_flash"}},
        {"main_window enable", {}},
        {"input_window flash", {"input_flash"}},
        {"direction_buttons enable", {"set:direction_button_enable=1"}},
        {"direction_buttons flash", {}},
        {"exp_bar disable", {"set:exp_display=0"}},
        {"EXP_BAR Enable", {"set:exp_display=1"}},
        {"exp_bar", {}},
        {"exp_bar sideways", {}},
        {"weather enable", {}},
        {"", {}},
    };
    for (const config_case &c : cases) {
        // Clears the recorded calls so each row is compared only with what its own text produced.
        ui.forget();
        window->config_cmd_process(c.text);
        EXPECT_EQ(ui.calls, c.calls) << "'" << c.text << "'";
    }
    // Called only to show that a null text returns without crashing.
    window->config_cmd_process(nullptr);
}

TEST_F(ConfigCmdTest, BadCommandsAreLoggedWithTheirNames) {
    char name[] = "/tmp/palvent_config_log_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(open_logfile(name));
    // Level 2 is needed for the error and warning lines checked below to be written; it is set
    // back to 1 after the log file is closed.
    log_level = 2;
    window->config_cmd_process("fkey_buttons flash");
    window->config_cmd_process("weather enable");
    // The empty string produces the "got null string?" warning checked below.
    window->config_cmd_process("");
    close_logfile();
    log_level = 1;
    std::ifstream in(name);
    std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("Error in vesk_mw::parse_cmd_fkey_buttons(), bad command 'flash'.\n"), std::string::npos);
    EXPECT_NE(logged.find("Warning in vesk_mw::config_cmd_process() - got unknown command 'weather enable'.\n"),
              std::string::npos);
    EXPECT_NE(logged.find("Warning in vesk_mw::config_cmd_process() - got null string?\n"), std::string::npos);
    std::remove(name);
}

} // namespace
