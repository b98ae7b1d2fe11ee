// PConfig's setters: one table says, per key, whether an unchanged value is
// ignored, which menu item mirrors it, whether the window lays itself out
// again, and what else has to follow the new value.
#include "config/pconfig.h"

#include "config/menu_settings.h"

namespace {

// Ticks the radio item of the value; a value no item selects ticks nothing.
void tick_radio(pconfig_hooks &w, config_key key, int value) {
    if (int id = radio_menu_for(key, value, false))
        w.check_menu_item(id, 1);
}

void status_panels(PConfig &c, int) {
    pconfig_hooks &w = c.window();
    int hp = c.get(ck_hpbar_enable), exp = c.get(ck_exp_display), enemy = c.get(ck_enemy_hpbar_enable);
    w.update_status_display(hp, exp, enemy);
    if (w.character_logged_in())
        w.show_status_display(hp || exp || enemy);
}

void background_theme(PConfig &c, int v) {
    tick_radio(c.window(), ck_current_background_theme, v);
    c.window().apply_background_theme();
}

void background_style(PConfig &c, int v) {
    tick_radio(c.window(), ck_theme_bg_setting, v);
    c.window().apply_background_theme();
}

void button_theme(PConfig &c, int v) {
    tick_radio(c.window(), ck_current_theme, v);
    c.window().apply_button_theme();
}

void layout(PConfig &c, int v) {
    tick_radio(c.window(), ck_current_layout, v);
    c.window().apply_layout(v);
}

void group_display(PConfig &c, int v) {
    tick_radio(c.window(), ck_group_status_display, v);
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
void scrollback_lines(PConfig &c, int v) { c.window().apply_scrollback_lines(v); }

void sky_bar(PConfig &c, int v) {
    if (c.window().character_logged_in())
        c.window().show_sky_bar(v);
}

void status_bar(PConfig &c, int v) {
    if (c.window().character_logged_in())
        c.window().show_status_bar(v);
}

struct setter_rule {
    config_key key;
    int only_if_changed;
    int mark; // 1: the check item that mirrors the key is ticked
    int relayout;
    void (*effect)(PConfig &, int);
};

const setter_rule setter_table[] = {
    {ck_current_background_theme, 1, 0, 0, background_theme},
    {ck_theme_bg_setting, 1, 0, 0, background_style},
    {ck_current_theme, 1, 0, 0, button_theme},
    {ck_button_tooltips, 0, 1, 0, tooltips},
    {ck_channel_window_height, 0, 0, 1, nullptr},
    {ck_channel_window_enable, 1, 0, 1, channel_window},
    {ck_colorflash_enable, 0, 1, 0, nullptr},
    {ck_cmd_pushthrough, 0, 1, 0, pushthrough},
    {ck_cmd_separator, 0, 1, 0, nullptr},
    {ck_compact_mode, 0, 1, 0, compact},
    {ck_direction_button_enable, 1, 1, 1, nullptr},
    {ck_enemy_hpbar_enable, 1, 1, 1, status_panels},
    {ck_exp_display, 1, 1, 1, status_panels},
    {ck_hpbar_enable, 1, 1, 1, status_panels},
    {ck_fkey_button_display, 1, 1, 1, nullptr},
    {ck_font_colors_setting, 1, 0, 0, ansi_scheme},
    {ck_group_status_display, 1, 0, 1, group_display},
    {ck_group_status_inverted_bars, 0, 1, 0, nullptr},
    {ck_hint_button_enable, 1, 1, 1, nullptr},
    {ck_input_height, 0, 0, 1, nullptr},
    {ck_keypad_walking, 0, 1, 0, keypad},
    {ck_current_layout, 1, 0, 0, layout},
    {ck_local_echo, 0, 1, 0, nullptr},
    {ck_locking_scrollback_enable, 0, 1, 0, nullptr},
    {ck_mw_scrollbar_enable, 1, 1, 1, scrollbar},
    {ck_popup_display, 1, 1, 1, nullptr},
    {ck_sky_bar, 1, 1, 1, sky_bar},
    {ck_status_bar, 1, 1, 1, status_bar},
    {ck_url_hotlinking, 0, 1, 0, hotlinks},
    {ck_scrollback_lines, 1, 0, 0, scrollback_lines},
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
    if (rule->mark)
        hooks->check_menu_item(check_menu_for(key), value);
    if (rule->effect)
        rule->effect(*this, value);
    if (rule->relayout)
        hooks->request_relayout();
}
