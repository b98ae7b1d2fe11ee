// The command line's keyboard map.
#include "text/command_line_keys.h"

#include <cstdio>

namespace {

// Pairs a number pad key with the command text that a walking press sends.
struct walk_entry {
    command_key key;
    const char *command;
};

// keypad_walk_command searches this table in order. A key not listed here is never a walking key,
// so Home, the arrows and the other keys outside the pad keep their editing roles.
const walk_entry walk_table[] = {
    {command_key::pad_home, "northwest"},    {command_key::pad_up, "north"},
    {command_key::pad_page_up, "northeast"}, {command_key::pad_left, "west"},
    {command_key::pad_right, "east"},        {command_key::pad_end, "southwest"},
    {command_key::pad_down, "south"},        {command_key::pad_page_down, "southeast"},
    {command_key::pad_begin, "scan -pv"},    {command_key::pad_add, "up"},
    {command_key::pad_subtract, "down"},
};

// Builds a result with an empty command and unfreeze_unless_locking off. Only the callers that
// need those fields set them afterwards.
command_key_result make(command_action action, int amount = 0) {
    command_key_result r;
    r.action = action;
    r.amount = amount;
    return r;
}

// With Control held, only deletion and the scrolling keys keep acting while auto-repeated. Any
// other repeated Control press goes back to the entry as type_key, so a held shortcut fires once.
bool is_control_repeat_allowed(command_key key) {
    return key == command_key::backspace || key == command_key::up || key == command_key::down ||
           key == command_key::page_up || key == command_key::page_down;
}

// Control-Shift digits switch features; plain Control digits open popups.
command_key_result control_digit(int digit, bool shift, bool logged_in) {
    // Zero is checked before login, so Control-0 opens popup 10 even when logged out, and
    // Control-Shift-0 does nothing.
    if (digit == 0)
        return shift ? make(command_action::swallow) : make(command_action::toggle_popup, 10);
    // With Shift the digit is the feature number: Control-Shift-4 gives feature_toggle with amount
    // 4. Digit 6 is swallowed instead.
    if (shift)
        return digit == 6 ? make(command_action::swallow) : make(command_action::feature_toggle, digit);
    // Popups by plain Control digit need the context to report logged_in; otherwise the key is
    // consumed with no effect.
    if (!logged_in)
        return make(command_action::swallow);
    return make(command_action::toggle_popup, digit);
}

// Named keys are decided first. Only command_key::other falls through to the character switch, and
// every other named key goes to the entry.
command_key_result control_shortcut(const command_key_press &p, const command_line_context &c) {
    switch (p.key) {
    case command_key::pad_add:
        return p.shift ? make(command_action::channel_height, 5) : make(command_action::font_bigger);
    case command_key::pad_subtract:
        return p.shift ? make(command_action::channel_height, -5) : make(command_action::font_smaller);
    case command_key::up:
        return p.shift ? make(command_action::scroll_lines, -2) : make(command_action::scroll_pages, -1);
    case command_key::down:
        return p.shift ? make(command_action::scroll_lines, 2) : make(command_action::scroll_pages, 1);
    case command_key::page_up:
        return p.shift ? make(command_action::scroll_lines, -2) : make(command_action::scroll_pages, -1);
    case command_key::page_down:
        // Unlike Control-Down, Control-Page Down without Shift uses page_down_or_follow rather
        // than scroll_pages 1.
        return p.shift ? make(command_action::scroll_lines, 2) : make(command_action::page_down_or_follow);
    case command_key::other:
        break;
    default:
        return make(command_action::type_key);
    }
    // Letters arrive upper case, so the cases below cover both Control-c and Control-C. For
    // example, character '7' gives digit 7.
    int ch = p.character;
    if (ch >= '0' && ch <= '9')
        return control_digit(ch - '0', p.shift, c.logged_in);
    switch (ch) {
    case '+':
    // Both the base character and its shifted one are listed, so the shortcut works whichever the
    // toolkit reports. Shift then picks channel height over font size.
    case '=':
        return p.shift ? make(command_action::channel_height, 5) : make(command_action::font_bigger);
    case '-':
    case '_':
        return p.shift ? make(command_action::channel_height, -5) : make(command_action::font_smaller);
    case 'C':
        return make(command_action::copy_or_break);
    case 'D':
        return make(command_action::break_line);
    case 'F':
        return make(command_action::find);
    case 'K':
        return make(command_action::kill_line);
    case 'M':
        return make(command_action::toggle_automap);
    case 'P':
        return make(command_action::toggle_hpbar);
    case 'Q':
        return make(command_action::unfreeze);
    case 'S':
    case 'Z':
        return make(command_action::freeze);
    case 'V':
        return make(command_action::paste);
    case '[':
    case '{':
        return p.shift ? make(command_action::input_height, -12) : make(command_action::map_zoom_out);
    case ']':
    case '}':
        return p.shift ? make(command_action::input_height, 12) : make(command_action::map_zoom_in);
    case '\\':
        return make(command_action::abort_line);
    default:
        return make(command_action::type_key);
    }
}

// Function keys run an alias named after the key and its modifiers.
command_key_result function_key(const command_key_press &p, const command_line_context &c) {
    // Relies on f1..f12 being consecutive in command_key: f1 gives 1 and f12 gives 12.
    int n = (int)p.key - (int)command_key::f1 + 1;
    // Before login, and for Alt alone, the key goes to the entry instead.
    if (!c.logged_in || (p.alt && !p.control && !p.shift))
        return make(command_action::type_key);
    char name[24];
    // Control wins over Shift, and the number is two digits. Shift-F3 gives "sf03",
    // Control-Shift-F3 gives "cf03" and plain F10 gives "f10". 24 bytes holds the longest, "cf12".
    std::snprintf(name, sizeof name, "%sf%02d", p.control ? "c" : (p.shift ? "s" : ""), n);
    command_key_result r = make(command_action::fkey_alias);
    r.command = name;
    return r;
}

// Step 6: keys that reach the editor's shortcut hook.
command_key_result shortcut(const command_key_press &p, const command_line_context &c) {
    // Function keys are checked before Control, so Control-F5 becomes the alias "cf05" and never a
    // Control shortcut.
    if (p.key >= command_key::f1 && p.key <= command_key::f12)
        return function_key(p, c);
    if (p.control) {
        if (p.repeated && !is_control_repeat_allowed(p.key))
            return make(command_action::type_key);
        return control_shortcut(p, c);
    }
    // Without Control, only paging and Escape are shortcuts here.
    switch (p.key) {
    case command_key::page_up:
        return make(command_action::scroll_pages, -1);
    case command_key::page_down:
        return make(command_action::page_down_or_follow);
    case command_key::escape:
        return make(command_action::escape);
    default:
        break;
    }
    // Any other key is typed, and asks the editor to return a frozen display to following first.
    // command_editor_steps drops that request when scrollback locking is on.
    command_key_result r = make(command_action::type_key);
    r.unfreeze_unless_locking = true;
    return r;
}

// These keys move the cursor toward the line's start. They are swallowed when the cursor is
// already there, and on a kept line they jump to its start.
bool is_home_like(command_key k) {
    return k == command_key::home || k == command_key::left || k == command_key::pad_home;
}

// The counterparts toward the end, swallowed when the cursor is already at the end.
bool is_end_like(command_key k) {
    return k == command_key::end || k == command_key::right || k == command_key::pad_end;
}

} // namespace

