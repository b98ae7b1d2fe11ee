// Effects of the server's key/value events.
#include "session/tagged/server_events.h"

#include <cstring>

#include "core/log.h"
#include "core/string_buffer.h"
#include "core/word_utils.h"

server_events::server_events(tagged_display *main_display_in, tagged_panels *panels_in, tagged_window *window_in,
                             tagged_gauges *gauges_in, login_state *state_in)
    : main_display(main_display_in), panels(panels_in), window(window_in), gauges(gauges_in), state(state_in) {}

// The title and the configuration switch happen only when login_character_name finds a name in the
// value; the login state, history set and panel setup below run on every login event, even one
// without a name.
void server_events::on_login(const char *value) {
    string_buffer name;
    if (login_character_name(value, name)) {
        string_buffer title;
        title.append("Sable Rune - Player ");
        title.append(name.c_str());
        window->set_title(title.c_str());
        window->switch_character_config(name.c_str());
    }
    state->logged_in();
    // The view is read after switch_character_config, so the flags below come from the character
    // just switched to, not from the one before.
    tagged_config_view c = window->config();
    window->set_history_set("logged_in");
    window->set_keep_last_command(c.cmd_pushthrough);
    window->refresh_map_menu();
    panels->fkey_set_all_active(1);
    panels->status_bar_show(c.status_bar);
    panels->sky_bar_show(c.sky_bar);
    // The status display is shown when either the hit point bars or the experience display is
    // enabled; the enemy bar alone does not show it here.
    panels->status_show(c.hpbar_enable || c.exp_display);
    panels->status_set_switches(c.enemy_hpbar_enable, c.exp_display, c.hpbar_enable);
    window->set_password_mode(0);
    window->request_layout();
}

// With no text the number carries the exits; "on" and "off" only enable or disable the buttons and
// leave their lit state and the automap as they were.
void server_events::on_dirs(const char *value, int number) {
    if (!value) {
        // Only the ten exit bits mean anything; the rest of a server number
        // is ignored so that it never lights a button that does not exist.
        int exits = number & all_exits_mask;
        panels->direction_enable_all(1);
        // Example: number 0x1105 masks to 0x105, lighting index 1 (0x1), index 4 (0x4) and index 8
        // (0x100) and leaving the other seven buttons unlit.
        for (int i = 0; i < tagged_panels::movement_button_count; i++)
            panels->direction_set_lit(i, (exits & movement_direction_bits[i]) != 0);
        panels->automap_set_exits(exits);
    } else if (word_equal(value, "on")) {
        panels->direction_enable_all(1);
    } else if (word_equal(value, "off")) {
        panels->direction_enable_all(0);
    } else if (log_level >= 2) {
        log_printf("Warning in vesk_mw::process_tagged_data(), bad dirs string '%s'.\n", value);
    }
}

void server_events::on_event(const char *value) {
    if (!value)
        return;
    // word_equal lets the flash description follow the word; next_arg returns it, and a missing
    // description becomes an empty string.
    if (word_equal(value, "colorflash")) {
        if (window->config().colorflash_enable) {
            const char *description = next_arg(value);
            main_display->parse_colorflash(description ? description : "");
        }
    } else if (!strcmp(value, "newcreate")) {
        state->new_character();
    } else if (!strcmp(value, "logoff")) {
        state->logging_off();
    } else if (log_level >= 2) {
        log_printf("Warning in vesk_mw::process_tagged_data(), got unhandled event '%s'.\n", value);
    }
}

void server_events::on_walkfail(int number) {
    // Only 0 to walk_direction_count - 1 reach the automap, so 8 or -1 is logged and dropped.
    if (number < 0 || number >= walk_direction_count) {
        if (log_level >= 2)
            log_printf("Warning in vesk_mw::process_rx_kv_pair(), walkfail direction %d out of range.\n", number);
        return;
    }
    panels->automap_walk_fail(number);
}

void server_events::process_rx_kv_pair(const char *key, const char *value, int number) {
    // An empty value is folded into null here, so every handler below checks only for null: an
    // empty uuid is logged, not stored, and an empty area name shows as "(null)".
    if (value && !*value)
        value = nullptr;
    if (!strcmp(key, "login")) {
        on_login(value);
    } else if (!strcmp(key, "dirs")) {
        on_dirs(value, number);
    } else if (!strcmp(key, "event")) {
        on_event(value);
    } else if (!strcmp(key, "uuid")) {
        if (value)
            window->set_uuid(value);
        else if (log_level >= 2)
            log_printf("Warning in vesk_mw::process_rx_kv_pair(), empty uuid ignored.\n");
    } else if (!strcmp(key, "areaname")) {
        panels->automap_set_area_name(value ? value : "(null)");
    } else if (!strcmp(key, "walkfail")) {
        on_walkfail(number);
    } else if (!strcmp(key, "combat")) {
        panels->automap_set_combat(1);
    } else if (!strcmp(key, "ncombat")) {
        panels->automap_set_combat(0);
        // Leaving combat also clears the enemy gauge back to "(no enemy)".
        gauges->reset_enemy();
    } else if (!strcmp(key, "bclear")) {
        panels->hint_clear_all();
    } else if (!strcmp(key, "config")) {
        // A null value reaches the window as an empty command string.
        window->config_cmd_process(value ? value : "");
    } else if (log_level >= 2) {
        log_printf("Warning in vesk_mw::process_rx_kv_pair(), no handler for key '%s', value '%s'.\n", key,
                   value ? value : "(null)");
    }
}
