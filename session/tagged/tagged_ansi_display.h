// A text display of the text layer (ANSI interpreter over a text control
// model) as a target of game text, so the main display and the popups'
// displays can receive what the tagged text parser routes to them.
#pragma once

#include "session/tagged/tagged_targets.h"

class vesk_ansi_interpreter;
class vesk_textctrl_core;
class vesk_textctrl_host;

class tagged_ansi_display : public tagged_display {
  public:
    // host may be null (no window to repaint, as in a benchmark).
    tagged_ansi_display(vesk_ansi_interpreter *interpreter, vesk_textctrl_core *control, vesk_textctrl_host *host);

    void display_ansi_text(const char *bytes, int length) override;
    void display_tilde_text(const char *bytes, int length) override;
    void flush() override;
    void clear_text_arrived() override;
    int text_arrived() const override;
    void refresh() override;
    void scroll_to_last_line() override;
    int scroll_position() const override;
    void set_scroll_position(int position) override;
    void suspend_updates() override;
    void resume_updates() override;
    void clear() override;
    void reset_colour() override;
    void parse_colorflash(const char *description) override;

  private:
    vesk_ansi_interpreter *interpreter;
    vesk_textctrl_core *control;
    vesk_textctrl_host *host;
};
