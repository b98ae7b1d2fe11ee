// The menu bar without the toolkit: every menu item's action, setting and
// value, the marks the settings tick, and "Docked Map".
#include "session/menu_dispatch.h"

#include "config/menu_settings.h"
#include "session_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Gives each exit_outcome the text that show_outcome records after "outcome:", so menu_cases can
// name an outcome as a plain string; "?" is returned for a value the switch does not list.
const char *outcome_name(exit_outcome o) {
    switch (o) {
    case exit_outcome::shutdown:
        return "shutdown";
    case exit_outcome::newbie_quit_dialog:
        return "newbie_quit_dialog";
    case exit_outcome::logoff_warning_dialog:
        return "logoff_warning_dialog";
    case exit_outcome::save_quit_dialog:
        return "save_quit_dialog";
    case exit_outcome::not_connected_message:
        return "not_connected_message";
    case exit_outcome::disconnect_dialog:
        return "disconnect_dialog";
    case exit_outcome::newbie_disconnect_dialog:
        return "newbie_disconnect_dialog";
    case exit_outcome::run_disconnect:
        return "run_disconnect";
    case exit_outcome::already_connected_message:
        return "already_connected_message";
    case exit_outcome::run_connect:
        return "run_connect";
    }
    return "?";
}

// The window's side of the menu: calls go into the session fakes' call list
// with a "window:" prefix, marks into a map.
class recording_menu_window : public menu_window_port {
  public:
    // The call list is shared with the session fakes, so window calls and session calls land in
    // one list in the order they happened, which the docked-map test depends on.
    explicit recording_menu_window(std::vector<std::string> &calls_in) : calls(calls_in) {}
    std::vector<std::string> &calls;
    // Keeps the last on value per menu id; tests read it with operator[], so an id that was never
    // checked reads as 0.
    std::map<int, int> marks;

    // A later check of the same id overwrites the earlier one, so marks holds the final state
    // after set_check_marks or a toggle.
    void check_menu_item(int id, int on) override { marks[id] = on; }
    void show_outcome(exit_outcome o) override { calls.push_back(std::string("outcome:") + outcome_name(o)); }
    void save_logfile() override { calls.push_back("window:save_logfile"); }
    void open_search() override { calls.push_back("window:open_search"); }
    void speak_status() override { calls.push_back("window:speak_status"); }
    void change_text_font_size(int step) override { calls.push_back("window:font_size:" + std::to_string(step)); }
    void choose_font(bool text) override {
        calls.push_back(text ? "window:choose_font:text" : "window:choose_font:panel");
    }
    void apply_keypad_walking(int on) override { calls.push_back("window:keypad=" + std::to_string(on)); }
    void repaint_background() override { calls.push_back("window:repaint"); }
    void automap_redock() override { calls.push_back("window:redock"); }
    void automap_cell_size(int size) override { calls.push_back("window:cell_size:" + std::to_string(size)); }
    void automap_zoom(int step) override { calls.push_back("window:zoom:" + std::to_string(step)); }
};

// The base class is built before this member, so ui.calls already exists when the recording window
// binds its reference to it.
struct menu_fixture : session_fixture_base {
    recording_menu_window menu{ui.calls};
};

// What each item does, from the menu table of the main window: "screen:"
// is text in the main display, "sent:" a line to the server, the rest are
// calls on the ports and the window.
struct menu_case {
    // The item whose effects are expected when this one id is chosen once from a fresh fixture.
    menu_id id;
    // Effects are only required to appear, in any order; other calls may happen as well.
    std::vector<std::string> effects;
    // When true the case connects and authenticates first, which the "sent:" effects need because
    // they are looked up on the link.
    bool logged_in = false;
};

