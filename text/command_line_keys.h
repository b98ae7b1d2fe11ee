// The command line's keyboard map without the toolkit: which action a key
// press asks for, given the modifiers and the line's state. The toolkit shell
// translates its key codes into command_key and carries out the action.
#pragma once

#include <string>

enum class command_key {
    other, // printable or unlisted key; `character` tells which
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    backspace,
    enter,
    escape,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    // number pad with number lock off
    pad_home,
    pad_up,
    pad_page_up,
    pad_left,
    pad_begin,
    pad_right,
    pad_end,
    pad_down,
    pad_page_down,
    pad_add,
    pad_subtract,
    pad_enter,
    modifier, // Control, Shift, Alt, Meta and the lock keys on their own
    tab,
};

struct command_key_press {
    command_key key = command_key::other;
    int character = 0;    // for `other`: the character, upper case for letters
    bool control = false; // Control or the system's meta key
    bool shift = false;
    bool alt = false;
    bool repeated = false;
};

struct command_line_context {
    bool keypad_walking = true;
    bool keep_last_command = false;
    bool logged_in = false; // login_state 2
    bool whole_selected = false;
    bool has_selection = false;
    bool cursor_at_start = false;
    bool cursor_at_end = false;
};

enum class command_action {
    type_key,          // let the entry handle the key (after unfreezing when asked)
    swallow,           // key consumed, nothing happens
    walk,              // run `command` with echo
    kept_to_start,     // drop the selection of a kept line, cursor to start
    kept_history_back, // drop the selection, step `amount` entries back
    submit,
    history_up,
    history_down,
    font_bigger,
    font_smaller,
    channel_height, // change channel_window_height by `amount`
    toggle_popup,   // n-th popup, `amount` 1..10
    feature_toggle, // Control-Shift digit `amount`
    copy_or_break,
    break_line, // clear the line, send 0x03
    kill_line,
    toggle_automap,
    toggle_hpbar,
    unfreeze, // Control-Q
    freeze,
    paste,
    map_zoom_out,
    map_zoom_in,
    input_height,        // change input_height by `amount`
    abort_line,          // clear the line, send 0x1A
    scroll_pages,        // freeze and page by `amount` (negative = up)
    scroll_lines,        // freeze and scroll by `amount` lines
    page_down_or_follow, // Page Down: freeze, page down, follow at the bottom
    fkey_alias,          // run `command` without echo
    escape,
    find,          // Control-F: the scrollback search
    speech_review, // speak the previous (`amount` -1) or next (+1) line
    speech_repeat, // speak the last line again
    speech_silence,
    high_contrast, // the high-contrast preset on or off
    speech_status, // speak the status values
    channel_tab,   // the next (`amount` +1) or previous (-1) channel tab
};

struct command_key_result {
    command_action action = command_action::type_key;
    int amount = 0;
    std::string command;
    // For type_key: return a frozen display to following first (the caller
    // also checks locking_scrollback_enable).
    bool unfreeze_unless_locking = false;
};

command_key_result command_key_action(const command_key_press &press, const command_line_context &context);

// What the game editor does for an action beyond the line's own keys, given
// the state around the line. The steps run in the order of their bits.
struct command_editor_state {
    bool line_has_selection = false;
    bool main_frozen = false;
    bool main_has_selection = false;
    bool locking_scrollback = false;
};

enum command_editor_step : unsigned {
    editor_copy_line_selection = 1u << 0, // copy it, drop it, cursor back
    editor_clear_line = 1u << 1,
    editor_follow_main = 1u << 2, // the main display follows its bottom
    editor_clear_main_selection = 1u << 3,
    editor_run_with_echo = 1u << 4, // the action's command
    editor_run_without_echo = 1u << 5,
    editor_paste = 1u << 6,
    editor_window_shortcut = 1u << 7, // the window carries the action out
    editor_consumed = 1u << 8,        // the entry does not see the key
};

unsigned command_editor_steps(const command_key_result &action, const command_editor_state &state);

// Tells a key's auto-repeat from a new press. A press is a repeat only when
// the same key, with the same Control state, is pressed again while it is
// held. Modifier keys never count as the held key, so Control followed by a
// letter is a normal press. Only the release of the held key (or the loss of
// focus, which swallows releases) ends the hold, so a second key pressed
// over a held one is a new press and its own repeats are still repeats.
class key_repeat_filter {
  public:
    // `code` identifies the physical key (the same in press and release).
    bool press(command_key key, int code, bool control);
    void release(command_key key, int code);
    void focus_lost() { held = false; }
    bool key_held() const { return held; }

  private:
    bool held = false;
    int held_code = 0;
    bool held_control = false;
};

// The walking command of a number pad key, or null for other keys.
const char *keypad_walk_command(command_key key);
