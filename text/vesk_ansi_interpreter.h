// What an ANSI display does with parsed game and channel text: the colour
// state, the pending run, suspension and replay. Text goes into the text
// control's line store with a style byte per received run (what the saved
// log needs); only while updates are suspended is it held in the render
// list, until the replay. The wx display window owns one of these.
#pragma once

#include "text/vesk_ansi_parser.h"
#include "text/vesk_render_list.h"
#include "text/vesk_textctrl_core.h"

#include <cstdint>
#include <string>

// Values of process_ansi_m_code: the parser reads the number after "ESC ["
// as hexadecimal digits, so the foreground codes 31..37 arrive as 0x31..0x37.
enum ansi_m_value : int {
    ansi_m_reset = 0,
    ansi_m_bright = 1,
    ansi_m_dim = 2,
    ansi_m_blink = 5,
    ansi_m_reverse = 7,
    ansi_m_normal_intensity = 0x22,
    ansi_m_red = 0x31,
    ansi_m_green = 0x32,
    ansi_m_yellow = 0x33,
    ansi_m_blue = 0x34,
    ansi_m_purple = 0x35,
    ansi_m_cyan = 0x36,
    ansi_m_white = 0x37,
};

struct colour_state {
    int flags = 0;
    int code = 55;
    bool operator==(const colour_state &o) const { return flags == o.flags && code == o.code; }
    bool operator!=(const colour_state &o) const { return !(*this == o); }
};

class vesk_ansi_interpreter : public vesk_ansi_engine {
  public:
    explicit vesk_ansi_interpreter(vesk_textctrl_core *control);

    void xdisplay_ansi_text(const char *bytes, size_t length);
    void display_tilde_text(const char *bytes, size_t length);
    void print_text(const char *text);
    void print_text(const char *text, size_t length);
    void process_ansi_m_code(int value);
    // Two m-code values in turn, e.g. (ansi_m_bright, ansi_m_yellow).
    void set_ansi_colour(int attribute, int colour);
    void reset_colour();
    // Puts a colour state saved with state() back in force.
    void set_state(colour_state state) {
        current = state;
        process_color_state_change();
    }
    void render_flush();
    // Closes the pending run when there is one (before saving a log).
    void flush_pending() {
        if (pending_length)
            render_flush();
    }
    void suspend_updates();
    void resume_updates();
    void clear();
    // Writes `lines` lines of random words straight into the control.
    void debug_fill(int lines, unsigned seed);

    bool updates_suspended() const { return suspended; }
    bool text_arrived = false;
    // The text received while suspended, not yet in the control.
    const vesk_render_list &held_text() const { return list; }
    colour_state state() const { return current; }
    vesk_rgb text_colour() const { return current_rgb; }

    // Parser engine.
    void print(const char *text, size_t length) override { print_text(text, length); }
    void line_end() override { process_color_state_change(); }
    void m_code(int value) override { process_ansi_m_code(value); }
    void reset_screen() override;
    void tilde_code(char code) override;
    void unhandled_escape(int byte) override;
    void unhandled_bracket(int byte) override;

  private:
    void apply_m_value(int value);
    void process_color_state_change();
    void show_colours(const vesk_rgb &rgb, int flags);
    void begin_received_run();
    void take_into_run(size_t length);

    vesk_textctrl_core *ctrl;
    ansi_parser_state ansi_state, tilde_state;
    colour_state current, applied;
    vesk_rgb current_rgb;
    int current_palette = 0;
    // The pending run: the text received in one state since the last
    // flush, its length and the state; `serial` counts the runs.
    size_t pending_length = 0;
    colour_state pending_state;
    int pending_palette = 0;
    unsigned serial = 0;
    vesk_render_list list; // held while suspended
    bool suspended = false;
    bool clear_on_resume = false; // cleared while suspended: the control too, at the replay
    bool parsing = false;         // the control's lock is held for the whole block
};
