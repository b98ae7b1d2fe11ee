// The main window's scrollback search bar and session log. The bar is a
// shell over the text control's search (text/scrollback_search.h): a text
// field, the two direction buttons and the match-case box, above the main
// display while open. The session log (session/session_log.h) reads the
// main display's finished lines; this file opens and ends it with the
// session and names its file in the File menu.
#include "session/wx/vesk_mw.h"

#include "config/pconfig.h"
#include "core/client_text.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/vesk_time.h"
#include "core/wx/client_text_wx.h"
#include "session/session_log.h"
#include "session/wx/session_main_display.h"
#include "text/wx/command_line_input.h"

#include <algorithm>
#include <ctime>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// A strip above the main display holding the search field, the two direction buttons, the
// match-case box and a result label; its child controls are owned by the panel through wx
// parenting, so the raw pointers below need no deleting.
class vesk_search_bar : public wxPanel {
  public:
    explicit vesk_search_bar(vesk_mw *owner) : wxPanel(owner, wxID_ANY), window(owner) {
        SetName("search bar");
        // The frame's own background is black; the bar keeps the toolkit's.
        SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(240, -1), wxTE_PROCESS_ENTER);
        field->SetName("search text");
        wxButton *older = new wxButton(this, wxID_ANY, "&Next (older)");
        wxButton *newer = new wxButton(this, wxID_ANY, "&Previous (newer)");
        match_case = new wxCheckBox(this, wxID_ANY, "Match &case");
        result = new wxStaticText(this, wxID_ANY, wxEmptyString);
        wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, wxID_ANY, "Find:"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
        row->Add(field, 0, wxALIGN_CENTER_VERTICAL);
        row->Add(older, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        row->Add(newer, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        row->Add(match_case, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
        row->Add(result, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
        SetSizer(row);
        older->Bind(wxEVT_BUTTON, [this](wxCommandEvent &) { window->search_step(search_direction::older); });
        newer->Bind(wxEVT_BUTTON, [this](wxCommandEvent &) { window->search_step(search_direction::newer); });
        // Clicking the box sends focus back to the field so typing continues there.
        match_case->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent &) { field->SetFocus(); });
        // Enter, Shift+Enter and Escape anywhere in the bar.
        Bind(wxEVT_CHAR_HOOK, &vesk_search_bar::on_key, this);
    }

    int wanted_height() { return GetBestSize().y; }
    void focus_field() {
        field->SetFocus();
        // Selecting the old text lets a new query replace it as soon as the player types.
        field->SelectAll();
    }
    // Converts the field's text to the client's text form through a string_buffer and copies it
    // into the query.
    search_query query() const {
        search_query q;
        string_buffer text;
        to_client_text(field->GetValue(), text);
        q.text = text.c_str();
        q.match_case = match_case->GetValue();
        return q;
    }
    void show_result(const search_hit &hit, const search_query &q) {
        // Empty query: blank; no match: "Not found"; a match reached by going round the end:
        // "Wrapped round"; any other match: blank.
        const char *text = q.text.empty() ? "" : !hit.found ? "Not found" : hit.wrapped ? "Wrapped round" : "";
        result->SetLabel(text);
    }

  private:
    void on_key(wxKeyEvent &event) {
        // Keys the bar's key map does not claim fall through to Skip and reach the field as
        // ordinary typing; claimed keys return early and are consumed.
        switch (search_bar_key(command_key_from_event(event, false))) {
        case search_bar_action::find_older:
            window->search_step(search_direction::older);
            return;
        case search_bar_action::find_newer:
            window->search_step(search_direction::newer);
            return;
        case search_bar_action::close:
            window->close_search();
            return;
        case search_bar_action::none:
            break;
        }
        event.Skip();
    }

    vesk_mw *window;
    wxTextCtrl *field;
    wxCheckBox *match_case;
    wxStaticText *result;
};

void vesk_mw::open_search() {
    // Made once, on first use, and hidden so the show below goes through the same layout step as
    // later openings.
    if (!search_bar) {
        search_bar = new vesk_search_bar(this);
        search_bar->Hide();
    }
    // Relayout only when the bar appears, giving it its strip; focusing runs on every call, so
    // opening again refocuses and selects the query.
    if (!search_bar->IsShown()) {
        search_bar->Show();
        lay_out();
    }
    search_bar->focus_field();
}

void vesk_mw::close_search() {
    if (!search_bar || !search_bar->IsShown())
        return;
    // The model's search is ended before hiding; after the relayout the display gets its strip
    // back, jumps to the newest line, and focus returns to the command line.
    display->ansi_window()->model().end_search();
    search_bar->Hide();
    lay_out();
    display->follow_bottom();
    input->SetFocus();
}

bool vesk_mw::search_bar_shown() const { return search_bar && search_bar->IsShown(); }

search_hit vesk_mw::search_step(search_direction direction) {
    // A default search_hit if the bar was never made.
    if (!search_bar)
        return search_hit();
    const search_query q = search_bar->query();
    const search_hit hit = display->ansi_window()->model().find(q, direction);
    search_bar->show_result(hit, q);
    // Repaints the text window so the current match is drawn; false means no background erase
    // first.
    display->ansi_window()->Refresh(false);
    return hit;
}

// The main display's place, less the search bar's strip at its top.
void vesk_mw::place_main_display(int x, int y, int width, int height) {
    if (search_bar_shown()) {
        // The bar takes its best height but never more than half the area: with height 60 and
        // wanted 30 the bar gets 30 and the display starts 30 lower with 30 left; with height 40
        // it gets 20.
        const int bar = std::min(search_bar->wanted_height(), height / 2);
        search_bar->SetSize(x, y, width, bar);
        y += bar;
        height -= bar;
    }
    display->window()->SetSize(x, y, width, height);
}

// --- session log -------------------------------------------------------

void vesk_mw::create_session_log() {
    // The log is registered as a listener on the main display and uses the session's automation
    // rules as its highlighter.
    session_logger = std::make_unique<session_log>();
    session_logger->set_highlighter(&session->automation_rules());
    display->add_line_listener(session_logger.get());
}

void vesk_mw::session_log_password_mode(int on) {
    if (!session_logger)
        return;
    const vesk_line_store &store = display->ansi_window()->model().store();
    // Passes the number of the last stored line, one less than end_line_number, so the log can
    // tell where the password mode changes.
    session_logger->password_mode(on != 0, store.end_line_number() - 1);
}

// Once per tick: a log is open exactly while the setting is on and a
// character plays; pending lines are written once a second.
void vesk_mw::session_log_tick() {
    if (!session_logger)
        return;
    // session_log_wanted picks begin, end or none from the setting, the connection, the login
    // state and whether a log is already open.
    const int state = session->login_state();
    switch (
        session_log_wanted(setting(ck_session_log) != 0, session->is_connected(), state, session_logger->is_open())) {
    case session_log_step::begin: {
        std::string error;
        // Logs go in a logs folder inside the configuration directory, named with the profile name
        // and the current wall-clock and millisecond times.
        const std::string folder = setup.identity.config_directory + "/logs";
        if (!session_logger->begin(folder, PConfig::instance().name().c_str(), time(nullptr), vesk_time_ms(),
                                   error)) {
            log_printf("Session log: %s.\n", error.c_str());
            session->show_message(("The session log could not be opened: " + error + ".").c_str());
            // Not again until the player turns the setting on again.
            if (setup.settings)
                setup.settings->set_setting(ck_session_log, 0);
            // The mark is refreshed so the menu shows the setting turned off.
            set_check_marks();
        }
        // Runs on failure too, leaving the File menu reading "Current Log: none".
        show_current_log();
        break;
    }
    case session_log_step::end:
        // The lines of this tick first.
        display->flush();
        session_logger->end();
        show_current_log();
        break;
    case session_log_step::none:
        break;
    }
    // Runs on every tick, whichever step was taken above.
    session_logger->tick(vesk_time_ms());
}

void vesk_mw::show_current_log() {
    wxMenuBar *bar = GetMenuBar();
    if (!bar || !bar->FindItem(menu_file_current_log))
        return;
    std::string name = "none";
    if (session_logger && session_logger->is_open()) {
        const std::string &path = session_logger->text_path();
        // Only the part after the last '/' is shown: ".../logs/a.txt" gives "a.txt", and a path
        // with no slash is shown whole.
        const size_t slash = path.rfind('/');
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    bar->SetLabel(menu_file_current_log, wxString::FromUTF8(("Current Log: " + name).c_str()));
}

const session_log *vesk_mw::current_session_log() const { return session_logger.get(); }