// Check items expect the opposite of the fixture's starting value: local_echo starts at 1, so one
// choice gives "set:local_echo=0". Colour and style items map their offset to a setting value that
// is not the offset itself (background style +4 sets 5 and +5 sets 4), and MarksFollowTheSettings
// uses the same mapping in reverse.
const menu_case menu_cases[] = {
    {menu_file_connect, {"screen:Connecting to server..."}},
    {menu_file_disconnect, {"outcome:not_connected_message", "screen:You are not connected to the server."}},
    {menu_file_save_logfile, {"window:save_logfile"}},
    {menu_file_find, {"window:open_search"}},
    {menu_speak_status, {"window:speak_status"}},
    {menu_file_session_log, {"set:session_log=1"}},
    {menu_file_save_and_quit, {"outcome:shutdown"}},
    {menu_verify_program_exit, {"outcome:shutdown"}},
    {menu_file_clear_scrollback, {"clear", "channel_clear", "screen:Scrollback cleared."}},
    {menu_layout_embedded, {"set:current_layout=0"}},
    {menu_layout_left_top, {"set:current_layout=1"}},
    {menu_layout_left_bottom, {"set:current_layout=2"}},
    {menu_popup_buttons, {"set:popup_display=0"}},
    {menu_hint_buttons, {"set:hint_button_enable=0"}},
    {menu_direction_buttons, {"set:direction_button_enable=1"}},
    {menu_function_key_buttons, {"set:fkey_button_display=0"}},
    {menu_status_bar, {"set:status_bar=1"}},
    {menu_sky_bar, {"set:sky_bar=1"}},
    {menu_hp_bar, {"set:hpbar_enable=0"}},
    {menu_exp_bar, {"set:exp_display=0"}},
    {menu_enemy_hp_bar, {"set:enemy_hpbar_enable=1"}},
    {menu_group_off, {"set:group_status_display=0"}},
    {menu_group_horizontal, {"set:group_status_display=2"}},
    {menu_group_vertical, {"set:group_status_display=1"}},
    {menu_group_bar_invert, {"set:group_status_inverted_bars=1"}},
    {menu_channel_window, {"set:channel_window_enable=1"}},
    {menu_channel_duplicate, {"set:channel_window_dupe=1"}},
    {menu_colour_flash, {"set:colorflash_enable=1"}},
    {menu_tooltips, {"set:button_tooltips=1"}},
    {menu_select_last_command, {"set:cmd_pushthrough=1", "keep_off"}},
    {menu_command_separator, {"set:cmd_separator=0"}},
    {menu_local_echo, {"set:local_echo=0"}},
    {menu_number_pad_walking, {"set:keypad_walking=1", "window:keypad=1"}},
    {menu_main_scrollbar, {"set:mw_scrollbar_enable=1"}},
    {menu_locking_scrollback, {"set:locking_scrollback_enable=1"}},
    {menu_url_linking, {"set:url_hotlinking=1"}},
    {menu_compact_font, {"set:compact_mode=1"}},
    {menu_enable_sounds, {"sounds=0"}},
    {menu_enable_music, {"music=0"}},
    {menu_default_preferences, {"default_preferences"}},
    {menu_id(menu_background_colour_first + 0), {"set:current_background_theme=2"}},
    {menu_id(menu_background_colour_first + 1), {"set:current_background_theme=40"}},
    {menu_id(menu_background_colour_first + 2), {"set:current_background_theme=0"}},
    {menu_id(menu_background_colour_first + 3), {"set:current_background_theme=50"}},
    {menu_id(menu_background_colour_first + 4), {"set:current_background_theme=60"}},
    {menu_id(menu_background_colour_first + 5), {"set:current_background_theme=70"}},
    {menu_id(menu_background_colour_first + 6), {"set:current_background_theme=1"}},
    {menu_id(menu_background_colour_first + 7), {"set:current_background_theme=80"}},
    {menu_id(menu_background_colour_first + 8), {"set:current_background_theme=90"}},
    {menu_id(menu_button_colour_first + 0), {"set:current_theme=2"}},
    {menu_id(menu_button_colour_first + 1), {"set:current_theme=40"}},
    {menu_id(menu_button_colour_first + 2), {"set:current_theme=0"}},
    {menu_id(menu_button_colour_first + 3), {"set:current_theme=50"}},
    {menu_id(menu_button_colour_first + 4), {"set:current_theme=60"}},
    {menu_id(menu_button_colour_first + 5), {"set:current_theme=70"}},
    {menu_id(menu_button_colour_first + 6), {"set:current_theme=1"}},
    {menu_id(menu_button_colour_first + 7), {"set:current_theme=80"}},
    {menu_id(menu_button_colour_first + 8), {"set:current_theme=90"}},
    {menu_id(menu_background_style_first + 0), {"set:theme_bg_setting=0"}},
    {menu_id(menu_background_style_first + 1), {"set:theme_bg_setting=1"}},
    {menu_id(menu_background_style_first + 2), {"set:theme_bg_setting=2"}},
    {menu_id(menu_background_style_first + 3), {"set:theme_bg_setting=3"}},
    {menu_id(menu_background_style_first + 4), {"set:theme_bg_setting=5"}},
    {menu_id(menu_background_style_first + 5), {"set:theme_bg_setting=4"}},
    {menu_default_colours,
     {"set:current_theme=1", "set:current_background_theme=2", "set:theme_bg_setting=3", "window:repaint"}},
    {menu_font_colours_default, {"set:font_colors_setting=0"}},
    {menu_font_colours_zmud, {"set:font_colors_setting=2"}},
    {menu_font_colours_gmud, {"set:font_colors_setting=3"}},
    {menu_font_colours_bright, {"set:font_colors_setting=1"}},
    {menu_bigger_font, {"window:font_size:1"}},
    {menu_smaller_font, {"window:font_size:-1"}},
    {menu_change_font, {"window:choose_font:text"}},
    {menu_change_button_font, {"window:choose_font:panel"}},
    {menu_automap, {"set:automap_display=0", "map_menu"}},
    {menu_docked_map, {"set:automap_docked=1", "window:redock"}},
    {menu_big_map, {"window:cell_size:13"}},
    {menu_medium_map, {"window:cell_size:9"}},
    {menu_small_map, {"window:cell_size:7"}},
    {menu_increase_map_size, {"window:zoom:1"}},
    {menu_decrease_map_size, {"window:zoom:-1"}},
    {menu_help_keyboard, {"screen:Keyboard controls you can use with this client:"}},
    {menu_help_basic_commands, {"sent:help\n"}, true},
    {menu_help_more_commands, {"sent:help me\n"}, true},
    {menu_web_main, {"browser:http://www.game.test/?pv"}},
    {menu_web_forums, {"browser:http://www.game.test/forum"}},
    {menu_web_guides, {"browser:http://www.game.test/guides?pv"}},
    {menu_web_help_search, {"browser:http://help.game.test:8080/help"}},
    {menu_web_maps, {"browser:http://www.game.test/maps?pv"}},
    {menu_web_shops, {"browser:http://help.game.test:8080/shops"}},
    {menu_web_spells, {"browser:http://help.game.test:8080/spells"}},
    {menu_web_quests, {"browser:http://www.game.test/quests?pv"}},
    {menu_web_areas, {"browser:http://help.game.test:8080/areas"}},
    {menu_web_rules, {"browser:http://help.game.test:8080/rules"}},
    {menu_web_commands, {"browser:http://help.game.test:8080/commands"}},
    {menu_web_socials, {"browser:http://help.game.test:8080/socials"}},
    {menu_web_faq, {"browser:http://help.game.test:8080/faq"}},
    {menu_web_changes, {"browser:http://help.game.test:8080/changes"}},
    {menu_help_about, {"screen:Sable Rune Client Version: "}},
    {menu_speech, {"set:speech_enable=1"}},
    {menu_speech_game_text, {"set:speech_game_text=1"}},
    {menu_speech_channels, {"set:speech_channels=1"}},
    {menu_high_contrast, {"set:high_contrast=1", "set:current_theme=100", "window:repaint"}},
};