// Scans the eleven table entries and returns null for any key absent from walk_table.
const char *keypad_walk_command(command_key key) {
    for (const walk_entry &w : walk_table)
        if (w.key == key)
            return w.command;
    return nullptr;
}

bool key_repeat_filter::press(command_key key, int code, bool control) {
    // Modifiers return false and leave the held state alone. Holding A and then pressing Shift
    // does not end A's hold, and Control followed by C compares C with whatever was held before.
    if (key == command_key::modifier)
        return false;
    // For example, pressing code 65 returns false and holds it. The auto-repeat press with code 65
    // and the same Control returns true. Pressing code 66 meanwhile returns false, and 66 becomes
    // the held key.
    const bool repeated = held && code == held_code && control == held_control;
    held = true;
    held_code = code;
    held_control = control;
    return repeated;
}

// Only the release of the currently held code ends the hold. Releasing an older key that a newer
// press overtook changes nothing.
void key_repeat_filter::release(command_key key, int code) {
    if (key != command_key::modifier && code == held_code)
        held = false;
}

// The checks run in a fixed order and the first match wins. The Alt speech keys and Control-Tab
// come before walking, selection, Enter and history, and everything unmatched ends in shortcut().
command_key_result command_key_action(const command_key_press &p, const command_line_context &c) {
    // A modifier on its own neither types nor returns the display to following.
    if (p.key == command_key::modifier)
        return make(command_action::type_key);
    // Alt with the arrows, Home and End: the speech keys, before anything
    // the line does with those keys; Alt-C: the high-contrast preset; Alt-S:
    // the status values spoken (no menu of the bar has C or S as its letter).
    if (p.alt && !p.control && !p.shift) {
        switch (p.key) {
        // Alt with any other character falls through to the later steps.
        case command_key::other:
            if (p.character == 'C')
                return make(command_action::high_contrast);
            if (p.character == 'S')
                return make(command_action::speech_status);
            break;
        case command_key::up:
            return make(command_action::speech_review, -1);
        case command_key::down:
            return make(command_action::speech_review, 1);
        case command_key::home:
            return make(command_action::speech_repeat);
        case command_key::end:
            return make(command_action::speech_silence);
        default:
            break;
        }
    }
    // Control-Tab and Control-Shift-Tab: the next and the previous channel
    // tab, as tabs go in other programs (the line takes plain Tab).
    if (p.key == command_key::tab && p.control && !p.alt)
        return make(command_action::channel_tab, p.shift ? -1 : 1);
    // 1. Number pad walking; holding the key moves one room, not many.
    if (c.keypad_walking && !p.control && !p.shift) {
        // Alt does not stop walking; only Control or Shift do.
        if (const char *walk = keypad_walk_command(p.key)) {
            // A repeated walking key is consumed rather than handed to the entry, so it neither
            // walks again nor types.
            if (p.repeated)
                return make(command_action::swallow);
            command_key_result r = make(command_action::walk);
            r.command = walk;
            return r;
        }
    }
    // 2. A kept command is fully selected.
    if (c.whole_selected) {
        // On a whole-selected line, home-like keys jump to its start only when the last command is
        // kept; otherwise they continue to the checks below.
        if (is_home_like(p.key) && c.keep_last_command)
            return make(command_action::kept_to_start);
        // Without Shift, Up steps back 2 because the kept line is also the newest history entry.
        // With Shift it steps back 1, which shows that entry.
        if (p.key == command_key::up && !p.control)
            return make(command_action::kept_history_back, p.shift ? 1 : 2);
    }
    // 3. Keys with nothing to do.
    if (!c.has_selection && !c.whole_selected) {
        // Swallowing here, instead of passing to shortcut(), means the key does not unfreeze the
        // display, since swallow yields no editor steps.
        if (p.key == command_key::backspace && c.cursor_at_start)
            return make(command_action::swallow);
        if (is_home_like(p.key) && c.cursor_at_start)
            return make(command_action::swallow);
        if (is_end_like(p.key) && c.cursor_at_end)
            return make(command_action::swallow);
    }
    // 4. Enter submits; with Control it inserts a line break.
    if (p.key == command_key::enter || p.key == command_key::pad_enter)
        return p.control ? make(command_action::type_key) : make(command_action::submit);
    // 5. History.
    if (p.key == command_key::up && !p.control)
        return make(command_action::history_up);
    // Control-Up and Control-Down skip history and reach the Control shortcuts, where they scroll.
    if (p.key == command_key::down && !p.control)
        return make(command_action::history_down);
    return shortcut(p, c);
}

