// The command line's key-to-action table.
#include "text/command_line_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a press of a named key with the character left at its default.
command_key_press key(command_key k, bool control = false, bool shift = false) {
    command_key_press p;
    p.key = k;
    p.control = control;
    p.shift = shift;
    return p;
}

// Control defaults to true here, so ch('3') is Control+3.
command_key_press ch(int c, bool control = true, bool shift = false) {
    command_key_press p;
    p.character = c;
    p.control = control;
    p.shift = shift;
    return p;
}

// Only logged_in is set; every other context field keeps its default.
command_line_context logged_in() {
    command_line_context c;
    c.logged_in = true;
    return c;
}

// Each number pad key walks with its own command on a first press. The same press marked repeated
// is swallowed.
TEST(CommandKeys, NumberPadWalking) {
    const std::pair<command_key, const char *> walks[] = {
        {command_key::pad_home, "northwest"},    {command_key::pad_up, "north"},
        {command_key::pad_page_up, "northeast"}, {command_key::pad_left, "west"},
        {command_key::pad_right, "east"},        {command_key::pad_end, "southwest"},
        {command_key::pad_down, "south"},        {command_key::pad_page_down, "southeast"},
        {command_key::pad_begin, "scan -pv"},    {command_key::pad_add, "up"},
        {command_key::pad_subtract, "down"},
    };
    command_line_context c;
    for (const auto &w : walks) {
        command_key_result r = command_key_action(key(w.first), c);
        EXPECT_EQ(r.action, command_action::walk) << w.second;
        EXPECT_EQ(r.command, w.second);
        command_key_press held = key(w.first);
        held.repeated = true;
        EXPECT_EQ(command_key_action(held, c).action, command_action::swallow)
            << "holding a key moves one room, not many";
    }
    c.keypad_walking = false;
    // With keypad_walking off, the pad no longer walks.
    EXPECT_NE(command_key_action(key(command_key::pad_up), c).action, command_action::walk);
    c.keypad_walking = true;
    // Control turns pad_add into font_bigger instead of the "up" walk.
    EXPECT_EQ(command_key_action(key(command_key::pad_add, true), c).action, command_action::font_bigger)
        << "with Control the number pad is a shortcut";
}

// Enter and pad Enter submit, and Control+Enter is typed. Up and Down walk the history. With the
// cursor at the end, End and Right are swallowed; with it at the start, Backspace, Home and Left
// are.
TEST(CommandKeys, EditingHistoryAndSubmit) {
    command_line_context c;
    c.cursor_at_end = true;
    EXPECT_EQ(command_key_action(key(command_key::enter), c).action, command_action::submit);
    EXPECT_EQ(command_key_action(key(command_key::pad_enter), c).action, command_action::submit);
    EXPECT_EQ(command_key_action(key(command_key::enter, true), c).action, command_action::type_key);
    EXPECT_EQ(command_key_action(key(command_key::up), c).action, command_action::history_up);
    EXPECT_EQ(command_key_action(key(command_key::down), c).action, command_action::history_down);
    EXPECT_EQ(command_key_action(key(command_key::end), c).action, command_action::swallow);
    EXPECT_EQ(command_key_action(key(command_key::right), c).action, command_action::swallow);
    command_line_context start;
    start.cursor_at_start = true;
    EXPECT_EQ(command_key_action(key(command_key::backspace), start).action, command_action::swallow);
    EXPECT_EQ(command_key_action(key(command_key::home), start).action, command_action::swallow);
    EXPECT_EQ(command_key_action(key(command_key::left), start).action, command_action::swallow);
}

// With the whole line selected and keep_last_command set, Home and Up take kept-line actions. Up
// moves back 2, or 1 with Shift.
TEST(CommandKeys, KeptLineSelection) {
    command_line_context c;
    c.whole_selected = true;
    c.keep_last_command = true;
    EXPECT_EQ(command_key_action(key(command_key::home), c).action, command_action::kept_to_start);
    command_key_result up = command_key_action(key(command_key::up), c);
    EXPECT_EQ(up.action, command_action::kept_history_back);
    EXPECT_EQ(up.amount, 2);
    EXPECT_EQ(command_key_action(key(command_key::up, false, true), c).amount, 1);
}

