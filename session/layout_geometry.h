// Where the main window's children go for a client size and the settings:
// the three layouts ("Embedded", "Left Top", "Left Bottom"), the right button
// column, the bottom button row and the stack above it.
#pragma once

struct layout_rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool shown = false;
};

struct layout_inputs {
    int client_width = 0, client_height = 0;
    int layout = 2; // current_layout
    bool direction_buttons = false, hint_buttons = true;
    bool fkey_buttons = true, popup_buttons = true;
    bool status_bar = true;
    bool hpbar = true, enemy_hpbar = true, exp_bar = true;
    int input_height = 48;
    bool logged_in = false; // login_state 2
    bool channel_window = false;
    int channel_window_height = 25; // percent
    bool automap_docked = true, automap_display = true;
    int automap_width = 0, automap_height = 0;
    int group_mode = 1;   // group_status_display 0, 1, 2
    int group_height = 0; // the group display's own computed height
    int fkey_preferred_width = 0;
};

struct layout_result {
    layout_rect direction_buttons, hint_buttons;
    layout_rect automap, group; // in the window (layouts 1 and 2 only)
    layout_rect fkey_buttons, popup_buttons;
    layout_rect status_bar, input, status_display, channel, main_display;
    int status_display_rows = 0; // 0, 1 or 2 bars of 21 pixels
};

layout_result compute_layout(const layout_inputs &in);

// Layout 0: a docked automap and the group display inside the main display,
// placed by the display itself in its own client coordinates.
struct embedded_inputs {
    int display_width = 0;
    bool automap_shown = false; // docked, login_state 2 and automap_display
    int automap_width = 0, automap_height = 0, automap_cell_size = 9;
    bool group_shown = false; // group_status_display != 0 and members exist
    int group_height = 0;
};

struct embedded_result {
    layout_rect automap, group;
};

embedded_result compute_embedded_layout(const embedded_inputs &in);