// Each case gets its own fixture, so every item starts from the same default settings and one
// case's toggles cannot leak into the next.
TEST(MenuDispatch, EveryItemReachesItsAction) {
    for (const menu_case &c : menu_cases) {
        menu_fixture f;
        fake_link *link = nullptr;
        if (c.logged_in) {
            link = f.connect_and_authenticate();
            f.window->set_login_state(login_state_logged_in);
        }
        // Clears the calls made while connecting, so only what the menu item causes is checked.
        f.ui.forget();
        f.window->run_menu(c.id, f.menu);
        // Without this tick the browser effects would not be recorded, since those requests wait
        // for the timer.
        f.window->on_timer(); // queued requests (the browser) run at the tick
        for (const std::string &effect : c.effects) {
            bool seen;
            // A prefix picks the check: "screen:" text is a substring match on the display, so the
            // about text passes whatever follows it; "sent:" counts exact blocks on the link and
            // fails when no link was made; anything else must be a recorded call.
            if (effect.compare(0, 7, "screen:") == 0)
                seen = f.ui.screen.find(effect.substr(7)) != std::string::npos;
            else if (effect.compare(0, 5, "sent:") == 0)
                seen = link && std::count(link->text_blocks.begin(), link->text_blocks.end(), effect.substr(5));
            else
                seen = f.ui.called(effect);
            // Prints the item id with the missing effect, since one loop covers every case.
            EXPECT_TRUE(seen) << "menu item " << c.id << ": no " << effect;
        }
    }
}