// Shift changes the meaning: Control+Shift+'+' is channel height +5, and '_' (shifted '-') is -5.
// A digit toggles the popup of that number, with '0' as 10. Shift+3 is feature toggle 3, and
// Shift+6 is swallowed. 'X' has no shortcut, so it is typed.
TEST(CommandKeys, ControlShortcuts) {
    struct shortcut_case {
        int character;
        bool shift;
        command_action action;
        int amount;
    };
    const shortcut_case cases[] = {
        {'+', false, command_action::font_bigger, 0},    {'=', false, command_action::font_bigger, 0},
        {'+', true, command_action::channel_height, 5},  {'-', false, command_action::font_smaller, 0},
        {'_', true, command_action::channel_height, -5}, {'0', false, command_action::toggle_popup, 10},
        {'3', false, command_action::toggle_popup, 3},   {'3', true, command_action::feature_toggle, 3},
        {'6', true, command_action::swallow, 0},         {'C', false, command_action::copy_or_break, 0},
        {'D', true, command_action::break_line, 0},      {'K', false, command_action::kill_line, 0},
        {'M', false, command_action::toggle_automap, 0}, {'P', false, command_action::toggle_hpbar, 0},
        {'Q', false, command_action::unfreeze, 0},       {'S', false, command_action::freeze, 0},
        {'Z', false, command_action::freeze, 0},         {'V', false, command_action::paste, 0},
        {'[', false, command_action::map_zoom_out, 0},   {']', false, command_action::map_zoom_in, 0},
        {'{', true, command_action::input_height, -12},  {'}', true, command_action::input_height, 12},
        {'\\', false, command_action::abort_line, 0},    {'X', false, command_action::type_key, 0},
        {'F', false, command_action::find, 0},
    };
    for (const shortcut_case &s : cases) {
        // Every row is checked in a logged-in context, because the popup rows need it.
        command_key_result r = command_key_action(ch(s.character, true, s.shift), logged_in());
        EXPECT_EQ(r.action, s.action) << (char)s.character << " shift=" << s.shift;
        EXPECT_EQ(r.amount, s.amount) << (char)s.character;
    }
    // Without logging in, Control+3 is swallowed instead of toggling popup 3.
    EXPECT_EQ(command_key_action(ch('3'), command_line_context()).action, command_action::swallow)
        << "popups only while logged in";
}

// A held Control+D types into the entry instead of breaking again, but a held Control+Up keeps
// paging.
TEST(CommandKeys, ControlRepeatsPassOnlyForScrollAndBackspace) {
    command_key_press held = ch('D');
    held.repeated = true;
    EXPECT_EQ(command_key_action(held, logged_in()).action, command_action::type_key);
    command_key_press up = key(command_key::up, true);
    up.repeated = true;
    EXPECT_EQ(command_key_action(up, logged_in()).action, command_action::scroll_pages);
}

// Page Up scrolls back one page. Control+Up pages, Control+Shift+Down scrolls 2 lines, and
// Control+Shift+Page Up gives -2.
TEST(CommandKeys, ScrollKeys) {
    command_line_context c;
    EXPECT_EQ(command_key_action(key(command_key::page_up), c).amount, -1);
    EXPECT_EQ(command_key_action(key(command_key::page_down), c).action, command_action::page_down_or_follow);
    EXPECT_EQ(command_key_action(key(command_key::up, true), c).action, command_action::scroll_pages);
    command_key_result lines = command_key_action(key(command_key::down, true, true), c);
    EXPECT_EQ(lines.action, command_action::scroll_lines);
    EXPECT_EQ(lines.amount, 2);
    EXPECT_EQ(command_key_action(key(command_key::page_up, true, true), c).amount, -2);
}

// The alias name is the key number as two digits, prefixed with "c" for Control or "s" for Shift.
// So F5 gives "f05" and Control+F12 gives "cf12". Alt, or not being logged in, makes the key
// typed.
TEST(CommandKeys, FunctionKeyAliasesOnlyWhenLoggedIn) {
    command_key_result r = command_key_action(key(command_key::f5), logged_in());
    EXPECT_EQ(r.action, command_action::fkey_alias);
    EXPECT_EQ(r.command, "f05");
    EXPECT_EQ(command_key_action(key(command_key::f12, true), logged_in()).command, "cf12");
    EXPECT_EQ(command_key_action(key(command_key::f1, false, true), logged_in()).command, "sf01");
    command_key_press alt = key(command_key::f2);
    alt.alt = true;
    EXPECT_EQ(command_key_action(alt, logged_in()).action, command_action::type_key);
    EXPECT_EQ(command_key_action(key(command_key::f5), command_line_context()).action, command_action::type_key)
        << "F5 while not logged in is typed normally";
}

// Key events as the window delivers them, fed through the repeat filter and
// the key map: what each press asks for.
struct key_event {
    enum kind { press, release, focus_lost } what;
    command_key key;
    int character;
    bool control;
    // Release and focus_lost events only feed the filter, so their expected and command values are
    // never checked.
    command_action expected; // for presses
    const char *command;     // for walks
};

const int ctrl_code = 1000; // a physical code for the Control key

