// The events through the session's own ports and window logic: the login
// names the window, switches the command history and moves the logic's login
// state; the shell functions take the beep and password mode.
#include <gtest/gtest.h>

#include "config/pconfig.h"
#include "core/system_config.h"
#include "session/receive_dispatch.h"
#include "session/tagged_session_window.h"
#include "tests/session/session_fakes.h"
#include "tests/tagged/tagged_fakes.h"

namespace {

struct shell_record {
    int beeps = 0;
    int password = -1;
};

void beep(void *user) { static_cast<shell_record *>(user)->beeps++; }
void password(void *user, int on) { static_cast<shell_record *>(user)->password = on; }

struct session_window_fixture : ::testing::Test, session_fixture_base {
    shell_record shell;
    vesk_client_system_config system;
    PConfig config{nullptr, &system};
    tagged_shell_functions functions{beep, password, &shell};
    tagged_session_window events_window{window.get(), &ui, &ui, functions, &config, &system};
    recording_display main_display;
    recording_panels panels;
    receive_dispatch dispatch{&main_display, &panels, &events_window};

    void text(const std::string &s) { dispatch.process_tagged_rx_text(s.data(), static_cast<int>(s.size())); }
};

TEST_F(session_window_fixture, login_sequence_reaches_the_window_logic) {
    text("Password: \xff\xfe\x01\x07");
    EXPECT_EQ(shell.password, 1);
    EXPECT_EQ(shell.beeps, 1);
    dispatch.process_kv_pair("event", "newcreate", 0);
    EXPECT_EQ(window->login_state(), 1);
    dispatch.process_kv_pair("login", "Tester", 0);
    EXPECT_EQ(window->login_state(), 2);
    EXPECT_EQ(shell.password, 0);
    EXPECT_TRUE(ui.called("title:Sable Rune - Player Tester"));
    EXPECT_TRUE(ui.called("map_menu"));
    EXPECT_EQ(ui.current_history, "logged_in");
    EXPECT_EQ(config.name(), "Tester");
    dispatch.process_kv_pair("event", "logoff", 0);
    EXPECT_EQ(window->login_state(), 3);
}

} // namespace
