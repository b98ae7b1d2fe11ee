// The shortcut table: what each command line shortcut does to the window.
#include "session/shortcut_actions.h"

#include "session/menu_ids.h"

#include <gtest/gtest.h>

namespace {

using a = command_action;
using k = shortcut_effect_kind;

// Builds the key result that shortcut_effect_for reads: the action plus its amount, which stays 0
// for actions that carry none, such as page_down_or_follow or find.
command_key_result action(command_action act, int amount = 0) {
    command_key_result r;
    r.action = act;
    r.amount = amount;
    return r;
}

// Packs the four window measurements shortcut_effect_for consults into one state, so each table
// row can name a whole window by one shared constant.
shortcut_state state(int channel_height, int input_height, int group, int half_page) {
    shortcut_state s;
    s.channel_window_height = channel_height;
    s.input_height = input_height;
    s.group_status_display = group;
    s.main_half_page = half_page;
    return s;
}

// A mid-range window: every step stays inside its limits, so channel height 25+5 gives 30, input
// 48-12 gives 36 and 48+12 gives 60, and a half page moves 7 lines.
const shortcut_state normal = state(25, 48, 0, 7);
// At the top and bottom of the ranges: channel 78+5 is held at 80, input 30-12=18 is raised to 24,
// and a group value of 1 turns Control+Shift+2 into the group-off menu item.
const shortcut_state high = state(78, 30, 1, 0); // half page 0: a display lower than a line
// At the other ends: channel 12-5=7 is raised to 10, and input 795+12 is held at the table's upper
// bound for the input height.
const shortcut_state low = state(12, 795, 0, 7);

TEST(ShortcutActions, ScrollingThePageAndLines) {
    struct row {
        const char *name;
        command_key_result act;
        const shortcut_state &s;
        int lines;
    } rows[] = {
        {"Page Up and Control+Up: half a page up", action(a::scroll_pages, -1), normal, -7},
        {"Control+Down: half a page down", action(a::scroll_pages, 1), normal, 7},
        {"Page Down: half a page down", action(a::page_down_or_follow), normal, 7},
        {"paging a tiny display moves a line", action(a::scroll_pages, -1), high, -1},
        {"Control+Shift+Up and Page Up: two lines", action(a::scroll_lines, -2), normal, -2},
        {"Control+Shift+Down and Page Down: two lines", action(a::scroll_lines, 2), normal, 2},
    };
    // Each expectation streams the row's name, so a failure names the shortcut rather than an
    // index into the table.
    for (const row &r : rows) {
        const shortcut_effect e = shortcut_effect_for(r.act, r.s);
        EXPECT_EQ(e.kind, k::scroll_main) << r.name;
        EXPECT_EQ(e.lines, r.lines) << r.name;
    }
}

// Checks that size shortcuts come out as setting changes whose values are already clamped to the
// limits the rows expect, never as raw sums.
TEST(ShortcutActions, SizesStayInTheirRanges) {
    // The expected cap is read from the configuration table instead of being written as a number,
    // so the row keeps passing if the table's upper bound changes.
    const int input_high = config_key_table[ck_input_height].high;
    struct row {
        const char *name;
        command_key_result act;
        const shortcut_state &s;
        config_key key;
        int value;
    } rows[] = {
        {"Control+Shift++", action(a::channel_height, 5), normal, ck_channel_window_height, 30},
        {"Control+Shift++ stops at 80", action(a::channel_height, 5), high, ck_channel_window_height, 80},
        {"Control+Shift+- stops at 10", action(a::channel_height, -5), low, ck_channel_window_height, 10},
        {"Control+Shift+[", action(a::input_height, -12), normal, ck_input_height, 36},
        {"Control+Shift+[ stops at 24", action(a::input_height, -12), high, ck_input_height, 24},
        {"Control+Shift+]", action(a::input_height, 12), normal, ck_input_height, 60},
        {"Control+Shift+] stays loadable", action(a::input_height, 12), low, ck_input_height, input_high},
    };
    for (const row &r : rows) {
        const shortcut_effect e = shortcut_effect_for(r.act, r.s);
        EXPECT_EQ(e.kind, k::set_setting) << r.name;
        EXPECT_EQ(e.key, r.key) << r.name;
        EXPECT_EQ(e.value, r.value) << r.name;
    }
}

// Feature toggles depend on the state only for 2, which picks between turning the group display on
// vertically and turning it off from the group value; 6 has no menu item and is checked in the
// next test.
TEST(ShortcutActions, MenuItemsTheShortcutsRun) {
    struct row {
        const char *name;
        command_key_result act;
        const shortcut_state &s;
        menu_id menu;
    } rows[] = {
        {"Control+M", action(a::toggle_automap), normal, menu_automap},
        {"Control+P", action(a::toggle_hpbar), normal, menu_hp_bar},
        {"Control+F", action(a::find), normal, menu_file_find},
        {"Alt+C", action(a::high_contrast), normal, menu_high_contrast},
        {"Alt+S", action(a::speech_status), normal, menu_speak_status},
        {"Control++", action(a::font_bigger), normal, menu_bigger_font},
        {"Control+-", action(a::font_smaller), normal, menu_smaller_font},
        {"Control+Shift+1", action(a::feature_toggle, 1), normal, menu_automap},
        {"Control+Shift+2 with the group off", action(a::feature_toggle, 2), normal, menu_group_vertical},
        {"Control+Shift+2 with the group on", action(a::feature_toggle, 2), high, menu_group_off},
        {"Control+Shift+3", action(a::feature_toggle, 3), normal, menu_hp_bar},
        {"Control+Shift+4", action(a::feature_toggle, 4), normal, menu_enemy_hp_bar},
        {"Control+Shift+5", action(a::feature_toggle, 5), normal, menu_exp_bar},
        {"Control+Shift+7", action(a::feature_toggle, 7), normal, menu_function_key_buttons},
        {"Control+Shift+8", action(a::feature_toggle, 8), normal, menu_popup_buttons},
        {"Control+Shift+9", action(a::feature_toggle, 9), normal, menu_main_scrollbar},
    };
    for (const row &r : rows) {
        const shortcut_effect e = shortcut_effect_for(r.act, r.s);
        EXPECT_EQ(e.kind, k::run_menu) << r.name;
        EXPECT_EQ(e.menu, r.menu) << r.name;
    }
}

// Every row here runs against the normal state. Effects that send no bytes must leave bytes empty,
// and effects without a count must leave value at 0, so stray fields are caught as well as the
// kind.
TEST(ShortcutActions, BytesFollowingAndTheRest) {
    struct row {
        const char *name;
        command_key_result act;
        k kind;
        const char *bytes;
        int value;
    } rows[] = {
        {"Control+C with no selection breaks", action(a::copy_or_break), k::send_bytes, "\x03", 0},
        {"Control+D breaks", action(a::break_line), k::send_bytes, "\x03", 0},
        {"Control+\\ aborts", action(a::abort_line), k::send_bytes, "\x1a", 0},
        {"Control+S freezes", action(a::freeze), k::freeze_main, "", 0},
        {"Control+Q follows", action(a::unfreeze), k::follow_main, "", 0},
        {"Control+]", action(a::map_zoom_in), k::map_zoom, "", 1},
        {"Control+[", action(a::map_zoom_out), k::map_zoom, "", -1},
        {"Control+4", action(a::toggle_popup, 4), k::popup, "", 4},
        {"Control+Shift+6", action(a::feature_toggle, 6), k::nothing, "", 0},
        {"Escape leaves the window nothing yet", action(a::escape), k::nothing, "", 0},
    };
    // Bytes are compared as strings here, which checks the exact byte sequence each break or abort
    // key sends, not just its length.
    for (const row &r : rows) {
        const shortcut_effect e = shortcut_effect_for(r.act, normal);
        EXPECT_EQ(e.kind, r.kind) << r.name;
        EXPECT_EQ(e.bytes, r.bytes) << r.name;
        EXPECT_EQ(e.value, r.value) << r.name;
    }
}

} // namespace