// Checks the table both ways: no id appears twice, and every id from menu_file_connect to
// menu_help_about has a case and an action.
TEST(MenuDispatch, EveryMenuItemHasOneCase) {
    std::set<int> covered;
    // insert returns false in .second when the id is already in the set, which marks a duplicate
    // case.
    for (const menu_case &c : menu_cases)
        EXPECT_TRUE(covered.insert(c.id).second) << "two cases for " << c.id;
    // The loop walks the ids as plain integers, so it relies on that range having no gaps; items
    // after menu_help_about, such as the speech items, are covered by the table but not required
    // here.
    for (int id = menu_file_connect; id <= menu_help_about; id++) {
        EXPECT_TRUE(covered.count(id)) << "no case for menu item " << id;
        EXPECT_NE(menu_command_for(id).action, menu_action::none) << id;
    }
    // Ids outside the menu bar's range, such as the popup items, must map to no action.
    EXPECT_EQ(menu_command_for(menu_popups_not_connected).action, menu_action::none);
    EXPECT_EQ(menu_command_for(menu_popup_first).action, menu_action::none);
}

// A check item toggles: a second choice puts the setting back.
TEST(MenuDispatch, CheckItemsToggleBackAndForth) {
    // Two choices of local echo go 1 to 0 to 1, so both the setting and the mark end where they
    // began.
    menu_fixture f;
    f.window->run_menu(menu_local_echo, f.menu);
    f.window->run_menu(menu_local_echo, f.menu);
    EXPECT_EQ(f.ui.settings[ck_local_echo], 1);
    EXPECT_EQ(f.menu.marks[menu_local_echo], 1);
    // Music starts on in the fixture, so one choice turns its mark off.
    f.window->run_menu(menu_enable_music, f.menu);
    EXPECT_EQ(f.menu.marks[menu_enable_music], 0);
}