// Turns an action into a bit set of editor steps, which run in the order of their bits.
unsigned command_editor_steps(const command_key_result &a, const command_editor_state &s) {
    // Used where the display should return to following only if it is frozen.
    const unsigned follow_if_frozen = s.main_frozen ? editor_follow_main : 0u;
    switch (a.action) {
    case command_action::walk:
        return follow_if_frozen | editor_run_with_echo | editor_consumed;
    case command_action::fkey_alias:
        // Alias runs always make the display follow, frozen or not.
        return editor_run_without_echo | editor_follow_main | editor_consumed;
    case command_action::kill_line:
        return editor_clear_line | editor_consumed;
    case command_action::paste:
        return editor_paste | editor_consumed;
    case command_action::copy_or_break:
        // Copy the line's selection; else drop the main display's selection;
        // only with neither is it a break.
        if (s.line_has_selection)
            return editor_copy_line_selection | editor_consumed;
        // With no line selection but a main selection, this gives
        // editor_clear_line|editor_clear_main_selection|editor_consumed = 2|8|256 = 266.
        return editor_clear_line | (s.main_has_selection ? editor_clear_main_selection : editor_window_shortcut) |
               editor_consumed;
    case command_action::break_line:
    case command_action::abort_line:
        return editor_clear_line | editor_window_shortcut | editor_consumed;
    case command_action::escape:
        // The first Escape on a frozen display only returns it to following (4|256 = 260). A later
        // Escape clears the line and the main selection.
        if (s.main_frozen)
            return editor_follow_main | editor_consumed;
        return editor_clear_line | editor_clear_main_selection | editor_window_shortcut | editor_consumed;
    case command_action::type_key:
        // Gives 0 or editor_follow_main, never editor_consumed.
        return a.unfreeze_unless_locking && !s.locking_scrollback ? follow_if_frozen : 0u;
    case command_action::swallow:
    case command_action::kept_to_start:
    case command_action::kept_history_back:
    case command_action::submit:
    case command_action::history_up:
    case command_action::history_down:
        return 0;
    default:
        // Every other action (fonts, popups, scrolling, find, speech, tabs) is carried out by the
        // window; font_bigger, for example, gives 128|256 = 384.
        return editor_window_shortcut | editor_consumed;
    }
}
