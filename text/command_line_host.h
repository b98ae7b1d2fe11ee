// What the command line asks of the window around it: running a line,
// carrying out the shortcuts that reach beyond the line, and the state of the
// main display that decides how keys behave.
#pragma once

#include "text/command_line_keys.h"

class command_line_host {
  public:
    virtual ~command_line_host() = default;
    // The command processor; echo is on for lines the player typed.
    virtual void run_command_line(const char *text, bool echo) = 0;
    // Carries out a shortcut that is not about the line itself (fonts,
    // panels, scrolling, breaks, function-key aliases).
    virtual void command_line_shortcut(const command_key_result &action) = 0;
    virtual bool main_display_frozen() = 0;
    virtual void main_display_follow() = 0;
    virtual bool main_display_has_selection() = 0;
    virtual void main_display_clear_selection() = 0;
    virtual void main_display_scroll_lines(int lines) = 0;
    virtual bool locking_scrollback() = 0;
    virtual int login_state() = 0;
    // Any key pressed in the command line, before the key does its work.
    virtual void command_line_key() {}
};
