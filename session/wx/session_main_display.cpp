// The interim main display.
#include "session/wx/session_main_display.h"

session_main_display::session_main_display(wxWindow *parent) {
    text = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxBORDER_NONE);
    wxFont font(wxFontInfo(11).Family(wxFONTFAMILY_TELETYPE));
    text->SetBackgroundColour(*wxBLACK);
    normal = wxTextAttr(wxColour(192, 192, 192), *wxBLACK, font);
    yellow = wxTextAttr(wxColour(255, 255, 85), *wxBLACK, font);
    white = wxTextAttr(wxColour(255, 255, 255), *wxBLACK, font);
    text->SetDefaultStyle(normal);
}

void session_main_display::append(const std::string &s) {
    if (s.empty())
        return;
    all_text += s;
    if (all_text.size() > 1000000)
        all_text.erase(0, all_text.size() - 500000);
    if (suspended) {
        pending += s;
        return;
    }
    const wxTextAttr &style =
        current == display_colour::bright_yellow ? yellow : current == display_colour::bright_white ? white : normal;
    text->SetDefaultStyle(style);
    text->AppendText(wxString::From8BitData(s.data(), s.size()));
    if (!frozen)
        text->ShowPosition(text->GetLastPosition());
}

void session_main_display::print(const char *s) {
    if (s)
        append(s);
}

// Drops escape sequences (ESC [ ... letter) and carriage returns.
void session_main_display::print_ansi(const char *bytes, int length) {
    std::string out;
    for (int i = 0; i < length; i++) {
        char c = bytes[i];
        if (escape_state == 1) {
            escape_state = c == '[' ? 2 : 0;
            continue;
        }
        if (escape_state == 2) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                escape_state = 0;
            continue;
        }
        if (c == 27) {
            escape_state = 1;
            continue;
        }
        if (c != '\r')
            out += c;
    }
    if (!out.empty())
        arrived = 1;
    append(out);
}

void session_main_display::set_colour(display_colour colour) { current = colour; }
void session_main_display::flush() { text->Refresh(); }

void session_main_display::follow_bottom() {
    frozen = false;
    text->ShowPosition(text->GetLastPosition());
}

void session_main_display::clear() {
    text->Clear();
    all_text.clear();
}

void session_main_display::suspend_updates() { suspended = true; }

void session_main_display::resume_updates() {
    suspended = false;
    std::string held;
    held.swap(pending);
    append(held);
}

void session_main_display::set_linewrap(bool on) {
    long style = text->GetWindowStyleFlag();
    style = on ? (style & ~wxHSCROLL) : (style | wxHSCROLL);
    text->SetWindowStyleFlag(style);
}

void session_main_display::debug_fill() {
    for (int i = 0; i < 100; i++)
        append("The quick brown fox jumps over the lazy dog. 0123456789\n");
}

void session_main_display::scroll_lines(int lines) {
    frozen = true;
    text->ScrollLines(lines);
}
