// Per-message effects of what the server sends.
#include "session/tagged/receive_dispatch.h"

#include <cstring>

#include "core/log.h"

// Members are built in their declaration order (state, gauges, router, text_parser, events). Later
// members take the addresses of earlier ones: router takes gauges, text_parser takes router,
// events takes gauges and state. Reordering the declarations would hand them members that are not
// built yet.
receive_dispatch::receive_dispatch(tagged_display *main_display_in, tagged_panels *panels_in,
                                   tagged_window *window_in)
    : main_display(main_display_in), panels(panels_in), window(window_in), state(window_in),
      gauges(panels_in, window_in), router(main_display_in, panels_in, window_in, &gauges), text_parser(&router),
      events(main_display_in, panels_in, window_in, &gauges, &state) {}

void receive_dispatch::process_tagged_rx_text(const char *bytes, int length) {
    // The arrived flags are cleared before parsing, so the main display is refreshed only when
    // this block put text into it.
    main_display->clear_text_arrived();
    panels->channel_clear_text_arrived();
    text_parser.process_tagged_rx_text(bytes, length);
    if (main_display->text_arrived())
        main_display->refresh();
    panels->channel_refresh_displays();
}

void receive_dispatch::process_kv_pair(const char *key, const char *value, int number) {
    // A null or empty key is logged and dropped. An empty value reaches the event as nullptr, not
    // as "".
    if (!key || !*key) {
        if (log_level >= 1)
            log_write("pvl_rpc_receive_kv_pair::do_packet_handler() - got null key?  Ignoring.\n");
        return;
    }
    events.process_rx_kv_pair(key, value && *value ? value : nullptr, number);
}

void receive_dispatch::process_hpbar(const int *values) { gauges.set_bar_values(values); }

void receive_dispatch::process_enemy_hp(const char *name, int hp_percent) { gauges.set_enemy(name, hp_percent); }

void receive_dispatch::process_icon_bar(const int *flags) {
    // Each flag becomes 0 or 1. `flags` must hold icon_count entries.
    int icons[tagged_panels::icon_count];
    for (int i = 0; i < tagged_panels::icon_count; i++)
        icons[i] = flags[i] != 0;
    panels->status_bar_set_icons(icons);
    panels->status_bar_refresh();
}

void receive_dispatch::process_sound(const char *short_clip_filename) {
    // Nothing plays while sounds are off, or for a null or empty file name.
    if (!window->sounds_enabled() || !short_clip_filename || !*short_clip_filename)
        return;
    panels->play_sound(short_clip_filename);
}

bool channel_send_reaches_main_display(bool has_channel_window, bool logged_in, bool window_enabled, bool duplicate) {
    // With a built channel window, the player logged in, the window enabled and duplicate off,
    // !(true) || false is false, so the line stays out of the main display. If any of the first
    // three is false, or duplicate is on, the line is shown there.
    return !(has_channel_window && logged_in && window_enabled) || duplicate;
}

void receive_dispatch::process_channel_send(const char *channel_name, const char *message) {
    // Null name or message count as empty. The "\n" before the message starts it on a line of its
    // own. `arrived` ORs both writes, so the channel displays are refreshed once if either of them
    // showed text.
    if (!channel_name)
        channel_name = "";
    if (!message)
        message = "";
    int length = static_cast<int>(strlen(message));
    int arrived = panels->channel_display_tilde_text(channel_name, "\n", 1);
    arrived |= panels->channel_display_tilde_text(channel_name, message, length);
    if (arrived)
        panels->channel_refresh_displays();
    // Only a channel window that is built and shown (the player is logged
    // in) may keep the line from the main display; otherwise it would be lost.
    tagged_config_view c = window->config();
    if (channel_send_reaches_main_display(panels->has_channel_window(), state.value() == login_state_logged_in,
                                          c.channel_window_enable, c.channel_window_dupe)) {
        // The main display gets the same newline and message, and is flushed at once.
        main_display->display_tilde_text("\n", 1);
        main_display->display_tilde_text(message, length);
        main_display->flush();
    }
}

void receive_dispatch::connection_changed() {
    // Puts the parser back to plain text with no pending tag, and sends text to the main display
    // again.
    text_parser.reset();
    router.reset_output_target();
}

void receive_dispatch::disconnected() {
    // After the reset, the login state moves to not logged in, which tells the window, and the
    // gauges are reset.
    connection_changed();
    state.disconnected();
    gauges.reset();
}
