// The server's key/value events ("kvp" messages): login and logoff, exits,
// area name, combat, the client's uuid, colour flashes and configuration
// commands.
#pragma once

#include "session/tagged/login_state.h"
#include "session/tagged/tagged_gauges.h"
#include "session/tagged/tagged_targets.h"

class server_events {
  public:
    // Bits of the "dirs" number, in the order of the movement buttons:
    // northwest, north, northeast, west, east, southwest, south, southeast,
    // up, down.
    static constexpr int movement_direction_bits[tagged_panels::movement_button_count] = {
        0x80, 0x1, 0x2, 0x40, 0x4, 0x20, 0x10, 0x8, 0x100, 0x200};
    static constexpr int all_exits_mask = 0x3ff;
    static constexpr int walk_direction_count = 8;

    server_events(tagged_display *main_display, tagged_panels *panels, tagged_window *window, tagged_gauges *gauges,
                  login_state *state);

    // value may be null (the server sent no text).
    void process_rx_kv_pair(const char *key, const char *value, int number);

  private:
    void on_login(const char *value);
    void on_dirs(const char *value, int number);
    void on_event(const char *value);
    void on_walkfail(int number);

    tagged_display *main_display;
    tagged_panels *panels;
    tagged_window *window;
    tagged_gauges *gauges;
    login_state *state;
};
