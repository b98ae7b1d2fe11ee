// Takes what the game text parser emits and routes it: text to the current
// output display (the main display, or a popup chosen by "append" or
// "divert"), echo changes to the command line, tags to the panels.
#pragma once

#include "session/tagged/tagged_gauges.h"
#include "session/tagged/tagged_targets.h"
#include "session/tagged/telnet_protocol_parser.h"

class tagged_data_router : public tagged_parser_sink {
  public:
    tagged_data_router(tagged_display *main_display, tagged_panels *panels, tagged_window *window,
                       tagged_gauges *gauges);

    void display_text(const char *bytes, int length) override;
    void system_beep() override;
    void set_password_mode(int on) override;
    void process_tagged_data(const char *tag, const char *data, int length) override;
    void parser_warning(const char *text) override;

    tagged_display *output_target() const { return target; }
    // Back to the main display without touching the popup (disconnect).
    void reset_output_target() { target = main_display; }

    // "bf<n>" / "b<n>" with n above 0: the button number, or 0 when the
    // tag is not of that form. Numbers are capped so that a long run of
    // digits cannot overflow.
    static int button_number(const char *tag, const char *prefix);

  private:
    void read_exp_values(const char *data);
    void choose_popup(const char *name, int divert);
    void no_such_popup();
    void return_to_main(int undivert);

    tagged_display *main_display;
    tagged_display *target;
    tagged_panels *panels;
    tagged_window *window;
    tagged_gauges *gauges;
};