// One repeat filter and one logged-in context last for a whole sequence, so each press is judged
// against the keys held before it.
void run_key_events(const char *name, const std::vector<key_event> &events) {
    key_repeat_filter filter;
    command_line_context c = logged_in();
    int step = 0;
    for (const key_event &e : events) {
        step++;
        // Every modifier shares ctrl_code, so pressing Shift looks the same as pressing Control.
        // Other keys combine the key and character, so Control+D and Control+K under
        // command_key::other get different codes.
        const int code = e.key == command_key::modifier ? ctrl_code : (int)e.key * 256 + e.character;
        if (e.what == key_event::release) {
            filter.release(e.key, code);
            continue;
        }
        if (e.what == key_event::focus_lost) {
            filter.focus_lost();
            continue;
        }
        command_key_press p;
        p.key = e.key;
        p.character = e.character;
        p.control = e.control;
        // Whether the filter counts this press as a repeat is passed on to the key map, which is
        // how a held key ends up swallowed or typed.
        p.repeated = filter.press(e.key, code, e.control);
        command_key_result r = command_key_action(p, c);
        EXPECT_EQ(r.action, e.expected) << name << ", step " << step;
        // The command is compared only for rows that name one, which are the walks.
        if (e.command) {
            EXPECT_EQ(r.command, e.command) << name << ", step " << step;
        }
        if (e.key == command_key::modifier) {
            EXPECT_FALSE(r.unfreeze_unless_locking) << name << ": a modifier alone must not unfreeze";
        }
    }
}

// Each sequence checks that only the same key, still held with the same Control state, counts as a
// repeat. Releases of other keys, a modifier press and lost focus decide whether the next press is
// new.
TEST(CommandKeys, RepeatsAreOnlyTheSameKeyHeld) {
    using k = command_key;
    using a = command_action;
    // Pressing Control alone is expected as type_key, the same as an unmapped key.
    const key_event ctrl_down{key_event::press, k::modifier, 0, false, a::type_key, nullptr};
    const key_event ctrl_up{key_event::release, k::modifier, 0, false, a::type_key, nullptr};
    struct sequence {
        const char *name;
        std::vector<key_event> events;
    };
    const sequence sequences[] = {
        {"Control then a letter is a shortcut, not a repeat",
         {ctrl_down,
          {key_event::press, k::other, 'D', true, a::break_line, nullptr},
          {key_event::release, k::other, 'D', true, a::type_key, nullptr},
          {key_event::press, k::other, 'K', true, a::kill_line, nullptr},
          {key_event::release, k::other, 'K', true, a::type_key, nullptr},
          {key_event::press, k::other, 'C', true, a::copy_or_break, nullptr},
          {key_event::release, k::other, 'C', true, a::type_key, nullptr},
          ctrl_up,
          {key_event::press, k::other, 'L', false, a::type_key, nullptr}}},
        {"every Control shortcut works on a normal press",
         {ctrl_down,
          {key_event::press, k::other, 'Q', true, a::unfreeze, nullptr},
          {key_event::release, k::other, 'Q', true, a::type_key, nullptr},
          {key_event::press, k::other, 'S', true, a::freeze, nullptr},
          {key_event::release, k::other, 'S', true, a::type_key, nullptr},
          {key_event::press, k::other, 'V', true, a::paste, nullptr},
          {key_event::release, k::other, 'V', true, a::type_key, nullptr},
          {key_event::press, k::other, '\\', true, a::abort_line, nullptr},
          {key_event::release, k::other, '\\', true, a::type_key, nullptr},
          {key_event::press, k::other, '5', true, a::toggle_popup, nullptr}}},
        {"a held Control letter repeats into the entry",
         {ctrl_down,
          {key_event::press, k::other, 'D', true, a::break_line, nullptr},
          {key_event::press, k::other, 'D', true, a::type_key, nullptr},
          {key_event::press, k::other, 'D', true, a::type_key, nullptr}}},
        {"a held Control+Up keeps paging",
         {ctrl_down,
          {key_event::press, k::up, 0, true, a::scroll_pages, nullptr},
          {key_event::press, k::up, 0, true, a::scroll_pages, nullptr}}},
        {"overlapping number pad keys each walk once",
         {{key_event::press, k::pad_up, 0, false, a::walk, "north"},
          {key_event::press, k::pad_right, 0, false, a::walk, "east"},
          {key_event::press, k::pad_right, 0, false, a::swallow, nullptr},
          {key_event::release, k::pad_up, 0, false, a::type_key, nullptr},
          {key_event::press, k::pad_right, 0, false, a::swallow, nullptr},
          {key_event::release, k::pad_right, 0, false, a::type_key, nullptr},
          {key_event::press, k::pad_right, 0, false, a::walk, "east"}}},
        {"Shift pressed while a pad key is held does not end the hold",
         {{key_event::press, k::pad_up, 0, false, a::walk, "north"},
          {key_event::press, k::modifier, 0, false, a::type_key, nullptr},
          {key_event::release, k::modifier, 0, false, a::type_key, nullptr},
          {key_event::press, k::pad_up, 0, false, a::swallow, nullptr}}},
        {"a release lost with the focus does not leave the key held",
         {{key_event::press, k::pad_down, 0, false, a::walk, "south"},
          {key_event::focus_lost, k::pad_down, 0, false, a::type_key, nullptr},
          {key_event::press, k::pad_down, 0, false, a::walk, "south"}}},
        {"the same key with another Control state is a new press",
         {{key_event::press, k::other, 'D', false, a::type_key, nullptr},
          ctrl_down,
          {key_event::press, k::other, 'D', true, a::break_line, nullptr}}},
    };
    // Each sequence gets a fresh filter, so holds never leak from one sequence into the next.
    for (const sequence &s : sequences)
        run_key_events(s.name, s.events);
}

