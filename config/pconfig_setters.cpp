// PConfig's setters: one table says, per key, whether an unchanged value is
// ignored, which menu item mirrors it, whether the window lays itself out
// again, and what else has to follow the new value.
#include "config/pconfig.h"

using namespace pconfig_menu;

namespace {

struct value_to_menu {
    int value;
    int menu;
};

void tick_radio(pconfig_hooks &w, const value_to_menu *map, int count, int value) {
    for (int i = 0; i < count; i++)
        if (map[i].value == value)
            w.check_menu_item(map[i].menu, 1);
}

const value_to_menu background_theme_menu[] = {{2, 38}, {40, 39}, {0, 40}, {50, 41}, {60, 42},
                                               {70, 43}, {1, 44}, {80, 45}, {90, 46}};
const value_to_menu background_style_menu[] = {{0, 56}, {1, 57}, {2, 58}, {3, 59}, {4, 61}, {5, 60}};
const value_to_menu button_theme_menu[] = {{2, 47}, {40, 48}, {0, 49}, {50, 50}, {60, 51},
                                           {70, 52}, {1, 53}, {80, 54}, {90, 55}};
const value_to_menu layout_menu[] = {{0, menu_layout_0}, {1, menu_layout_1}, {2, menu_layout_2}};
const value_to_menu group_menu[] = {{0, menu_group_off}, {1, menu_group_vertical}, {2, menu_group_horizontal}};

#define COUNT(a) static_cast<int>(sizeof(a) / sizeof((a)[0]))

void status_panels(PConfig &c, int) {
    pconfig_hooks &w = c.window();
    int hp = c.get(ck_hpbar_enable), exp = c.get(ck_exp_display), enemy = c.get(ck_enemy_hpbar_enable);
    w.update_status_display(hp, exp, enemy);
    if (w.login_state() == 2)
        w.show_status_display(hp || exp || enemy);
}

void background_theme(PConfig &c, int v) {
    tick_radio(c.window(), background_theme_menu, COUNT(background_theme_menu), v);
    c.window().apply_background_theme();
}

void background_style(PConfig &c, int v) {
    tick_radio(c.window(), background_style_menu, COUNT(background_style_menu), v);
    c.window().apply_background_theme();
}

void button_theme(PConfig &c, int v) {
    tick_radio(c.window(), button_theme_menu, COUNT(button_theme_menu), v);
    c.window().apply_button_theme();
}

void layout(PConfig &c, int v) {
    tick_radio(c.window(), layout_menu, COUNT(layout_menu), v);
    c.window().apply_layout(v);
}

void group_display(PConfig &c, int v) {
    tick_radio(c.window(), group_menu, COUNT(group_menu), v);
    if (v == 0)
        c.window().hide_group_display();
}

void channel_window(PConfig &c, int v) { c.window().show_channel_window(v); }
void tooltips(PConfig &c, int v) { c.window().apply_button_tooltips(v); }
void pushthrough(PConfig &c, int v) { c.window().apply_cmd_pushthrough(v); }
void compact(PConfig &c, int v) { c.window().apply_compact_mode(v); }
void ansi_scheme(PConfig &c, int v) { c.window().select_ansi_scheme(v); }
void keypad(PConfig &c, int v) { c.window().apply_keypad_walking(v); }
void scrollbar(PConfig &c, int v) { c.window().apply_scrollbar(v); }
void hotlinks(PConfig &c, int v) { c.window().apply_url_hotlinking(v); }

void sky_bar(PConfig &c, int v) {
    if (c.window().login_state() == 2)
        c.window().show_sky_bar(v);
}

void status_bar(PConfig &c, int v) {
    if (c.window().login_state() == 2)
        c.window().show_status_bar(v);
}

struct setter_rule {
    config_key key;
    int only_if_changed;
    int menu; // check item mirroring the value, 0 for none
    int relayout;
    void (*effect)(PConfig &, int);
};

const setter_rule setter_table[] = {
    {ck_current_background_theme, 1, 0, 0, background_theme},
    {ck_theme_bg_setting, 1, 0, 0, background_style},
    {ck_current_theme, 1, 0, 0, button_theme},
    {ck_button_tooltips, 0, menu_tooltips, 0, tooltips},
    {ck_channel_window_height, 0, 0, 1, nullptr},
    {ck_channel_window_enable, 1, 0, 1, channel_window},
    {ck_colorflash_enable, 0, menu_colorflash, 0, nullptr},
    {ck_cmd_pushthrough, 0, menu_cmd_pushthrough, 0, pushthrough},
    {ck_cmd_separator, 0, menu_cmd_separator, 0, nullptr},
    {ck_compact_mode, 0, menu_compact_mode, 0, compact},
    {ck_direction_button_enable, 1, menu_direction_buttons, 1, nullptr},
    {ck_enemy_hpbar_enable, 1, menu_enemy_hpbar, 1, status_panels},
    {ck_exp_display, 1, menu_exp_display, 1, status_panels},
    {ck_hpbar_enable, 1, menu_hpbar, 1, status_panels},
    {ck_fkey_button_display, 1, menu_fkey_buttons, 1, nullptr},
    {ck_font_colors_setting, 1, 0, 0, ansi_scheme},
    {ck_group_status_display, 1, 0, 1, group_display},
    {ck_group_status_inverted_bars, 0, menu_group_inverted, 0, nullptr},
    {ck_hint_button_enable, 1, menu_hint_buttons, 1, nullptr},
    {ck_input_height, 0, 0, 1, nullptr},
    {ck_keypad_walking, 0, menu_keypad_walking, 0, keypad},
    {ck_current_layout, 1, 0, 0, layout},
    {ck_local_echo, 0, menu_local_echo, 0, nullptr},
    {ck_locking_scrollback_enable, 0, menu_locking_scrollback, 0, nullptr},
    {ck_mw_scrollbar_enable, 1, menu_scrollbar, 1, scrollbar},
    {ck_popup_display, 1, menu_popup_display, 1, nullptr},
    {ck_sky_bar, 1, menu_sky_bar, 1, sky_bar},
    {ck_status_bar, 1, menu_status_bar, 1, status_bar},
    {ck_url_hotlinking, 0, menu_url_hotlinking, 0, hotlinks},
    // automap_docked, automap_display, automap_size, channel_window_dupe and
    // the font sizes are stored without side effects.
};

} // namespace

void PConfig::set(config_key key, int value) {
    if (key < 0 || key >= config_key_count)
        return;
    // A value from a menu or a server command obeys the same range rule as a
    // value from a file.
    value = config_key_checked(config_key_table[key], value);
    const setter_rule *rule = nullptr;
    for (const setter_rule &r : setter_table)
        if (r.key == key)
            rule = &r;
    if (rule && rule->only_if_changed && current_config->get(key) == value)
        return;
    current_config->set(key, value);
    if (!rule)
        return;
    if (rule->menu)
        hooks->check_menu_item(rule->menu, value);
    if (rule->effect)
        rule->effect(*this, value);
    if (rule->relayout)
        hooks->request_relayout();
}