// "Docked Map" is its own action: a hidden automap is shown first, then the
// docking flips, the map re-docks and the window lays out.
TEST(MenuDispatch, DockedMapShowsTheAutomapFirst) {
    // Both settings start off, so the first choice has to show the map and then dock it.
    menu_fixture f;
    f.ui.settings[ck_automap_display] = 0;
    f.ui.settings[ck_automap_docked] = 0;
    f.window->construction_finished();
    f.window->run_menu(menu_docked_map, f.menu);
    EXPECT_EQ(f.ui.settings[ck_automap_display], 1);
    EXPECT_EQ(f.ui.settings[ck_automap_docked], 1);
    // Flushes may fall between any of the steps, so they are dropped and only the order of the
    // remaining calls is compared.
    std::vector<std::string> order;
    for (const std::string &c : f.ui.calls)
        if (c != "flush")
            order.push_back(c);
    EXPECT_EQ(order, (std::vector<std::string>{"set:automap_display=1", "map_menu", "set:automap_docked=1",
                                               "window:redock"}));
    EXPECT_EQ(f.menu.marks[menu_automap], 1);
    EXPECT_EQ(f.menu.marks[menu_docked_map], 1);
    // The layout is not done during run_menu; it only shows up after the next tick.
    f.ui.forget();
    f.window->on_timer();
    EXPECT_TRUE(f.ui.called("lay_out"));

    // The second choice undocks; the map is already shown, so no "map_menu" call is expected.
    f.ui.forget();
    f.window->run_menu(menu_docked_map, f.menu);
    EXPECT_EQ(f.ui.settings[ck_automap_docked], 0);
    EXPECT_EQ(f.ui.settings[ck_automap_display], 1) << "undocking keeps the map shown";
    EXPECT_FALSE(f.ui.called("map_menu"));
    EXPECT_EQ(f.menu.marks[menu_docked_map], 0);
}

// The marks follow the settings; a value that no radio item selects ticks
// the first item of its group.
TEST(MenuDispatch, MarksFollowTheSettings) {
    // One radio setting value and the item that must be the only tick in its group; values 7, 9, 3
    // and 8 match no item and fall back to the group's first item.
    struct mark_case {
        config_key key;
        int value;
        int ticked;
    } cases[] = {
        {ck_current_layout, 1, menu_layout_left_top},
        {ck_current_layout, 7, menu_layout_embedded},
        {ck_group_status_display, 1, menu_group_vertical},
        {ck_group_status_display, 9, menu_group_off},
        {ck_current_theme, 40, menu_id(menu_button_colour_first + 1)},
        {ck_current_theme, 3, menu_button_colour_first},
        {ck_current_background_theme, 90, menu_background_colour_last},
        {ck_theme_bg_setting, 4, menu_background_style_last},
        {ck_theme_bg_setting, 5, menu_id(menu_background_style_first + 4)},
        {ck_font_colors_setting, 1, menu_font_colours_bright},
        {ck_font_colors_setting, 8, menu_font_colours_default},
    };
    // A fresh fixture per row, so marks holds only what set_check_marks ticked for this value.
    for (const mark_case &c : cases) {
        menu_fixture f;
        f.ui.settings[c.key] = c.value;
        f.window->set_check_marks(f.menu);
        EXPECT_EQ(f.menu.marks[c.ticked], 1) << config_key_table[c.key].element << " " << c.value;
        // Any other radio item with the same key that got a tick is a failure; ticks for other
        // keys are ignored here.
        for (const auto &mark : f.menu.marks) {
            const menu_setting *item = find_menu_setting(mark.first);
            if (item && item->kind == menu_setting_kind::radio && item->key == c.key && mark.first != c.ticked)
                ADD_FAILURE() << "item " << mark.first << " also ticked";
        }
    }
    // Non-radio items: docked map and the sounds switch are set here, while music, local echo and
    // direction buttons keep their starting values of 1, 1 and 0.
    menu_fixture f;
    f.ui.settings[ck_automap_docked] = 1;
    f.ui.switches[system_switch::sounds] = 0;
    f.window->set_check_marks(f.menu);
    EXPECT_EQ(f.menu.marks[menu_docked_map], 1);
    EXPECT_EQ(f.menu.marks[menu_enable_sounds], 0);
    EXPECT_EQ(f.menu.marks[menu_enable_music], 1);
    EXPECT_EQ(f.menu.marks[menu_local_echo], 1);
    EXPECT_EQ(f.menu.marks[menu_direction_buttons], 0);
}

} // namespace
