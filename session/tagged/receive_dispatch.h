// What the client does with each message the server sends, once it has been
// extracted from its packet: game text goes through the tagged text parser,
// events to their handlers, gauges to the status display when they changed,
// channel lines to the channel window and, by the duplicate rule, to the
// main display. The main window holds one of these per window.
#pragma once

#include "session/tagged/login_state.h"
#include "session/tagged/server_events.h"
#include "session/tagged/tagged_data_router.h"
#include "session/tagged/tagged_gauges.h"
#include "session/tagged/tagged_targets.h"
#include "session/tagged/telnet_protocol_parser.h"

// The duplicate rule: a channel line reaches the main display too unless a
// built channel window shows it while the player is logged in and the
// duplicate setting is off.
bool channel_send_reaches_main_display(bool has_channel_window, bool logged_in, bool window_enabled, bool duplicate);

class receive_dispatch {
  public:
    receive_dispatch(tagged_display *main_display, tagged_panels *panels, tagged_window *window);

    // "text_block": one block of game text.
    void process_tagged_rx_text(const char *bytes, int length);
    // "kvp": value may be empty (then the event gets none).
    void process_kv_pair(const char *key, const char *value, int number);
    // "hpbar": hp, max hp, mana, max mana, move, max move.
    void process_hpbar(const int *values);
    // "enemyhp".
    void process_enemy_hp(const char *name, int hp_percent);
    // "iconbar": the five icon flags.
    void process_icon_bar(const int *flags);
    // "sound".
    void process_sound(const char *short_clip_filename);
    // "channelsend".
    void process_channel_send(const char *channel_name, const char *message);

    // Every connection status change: plain text, no pending tag, text back
    // to the main display.
    void connection_changed();
    // The connection is gone: as above, and the player is logged out.
    void disconnected();

    int current_login_state() const { return state.value(); }
    login_state &login() { return state; }
    tagged_display *output_target() const { return router.output_target(); }
    tagged_gauges &status_gauges() { return gauges; }
    const telnet_protocol_parser &parser() const { return text_parser; }

  private:
    tagged_display *main_display;
    tagged_panels *panels;
    tagged_window *window;
    login_state state;
    tagged_gauges gauges;
    tagged_data_router router;
    telnet_protocol_parser text_parser;
    server_events events;
};
