// What a command line shortcut does to the window, without the toolkit: the
// key map (text/command_line_keys.h) names the shortcut, this table turns it
// into one effect (a setting, a menu item, a scroll of the main display,
// bytes for the server); the window carries the effect out.
#pragma once

#include "config/config_keys.h"
#include "config/menu_ids.h"
#include "text/command_line_keys.h"

#include <string>

// The settings and sizes a shortcut's effect depends on.
struct shortcut_state {
    int channel_window_height = 25;
    int input_height = 48;
    int group_status_display = 0;
    // Half a page of the main display, in lines (at least 1).
    int main_half_page = 1;
};

enum class shortcut_effect_kind {
    nothing,
    set_setting, // store `value` under `key`, then lay the window out again
    run_menu,    // the menu item `menu`
    scroll_main, // freeze the main display and scroll `lines` (negative = older)
    freeze_main,
    follow_main,
    send_bytes,  // `bytes` straight to the server
    map_zoom,    // automap zoom by `value` (+1 in, -1 out), then lay out
    popup,       // toggle the `value`-th popup
    speech,      // a speech key: `speech` says which
    channel_tab, // the channel tab `value` steps away (+1 next, -1 previous)
};

enum class speech_key { none, review, repeat, silence };

struct shortcut_effect {
    shortcut_effect_kind kind = shortcut_effect_kind::nothing;
    config_key key = config_key_count;
    int value = 0;
    menu_id menu{}; // no item
    int lines = 0;
    std::string bytes;
    speech_key speech = speech_key::none; // `lines` is the review step
};

// Sizes a shortcut may set.
const int channel_window_height_min = 10;
const int channel_window_height_max = 80;
const int input_height_min = 24;
// The largest input height the configuration keeps (its range rule).
int input_height_max();

shortcut_effect shortcut_effect_for(const command_key_result &action, const shortcut_state &state);