// A modifier alone, even with Control set, is typed as nothing special and must not ask to
// unfreeze the display.
TEST(CommandKeys, ModifierAloneNeitherTypesNorUnfreezes) {
    command_key_press p;
    p.key = command_key::modifier;
    p.control = true;
    command_key_result r = command_key_action(p, logged_in());
    EXPECT_EQ(r.action, command_action::type_key);
    EXPECT_FALSE(r.unfreeze_unless_locking);
}

// Escape has its own action. A plain letter is typed and asks to unfreeze unless the scrollback is
// locking.
TEST(CommandKeys, EscapeAndOrdinaryKeys) {
    EXPECT_EQ(command_key_action(key(command_key::escape), command_line_context()).action, command_action::escape);
    command_key_result r = command_key_action(ch('a', false), command_line_context());
    EXPECT_EQ(r.action, command_action::type_key);
    EXPECT_TRUE(r.unfreeze_unless_locking);
}

// command_editor_steps turns an action plus the editor state into a set of editor_ step bits. Rows
// the line handles itself carry editor_consumed, while typing, a modifier and Enter leave it
// clear. Typing on a frozen display adds follow_main, but with locking scrollback it gives no
// steps at all.
TEST(CommandKeys, EditorStepsTable) {
    using a = command_action;
    struct row {
        const char *name;
        a action;
        bool unfreeze, line_sel, frozen, main_sel, locking;
        unsigned steps;
    };
    // Kept as a local so the table rows can OR it with the other step bits.
    const unsigned consumed = editor_consumed;
    const row rows[] = {
        {"Control+C copies the line's selection", a::copy_or_break, false, true, false, true, false,
         editor_copy_line_selection | consumed},
        {"Control+C clears the main display's selection, sends nothing", a::copy_or_break, false, false, true, true,
         false, editor_clear_line | editor_clear_main_selection | consumed},
        {"Control+C with no selection breaks", a::copy_or_break, false, false, false, false, false,
         editor_clear_line | editor_window_shortcut | consumed},
        {"Control+D", a::break_line, false, false, false, true, false,
         editor_clear_line | editor_window_shortcut | consumed},
        {"Escape on a frozen display follows", a::escape, false, false, true, true, false,
         editor_follow_main | consumed},
        {"Escape on a following display clears", a::escape, false, false, false, true, false,
         editor_clear_line | editor_clear_main_selection | editor_window_shortcut | consumed},
        {"a walk unfreezes first", a::walk, false, false, true, false, false,
         editor_follow_main | editor_run_with_echo | consumed},
        {"a walk on a following display", a::walk, false, false, false, false, false,
         editor_run_with_echo | consumed},
        {"a function key alias", a::fkey_alias, false, false, false, false, false,
         editor_run_without_echo | editor_follow_main | consumed},
        {"Control+K", a::kill_line, false, true, false, false, false, editor_clear_line | consumed},
        {"Control+V", a::paste, false, false, false, false, false, editor_paste | consumed},
        {"typing unfreezes", a::type_key, true, false, true, false, false, editor_follow_main},
        {"typing with locking scrollback", a::type_key, true, false, true, false, true, 0},
        {"a modifier or Control+Enter", a::type_key, false, false, true, false, false, 0},
        {"Enter is the line's own", a::submit, false, false, true, false, false, 0},
        {"Page Up goes to the window", a::scroll_pages, false, false, false, false, false,
         editor_window_shortcut | consumed},
    };
    // Each row builds a result with only the action and the unfreeze flag set. Every other field
    // of the result and the editor state keeps its default.
    for (const row &r : rows) {
        command_key_result action;
        action.action = r.action;
        action.unfreeze_unless_locking = r.unfreeze;
        command_editor_state state;
        state.line_has_selection = r.line_sel;
        state.main_frozen = r.frozen;
        state.main_has_selection = r.main_sel;
        state.locking_scrollback = r.locking;
        EXPECT_EQ(command_editor_steps(action, state), r.steps) << r.name;
    }
}

} // namespace
