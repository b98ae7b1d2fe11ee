// The command line's toolkit shell: reads and writes the entry, turns key
// events into the key table's actions and carries out the line's own ones.
#include "text/wx/command_line_input.h"

#include "text/wx/accessible_widget.h"

#include "core/client_text.h"
#include "core/log.h"

#include "text/wx/vesk_textctrl.h"

#include <vector>

namespace {

struct key_map_entry {
    int code;
    command_key key;
};

const key_map_entry key_map[] = {
    {WXK_UP, command_key::up},
    {WXK_DOWN, command_key::down},
    {WXK_LEFT, command_key::left},
    {WXK_RIGHT, command_key::right},
    {WXK_HOME, command_key::home},
    {WXK_END, command_key::end},
    {WXK_PAGEUP, command_key::page_up},
    {WXK_PAGEDOWN, command_key::page_down},
    {WXK_BACK, command_key::backspace},
    {WXK_RETURN, command_key::enter},
    {WXK_ESCAPE, command_key::escape},
    {WXK_TAB, command_key::tab},
    {WXK_F1, command_key::f1},
    {WXK_F2, command_key::f2},
    {WXK_F3, command_key::f3},
    {WXK_F4, command_key::f4},
    {WXK_F5, command_key::f5},
    {WXK_F6, command_key::f6},
    {WXK_F7, command_key::f7},
    {WXK_F8, command_key::f8},
    {WXK_F9, command_key::f9},
    {WXK_F10, command_key::f10},
    {WXK_F11, command_key::f11},
    {WXK_F12, command_key::f12},
    {WXK_NUMPAD_HOME, command_key::pad_home},
    {WXK_NUMPAD_UP, command_key::pad_up},
    {WXK_NUMPAD_PAGEUP, command_key::pad_page_up},
    {WXK_NUMPAD_LEFT, command_key::pad_left},
    {WXK_NUMPAD_BEGIN, command_key::pad_begin},
    {WXK_CLEAR, command_key::pad_begin},
    {WXK_NUMPAD_RIGHT, command_key::pad_right},
    {WXK_NUMPAD_END, command_key::pad_end},
    {WXK_NUMPAD_DOWN, command_key::pad_down},
    {WXK_NUMPAD_PAGEDOWN, command_key::pad_page_down},
    {WXK_NUMPAD_ADD, command_key::pad_add},
    {WXK_NUMPAD_SUBTRACT, command_key::pad_subtract},
    {WXK_NUMPAD_ENTER, command_key::pad_enter},
    {WXK_CONTROL, command_key::modifier},
    {WXK_SHIFT, command_key::modifier},
    {WXK_ALT, command_key::modifier},
    {WXK_MENU, command_key::modifier},
    {WXK_WINDOWS_LEFT, command_key::modifier},
    {WXK_WINDOWS_RIGHT, command_key::modifier},
    {WXK_WINDOWS_MENU, command_key::modifier},
    {WXK_CAPITAL, command_key::modifier},
    {WXK_NUMLOCK, command_key::modifier},
    {WXK_SCROLL, command_key::modifier},
};

size_t utf8_length(const wxString &s) { return s.utf8_str().length(); }

// The physical key: the same in the press and the release, whatever the
// modifiers did in between (the toolkit's hardware code where it has one).
int physical_key(const wxKeyEvent &event) {
    const int hardware = (int)event.GetRawKeyFlags();
    return hardware ? hardware : event.GetKeyCode();
}

} // namespace

// Scans the whole table, so a code listed twice would take its later entry. A key found there
// keeps character at its default. Any other key uses the Unicode character when the toolkit gives
// one, otherwise the key code.
command_key_press command_key_from_event(const wxKeyEvent &event, bool repeated) {
    command_key_press p;
    int code = event.GetKeyCode();
    for (const key_map_entry &e : key_map)
        if (e.code == code)
            p.key = e.key;
    if (p.key == command_key::other) {
        int c = event.GetUnicodeKey() != WXK_NONE ? (int)event.GetUnicodeKey() : code;
        // Lowercase ASCII letters fold to uppercase: 'q' (113) minus ('a' - 'A') = 32 gives 81,
        // 'Q', so letter shortcuts match whatever the Shift or Caps Lock state.
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        p.character = c;
    }
    // Control, Meta and raw Control all count as control, so a control shortcut fires for any of
    // them.
    p.control = event.ControlDown() || event.MetaDown() || event.RawControlDown();
    p.shift = event.ShiftDown();
    p.alt = event.AltDown();
    // Stored as given; key_down passes false and then replaces it with the key tracker's answer.
    p.repeated = repeated;
    return p;
}

