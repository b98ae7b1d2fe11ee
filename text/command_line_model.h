// The command line's state without the toolkit: named history sets, password
// mode, keep-last-command and what Enter, Up and Down do to the edited line.
#pragma once

#include "text/command_line_keys.h"
#include "text/history_set.h"

#include <list>
#include <string>

// The edited line as the entry widget holds it. Offsets are in bytes of the
// client text; whole_selected is the state after a kept command.
struct command_line_state {
    std::string text;
    size_t cursor = 0;
    bool whole_selected = false;
};

class command_line_model {
  public:
    static const int line_buffer_size = 100000;
    static const int history_limit = 10000;

    command_line_model();

    // Stores the position in the current set, then selects (or creates) the
    // named set and takes over its stored position.
    void switch_history(const char *name);
    const history_set &current() const { return *current_set; }
    history_set &current() { return *current_set; }
    int set_count() const { return (int)sets.size(); }

    // Enter: stores the line (unless it is a password line, too long or the
    // same as the newest entry) and returns the text to run. Afterwards the
    // line is cleared, or fully selected when the last command is kept.
    std::string submit_line(command_line_state &line);
    void history_up(command_line_state &line);
    void history_down(command_line_state &line);

    // Up on a kept (fully selected) line: the kept line is the newest entry,
    // so step back two entries, or one with Shift.
    void history_back_from_kept(command_line_state &line, int steps);

    // "\nRecent Command History:" and the nineteen newest entries, oldest first.
    std::string recent_history_listing() const;

    // Key auto-repeat: which presses repeat a held key.
    key_repeat_filter keys;

    bool password_mode = false;
    bool keep_last_command = false;
    bool keypad_walking = true;

  private:
    void show_slot(command_line_state &line, int index);

    std::list<history_set> sets; // newest first
    history_set *current_set = nullptr;
};
