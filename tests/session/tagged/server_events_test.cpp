// Effects of the server's key/value events on the login state, the title,
// the character configuration and the panels.
#include <gtest/gtest.h>

#include <climits>

#include "core/string_buffer.h"
#include "session/tagged/receive_dispatch.h"
#include "tests/session/tagged/tagged_fakes.h"

namespace {

struct server_events_fixture : ::testing::Test {
    recording_display main_display;
    recording_panels panels;
    recording_window window;
    receive_dispatch dispatch{&main_display, &panels, &window};

    // Feeds a key, a value and a number straight into process_kv_pair, the path that the key/value
    // packet handler uses.
    void kv(const char *key, const char *value, int number = 0) { dispatch.process_kv_pair(key, value, number); }
};

TEST_F(server_events_fixture, login_sequence_moves_the_state) {
    EXPECT_EQ(dispatch.current_login_state(), login_state_not_logged_in);
    kv("event", "newcreate");
    EXPECT_EQ(dispatch.current_login_state(), login_state_new_character);
    kv("login", "Aldric");
    EXPECT_EQ(dispatch.current_login_state(), login_state_logged_in);
    kv("event", "logoff");
    EXPECT_EQ(dispatch.current_login_state(), login_state_logging_off);
    dispatch.disconnected();
    EXPECT_EQ(dispatch.current_login_state(), login_state_not_logged_in);
    // The window sees each of the four transitions in order as 1, 2, 3, 0; the starting state is
    // never reported.
    EXPECT_EQ(window.login_states, (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(server_events_fixture, login_with_a_name_sets_title_configuration_and_panels) {
    // These view fields are set away from their defaults, and the password mode is set to on, so
    // the panel lines and the cleared password mode show that login read them.
    window.view.status_bar = 0;
    window.view.hpbar_enable = 0;
    window.view.cmd_pushthrough = 1;
    window.password_mode = 1;
    // Only the first word counts: the trailing words and the newline are dropped, so both the
    // title and the configuration use "Aldric".
    kv("login", "Aldric the Bold\n");
    EXPECT_EQ(window.title, "Sable Rune - Player Aldric");
    EXPECT_EQ(window.config_switches, std::vector<std::string>{"Aldric"});
    EXPECT_EQ(window.history_set, "logged_in");
    EXPECT_EQ(window.keep_last, 1);
    EXPECT_EQ(window.map_menu_refreshes, 1);
    EXPECT_EQ(window.layouts, 1);
    EXPECT_EQ(window.password_mode, 0);
    EXPECT_TRUE(panels.has("fkey_active 1"));
    EXPECT_TRUE(panels.has("status_bar 0"));
    EXPECT_TRUE(panels.has("sky_bar 1"));
    EXPECT_TRUE(panels.has("status_show 1"));
    // The fake joins the three switch values with no separator, so 110 means 1, 1 and 0.
    EXPECT_TRUE(panels.has("switches 110"));
}

TEST_F(server_events_fixture, login_without_a_name_completes_but_keeps_title_and_configuration) {
    kv("login", "");
    EXPECT_EQ(dispatch.current_login_state(), login_state_logged_in);
    EXPECT_EQ(window.title, "Sable Rune");
    EXPECT_TRUE(window.config_switches.empty());
    EXPECT_EQ(window.history_set, "logged_in");
    // A leading blank leaves the first word empty, so no configuration switch happens here either.
    kv("login", " leading blank");
    EXPECT_TRUE(window.config_switches.empty());
}

TEST(login_character_name, first_word_at_most_5999_characters) {
    string_buffer name;
    name.quiet = 1;
    // A tab ends the word, so "Bo\tx" yields "Bo" and a return of 1; a null value returns 0.
    EXPECT_EQ(login_character_name("Bo\tx", name), 1);
    EXPECT_STREQ(name.c_str(), "Bo");
    EXPECT_EQ(login_character_name(nullptr, name), 0);
    std::string huge(7000, 'a');
    EXPECT_EQ(login_character_name(huge.c_str(), name), 1);
    // A 7000-character word is cut to 5999 characters and still counts as a name.
    EXPECT_EQ(name.length, 5999);
}

TEST_F(server_events_fixture, dirs_number_lights_the_movement_buttons_and_sets_exits) {
    // north, east, up; bits beyond the ten exits are ignored.
    kv("dirs", "", 0x1 | 0x4 | 0x100 | 0x7000);
    EXPECT_TRUE(panels.has("dir_enable 1"));
    // Only the low ten bits are kept: 0x1 plus 0x4 plus 0x100 is 261, and the 0x7000 bits fall
    // away.
    EXPECT_TRUE(panels.has("exits 261"));
    // Exit bits 0, 2 and 8 light buttons 1, 4 and 8.
    int expected[10] = {0, 1, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(panels.lit[i], expected[i]) << i;
    // A number of -1 sets all ten exit bits, giving 1023; a null value is accepted.
    kv("dirs", nullptr, -1);
    EXPECT_TRUE(panels.has("exits 1023"));
}

TEST_F(server_events_fixture, dirs_on_off_and_bad_words) {
    // Only the first word is read and case is ignored, so "ON please" enables the buttons, while
    // "offish" is not an exact match and does nothing.
    kv("dirs", "ON please");
    kv("dirs", "off");
    kv("dirs", "offish");
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"dir_enable 1", "dir_enable 0"}));
}

TEST_F(server_events_fixture, walkfail_directions_are_range_checked) {
    // Only directions 0 through 7 reach the automap; values on either side and the extreme ints
    // are dropped.
    for (int d : {0, 7, -1, 8, INT_MAX, INT_MIN})
        kv("walkfail", "", d);
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"walkfail 0", "walkfail 7"}));
}