// The three PROCESS and WANTS flags make Enter, Tab and navigation keys arrive as key events for
// key_down instead of being used by the toolkit for dialog navigation.
vesk_command_line_input::vesk_command_line_input(wxWindow *parent, const wxString &name)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxPoint(2, 1), wxDefaultSize,
                 wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxWANTS_CHARS | wxBORDER_NONE,
                 wxDefaultValidator, name) {
    // Taken before password mode changes anything; restore_colours always returns to these two
    // values.
    normal_foreground = GetForegroundColour();
    normal_background = GetBackgroundColour();
    name_accessible(this, "Command line");
    Bind(wxEVT_KEY_DOWN, &vesk_command_line_input::key_down, this);
    Bind(wxEVT_KEY_UP, &vesk_command_line_input::key_up, this);
    Bind(wxEVT_TEXT_PASTE, &vesk_command_line_input::paste_event, this);
    Bind(wxEVT_MOUSEWHEEL, &vesk_command_line_input::wheel_event, this);
    // Releases that happen while another window has the focus never arrive.
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent &event) {
        model.keys.focus_lost();
        event.Skip();
    });
    // Up offers "connect" before anything was typed.
    model.switch_history("disconnected");
    model.current().insert_newest("connect");
}

// The entry counts characters while the state counts UTF-8 bytes: with "héllo" and the insertion
// point at 2, the prefix "hé" gives a cursor of 3. An empty entry never counts as wholly selected,
// since last must be above 0.
command_line_state vesk_command_line_input::read_state() const {
    command_line_state s;
    wxString value = GetValue();
    s.text = std::string(value.utf8_str());
    long from = 0, to = 0;
    GetSelection(&from, &to);
    long last = GetLastPosition();
    s.whole_selected = last > 0 && from == 0 && to == last;
    s.cursor = utf8_length(value.Left(GetInsertionPoint()));
    return s;
}

// The byte cursor is clamped to the text length and turned back into characters by decoding its
// prefix: cursor 3 in "héllo" gives "hé", position 2. ChangeValue runs only when the text differs,
// and it raises no text-change event. SetSelection(-1, -1) selects everything.
void vesk_command_line_input::write_state(const command_line_state &s) {
    wxString value = wxString::FromUTF8(s.text.c_str());
    if (value != GetValue())
        ChangeValue(value);
    size_t cursor = s.cursor > s.text.size() ? s.text.size() : s.cursor;
    long position = (long)wxString::FromUTF8(s.text.substr(0, cursor).c_str()).length();
    SetInsertionPoint(position);
    if (s.whole_selected)
        SetSelection(-1, -1);
}

// The text stays in the entry and is only hidden, by painting it in the background colour.
void vesk_command_line_input::enter_password_mode() {
    model.password_mode = true;
    SetForegroundColour(normal_background);
    Refresh();
    // Screen readers would otherwise speak every key of the password.
    accessible_password_mode(this, true);
}

void vesk_command_line_input::leave_password_mode() {
    model.password_mode = false;
    restore_colours();
    accessible_password_mode(this, false);
}

void vesk_command_line_input::restore_colours() {
    SetForegroundColour(normal_foreground);
    SetBackgroundColour(normal_background);
    Refresh();
}

// The text is converted into a buffer of line_buffer_size bytes and read back up to its first zero
// byte, with the cursor put at its end. The model then decides what to send and what the entry
// keeps. The entry is updated before the host runs the line, so a command that touches the entry
// sees the kept state.
void vesk_command_line_input::submit_line() {
    command_line_state s = read_state();
    // The game takes printable 8-bit text: convert (and transliterate) the
    // entry's text before it is stored or sent, at most 99999 bytes.
    std::vector<char> converted(command_line_model::line_buffer_size);
    to_client_text(s.text.c_str(), converted.data(), (int)converted.size());
    command_line_state edited = s;
    s.text = converted.data();
    s.cursor = s.text.size();
    std::string text = model.submit_line(s);
    // Tested after the model's submit_line, so it reflects the line the model kept selected, not
    // what was typed.
    if (!s.text.empty() && s.whole_selected) {
        // The kept line stays as the player typed it.
        s.text = edited.text;
        s.cursor = s.text.size();
    }
    write_state(s);
    on_line_submitted(text);
    // A hidden password line becomes visible again for the next line; the
    // mode itself ends when the server says so.
    restore_colours();
    // restore_colours also resets the foreground, so while the mode lasts the foreground is set
    // back to the background colour and the next line stays hidden.
    if (model.password_mode)
        SetForegroundColour(normal_background);
}

// Each history step reads the entry, lets the model change the state and writes it back.
// history_down does the same in the other direction.
void vesk_command_line_input::history_up() {
    command_line_state s = read_state();
    model.history_up(s);
    write_state(s);
}

void vesk_command_line_input::history_down() {
    command_line_state s = read_state();
    model.history_down(s);
    write_state(s);
}

void vesk_command_line_input::manual_clipboard_paste() {
    if (log_level > 1)
        log_printf("vesk_command_line_input::manual_clipboard_paste()\n");
    wxString text;
    if (get_clipboard_data(text) && !text.empty())
        WriteText(text); // replaces the selection, or inserts at the cursor
}

// The event is not skipped, so the toolkit's own paste does not also run and the text goes in
// once.
void vesk_command_line_input::paste_event(wxClipboardTextEvent &) {
    if (log_level > 1)
        log_printf("vesk_command_line_input::pasteEvent()\n");
    manual_clipboard_paste();
}

