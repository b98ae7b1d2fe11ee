// The shortcut table: what each command line shortcut does to the window.
#include "session/shortcut_actions.h"

#include "session/menu_ids.h"

#include <gtest/gtest.h>

namespace {

command_key_result action(command_action a, int amount = 0) {
    command_key_result r;
    r.action = a;
    r.amount = amount;
    return r;
}

TEST(ShortcutActions, Table) {
    using a = command_action;
    using k = shortcut_effect_kind;
    shortcut_state normal;
    normal.channel_window_height = 25;
    normal.input_height = 48;
    normal.main_half_page = 7;
    shortcut_state edges = normal;
    edges.channel_window_height = 78;
    edges.input_height = 30;
    edges.group_status_display = 1;
    edges.main_half_page = 0; // a display smaller than a line still moves
    shortcut_state tiny = normal;
    tiny.channel_window_height = 12;
    tiny.input_height = config_key_table[ck_input_height].high - 5;
    struct row {
        const char *name;
        command_key_result action;
        const shortcut_state &state;
        k kind;
        int value_or_lines;    // setting value, scroll lines, zoom step or popup
        config_key key;        // for set_setting
        menu_id menu;          // for run_menu
        const char *bytes;     // for send_bytes
    };
    const row rows[] = {
        {"Page Up: half a page up", action(a::scroll_pages, -1), normal, k::scroll_main, -7, config_key_count, {}, nullptr},
        {"Control+Down: half a page down", action(a::scroll_pages, 1), normal, k::scroll_main, 7, config_key_count, {}, nullptr},
        {"Page Down: half a page down", action(a::page_down_or_follow), normal, k::scroll_main, 7, config_key_count, {}, nullptr},
        {"paging a tiny display moves a line", action(a::scroll_pages, -1), edges, k::scroll_main, -1, config_key_count, {}, nullptr},
        {"Control+Shift+Up: two lines", action(a::scroll_lines, -2), normal, k::scroll_main, -2, config_key_count, {}, nullptr},
        {"Control+Shift+Page Down: two lines", action(a::scroll_lines, 2), normal, k::scroll_main, 2, config_key_count, {}, nullptr},
        {"Control+C without selections breaks", action(a::copy_or_break), normal, k::send_bytes, 0, config_key_count, {}, "\x03"},
        {"Control+D breaks", action(a::break_line), normal, k::send_bytes, 0, config_key_count, {}, "\x03"},
        {"Control+\\ aborts", action(a::abort_line), normal, k::send_bytes, 0, config_key_count, {}, "\x1a"},
        {"Control+S freezes", action(a::freeze), normal, k::freeze_main, 0, config_key_count, {}, nullptr},
        {"Control+Q follows", action(a::unfreeze), normal, k::follow_main, 0, config_key_count, {}, nullptr},
        {"Control+M: the automap item", action(a::toggle_automap), normal, k::run_menu, 0, config_key_count, menu_automap, nullptr},
        {"Control+P: the HP bar item", action(a::toggle_hpbar), normal, k::run_menu, 0, config_key_count, menu_hp_bar, nullptr},
        {"Control++: Bigger Font", action(a::font_bigger), normal, k::run_menu, 0, config_key_count, menu_bigger_font, nullptr},
        {"Control+-: Smaller Font", action(a::font_smaller), normal, k::run_menu, 0, config_key_count, menu_smaller_font, nullptr},
        {"Control+Shift++", action(a::channel_height, 5), normal, k::set_setting, 30, ck_channel_window_height, {}, nullptr},
        {"Control+Shift++ stops at 80", action(a::channel_height, 5), edges, k::set_setting, 80, ck_channel_window_height, {}, nullptr},
        {"Control+Shift+- stops at 10", action(a::channel_height, -5), tiny, k::set_setting, 10, ck_channel_window_height, {}, nullptr},
        {"Control+Shift+[", action(a::input_height, -12), normal, k::set_setting, 36, ck_input_height, {}, nullptr},
        {"Control+Shift+[ stops at 24", action(a::input_height, -12), edges, k::set_setting, 24, ck_input_height, {}, nullptr},
        {"Control+Shift+]", action(a::input_height, 12), normal, k::set_setting, 60, ck_input_height, {}, nullptr},
        {"Control+Shift+] stays loadable", action(a::input_height, 12), tiny, k::set_setting,
         config_key_table[ck_input_height].high, ck_input_height, {}, nullptr},
        {"Control+]: zoom in", action(a::map_zoom_in), normal, k::map_zoom, 1, config_key_count, {}, nullptr},
        {"Control+[: zoom out", action(a::map_zoom_out), normal, k::map_zoom, -1, config_key_count, {}, nullptr},
        {"Control+4: the fourth popup", action(a::toggle_popup, 4), normal, k::popup, 4, config_key_count, {}, nullptr},
        {"Control+Shift+1: automap", action(a::feature_toggle, 1), normal, k::run_menu, 0, config_key_count, menu_automap, nullptr},
        {"Control+Shift+2 from off: vertical group", action(a::feature_toggle, 2), normal, k::run_menu, 0, config_key_count, menu_group_vertical, nullptr},
        {"Control+Shift+2 from on: group off", action(a::feature_toggle, 2), edges, k::run_menu, 0, config_key_count, menu_group_off, nullptr},
        {"Control+Shift+3: HP bar", action(a::feature_toggle, 3), normal, k::run_menu, 0, config_key_count, menu_hp_bar, nullptr},
        {"Control+Shift+4: enemy HP bar", action(a::feature_toggle, 4), normal, k::run_menu, 0, config_key_count, menu_enemy_hp_bar, nullptr},
        {"Control+Shift+5: experience bar", action(a::feature_toggle, 5), normal, k::run_menu, 0, config_key_count, menu_exp_bar, nullptr},
        {"Control+Shift+6: nothing", action(a::feature_toggle, 6), normal, k::nothing, 0, config_key_count, {}, nullptr},
        {"Control+Shift+7: function-key buttons", action(a::feature_toggle, 7), normal, k::run_menu, 0, config_key_count, menu_function_key_buttons, nullptr},
        {"Control+Shift+8: popup buttons", action(a::feature_toggle, 8), normal, k::run_menu, 0, config_key_count, menu_popup_buttons, nullptr},
        {"Control+Shift+9: main scroll bar", action(a::feature_toggle, 9), normal, k::run_menu, 0, config_key_count, menu_main_scrollbar, nullptr},
        {"Escape leaves the main display to the line", action(a::escape), normal, k::nothing, 0, config_key_count, {}, nullptr},
    };
    for (const row &r : rows) {
        const shortcut_effect e = shortcut_effect_for(r.action, r.state);
        ASSERT_EQ(e.kind, r.kind) << r.name;
        switch (r.kind) {
        case k::scroll_main:
            EXPECT_EQ(e.lines, r.value_or_lines) << r.name;
            break;
        case k::set_setting:
            EXPECT_EQ(e.key, r.key) << r.name;
            EXPECT_EQ(e.value, r.value_or_lines) << r.name;
            break;
        case k::run_menu:
            EXPECT_EQ(e.menu, r.menu) << r.name;
            break;
        case k::send_bytes:
            EXPECT_EQ(e.bytes, r.bytes) << r.name;
            break;
        case k::map_zoom:
        case k::popup:
            EXPECT_EQ(e.value, r.value_or_lines) << r.name;
            break;
        default:
            break;
        }
    }
}

} // namespace