TEST_F(server_events_fixture, automap_and_button_events) {
    kv("areaname", "Misty Vale");
    // An empty area name reaches the panel as the text "(null)".
    kv("areaname", "");
    kv("combat", "");
    kv("bclear", "");
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"area Misty Vale", "area (null)", "combat 1", "hint_clear"}));
}

TEST_F(server_events_fixture, ncombat_resets_the_enemy) {
    dispatch.process_enemy_hp("a rat", 40);
    panels.calls.clear();
    kv("ncombat", "");
    // Leaving combat reports combat 0 and resets the enemy to -1 with a placeholder name.
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"combat 0", "enemy -1 (no enemy)"}));
    window.view.enemy_hpbar_enable = 0;
    // With the enemy bar disabled, ncombat turns the enemy bar off instead.
    kv("ncombat", "");
    EXPECT_TRUE(panels.has("enemy_bar_off"));
}

TEST_F(server_events_fixture, uuid_and_config_commands) {
    kv("uuid", "0f4c-77");
    // An empty uuid is ignored, so the first value stays.
    kv("uuid", "");
    kv("config", "hpbar on");
    EXPECT_EQ(window.uuid, "0f4c-77");
    EXPECT_EQ(window.config_commands, std::vector<std::string>{"hpbar on"});
}

TEST_F(server_events_fixture, colorflash_only_while_enabled) {
    kv("event", "ColorFlash ff0000 00ff00 40");
    // The event word matches whatever its case; the display is handed only the arguments after it.
    EXPECT_EQ(main_display.calls, std::vector<std::string>{"colorflash ff0000 00ff00 40"});
    window.view.colorflash_enable = 0;
    kv("event", "colorflash ff0000 00ff00 40");
    EXPECT_EQ(main_display.calls.size(), 1u);
}

TEST_F(server_events_fixture, unknown_and_empty_keys_change_nothing) {
    kv("nosuchkey", "x");
    kv("event", "dance");
    kv("event", "");
    kv("", "login");
    // A null key is tolerated just like an empty one.
    dispatch.process_kv_pair(nullptr, "x", 0);
    EXPECT_TRUE(panels.calls.empty());
    EXPECT_EQ(dispatch.current_login_state(), login_state_not_logged_in);
}

} // namespace