// Rotation builds up across events, so small steps from fine-grained wheels add up before anything
// scrolls. A delta of 0 falls back to 120. With a step of 120, rotations of 40, 40 and 40 give one
// call; a single 300 gives two calls and leaves 60. Positive rotation passes -3 and negative
// passes 3.
void vesk_command_line_input::wheel_event(wxMouseEvent &event) {
    wheel_accumulator += event.GetWheelRotation();
    int step = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    while (wheel_accumulator >= step) {
        wheel_accumulator -= step;
        on_wheel(-3);
    }
    while (wheel_accumulator <= -step) {
        wheel_accumulator += step;
        on_wheel(3);
    }
}

// The release goes to the key tracker under both the mapped key and the physical key, so it
// matches the earlier press even if the modifiers changed. Skip lets the toolkit handle the
// release as well.
void vesk_command_line_input::key_up(wxKeyEvent &event) {
    model.keys.release(command_key_from_event(event, false).key, physical_key(event));
    event.Skip();
}

// The key tracker, not the toolkit, decides whether this is a repeat: it answers from its own
// record of keys still held. The context is taken before anything changes, and command_key_action
// turns the press into one action.
void vesk_command_line_input::key_down(wxKeyEvent &event) {
    command_key_press press = command_key_from_event(event, false);
    press.repeated = model.keys.press(press.key, physical_key(event), press.control);
    command_line_state s = read_state();
    long from = 0, to = 0;
    GetSelection(&from, &to);
    command_line_context context;
    context.keypad_walking = model.keypad_walking;
    context.keep_last_command = model.keep_last_command;
    context.whole_selected = s.whole_selected;
    context.has_selection = from != to;
    // Both positions are compared in toolkit characters, not through the byte cursor of s.
    context.cursor_at_start = GetInsertionPoint() == 0;
    context.cursor_at_end = GetInsertionPoint() == GetLastPosition();
    context.logged_in = logged_in();
    command_key_result action = command_key_action(press, context);
    // The hook runs first; when it consumes the key, no case below runs, not even Skip.
    if (on_key(press, action))
        return;
    switch (action.action) {
    case command_action::swallow:
        return;
    // Drops the whole-line selection of a kept command and puts the cursor before it.
    case command_action::kept_to_start:
        SetSelection(0, 0);
        SetInsertionPoint(0);
        return;
    case command_action::kept_history_back:
        model.history_back_from_kept(s, action.amount);
        write_state(s);
        return;
    case command_action::submit:
        submit_line();
        return;
    case command_action::history_up:
        history_up();
        return;
    case command_action::history_down:
        history_down();
        return;
    // Unhandled actions go back to the toolkit, which inserts the typed character or moves the
    // cursor.
    default:
        event.Skip();
    }
}

// --- the game editor --------------------------------------------------------

palvent_command_line_editor::palvent_command_line_editor(wxWindow *parent, const wxString &name,
                                                         command_line_host *host)
    : vesk_command_line_input(parent, name), host(host) {}

void palvent_command_line_editor::on_wheel(int lines) { host->main_display_scroll_lines(lines); }

// Only the host's login state 2 counts as logged in.
bool palvent_command_line_editor::logged_in() { return host->login_state() == 2; }

// A frozen main display is first made to follow, and the line then runs with echo.
void palvent_command_line_editor::on_line_submitted(const std::string &text) {
    if (host->main_display_frozen())
        host->main_display_follow();
    host->run_command_line(text.c_str(), true);
}

void palvent_command_line_editor::clear_line() {
    Clear();
    model.current().position = 1;
}

// The host hears of every key before anything else. command_editor_steps returns a bit set, and
// one press can carry several steps. They run in this fixed order: copy, clear, follow, clear main
// selection, run with echo, run without echo, paste, shortcut. Only the consumed bit decides the
// result.
bool palvent_command_line_editor::on_key(const command_key_press &, const command_key_result &action) {
    host->command_line_key();
    long from = 0, to = 0;
    GetSelection(&from, &to);
    command_editor_state state;
    state.line_has_selection = from != to;
    state.main_frozen = host->main_display_frozen();
    state.main_has_selection = host->main_display_has_selection();
    state.locking_scrollback = host->locking_scrollback();
    const unsigned steps = command_editor_steps(action, state);
    if (steps & editor_copy_line_selection) {
        // The insertion point is read before copying, then the selection collapses there, so the
        // copied text stays in the entry.
        const long cursor = GetInsertionPoint();
        set_clipboard_data(GetStringSelection());
        SetSelection(cursor, cursor);
    }
    if (steps & editor_clear_line)
        clear_line();
    if (steps & editor_follow_main)
        host->main_display_follow();
    if (steps & editor_clear_main_selection)
        host->main_display_clear_selection();
    if (steps & editor_run_with_echo)
        host->run_command_line(action.command.c_str(), true);
    if (steps & editor_run_without_echo)
        host->run_command_line(action.command.c_str(), false);
    if (steps & editor_paste)
        manual_clipboard_paste();
    if (steps & editor_window_shortcut)
        host->command_line_shortcut(action);
    return (steps & editor_consumed) != 0;
}
