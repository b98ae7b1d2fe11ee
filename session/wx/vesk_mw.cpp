// Main window: construction, the 20 ms and five-minute timers, closing,
// focus and the window-side ports of the session logic.
#include "session/wx/vesk_mw.h"

#include "session/session_log.h"
#include "session/wx/vesk_mw_ticks.h"
#include "session/wx/vesk_mw_trust.h"

#include "config/pconfig.h"
#include "core/app_timer.h"
#include "core/log.h"
#include "platform/signals.h"
#include "panels/wx/vesk_channel_window.h"
#include "panels/wx/vesk_command_groups.h"
#include "panels/wx/vesk_popup_manager.h"
#include "session/tagged/tagged_ansi_display.h"
#include "session/rpc_link/session_links.h"
#include "session/speech_batch.h"
#include "session/speech_policy.h"
#include "session/wx/session_main_display.h"
#include "panels/wx/vesk_automap_display.h"
#include "session/wx/vesk_input_window.h"
#include "text/wx/command_line_input.h"

#include <cstdlib>

// Set by the constructor; the destructor clears it only if it still points to that window.
vesk_mw *main_window = nullptr;

namespace {
// Period of the application timer that runs the shutdown countdown once the window is gone.
const int vesk_mw_tick_ms = 20;
}

vesk_mw::vesk_mw(const wxString &title, const wxPoint &position, const wxSize &size, const vesk_mw_setup &given)
    : wxFrame(nullptr, wxID_ANY, title, position, size, wxDEFAULT_FRAME_STYLE), setup(given),
      save_timer(this, timer_save_id) {
    // Set before any child window exists, so anything the constructor sets off can already reach
    // the window through main_window.
    main_window = this;
    // Children: the input window with the command line, the main display.
    input_window = new vesk_input_window(this);
    input = new palvent_command_line_editor(input_window, "main input window input window", this);
    // The input window needs its child to size it on resize and to skip paints the command line
    // covers.
    input_window->set_child(input);
    display = std::make_unique<session_main_display>(this);
    // Pasting from the display writes into the command line and moves the focus there.
    display->ansi_window()->paste_into_command_line = [this](const wxString &text) {
        input->WriteText(text);
        input->SetFocus();
    };
    // The status bar's padlock shows the display's scroll lock.
    display->ansi_window()->scroll_lock_changed = [this](int) {
        Refresh(false);
        status_bar_refresh();
    };
    display->ansi_window()->open_url = [this](const std::string &url) {
        if (session)
            session->open_url(url.c_str());
    };

    // The ports are handed to the logic's constructor, so every field is set before the session is
    // made.
    ports.display = display.get();
    ports.command_line = this;
    ports.panels = this;
    ports.settings = setup.settings;
    ports.host = this;
    session = std::make_unique<main_window_logic>(ports, setup.identity, setup.links, setup.resolver);
    // The line filter and the highlighter come from the session, so these calls need the session
    // to exist; the scrollback limit comes from the settings, and is 0 (keep all) without them.
    display->set_line_filter(&session->game_lines());
    display->set_highlighter(&session->automation_rules());
    display->set_scrollback_limit(setting(ck_scrollback_lines));
    audio = std::make_unique<session_audio>(display.get());
    create_speech();
    create_button_groups();
    create_status_panels();
    create_automap();
    // Game text is dispatched to the main display and to this window as both panel interfaces; the
    // destructor unregisters these targets by passing nulls.
    received = std::make_unique<receive_dispatch>(display.get(), static_cast<tagged_panels *>(this), this);
    session_set_receive_targets(received.get(), static_cast<receive_message_panels *>(this));
    install_server_key_dialog(this, session.get());

    create_dialogs();
    build_menu_bar();
    create_session_log();
    set_check_marks();
    SetBackgroundColour(*wxBLACK);
    // on_paint covers all it is asked for: no erasing before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    input_window->Show();
    input->set_keypad_walking(setting(ck_keypad_walking));
    text_font_applied();
    refresh_map_menu();

    Bind(wxEVT_SIZE, &vesk_mw::notify_of_resize, this);
    Bind(wxEVT_TIMER, &vesk_mw::on_timer, this);
    Bind(wxEVT_CLOSE_WINDOW, &vesk_mw::on_close, this);
    Bind(wxEVT_SET_FOCUS, &vesk_mw::on_focus, this);
    Bind(wxEVT_ACTIVATE, &vesk_mw::on_activate, this);
    Bind(wxEVT_MENU, &vesk_mw::on_menu, this);
    Bind(wxEVT_PAINT, &vesk_mw::on_paint, this);
    Bind(wxEVT_LEFT_DOWN, &vesk_mw::on_left_down, this);

    // The session is told that construction is finished only after the panels, dialogs, menu bar
    // and marks exist; after that the ticks and the save timer start, audio starts up, the
    // connection is made and the layout runs.
    session->construction_finished();
    start_ticks();
    save_timer.Start(main_window_logic::save_interval_ms);
    // Without settings, audio start-up is skipped.
    if (setup.settings)
        audio->start_up(*setup.settings, setup.identity.config_directory.c_str());
    session->connect_to_server(0);
    audio->start_updater(setup.soundpack_updater, setup.identity.web_site.c_str(),
                         setup.identity.soundpack_web_folder.c_str());
    lay_out();
    input->SetFocus();
}

vesk_mw::~vesk_mw() {
    // Both tick paths and the save timer stop first, so no tick runs while the window is torn
    // down.
    stop_ticks();
    if (ticks)
        ticks->stop();
    save_timer.Stop();
    if (session_logger)
        display->remove_line_listener(session_logger.get());
    if (main_window == this)
        main_window = nullptr;
    // The configuration hooks, receive targets and speech listener are detached so nothing calls
    // into the window after it is gone.
    PConfig::instance().set_hooks(nullptr);
    session_set_receive_targets(nullptr, nullptr);
    display->remove_line_listener(speech.get());
    // The dialogs go after the session they would give the focus back to.
    for (vesk_warning_dialog *dialog : dialogs)
        if (dialog)
            dialog->on_hidden = nullptr;
    // Audio output is stopped only if it is still running.
    if (audio->output_running())
        audio->stop_output();
}

// Without settings, every key reads 0.
int vesk_mw::setting(config_key key) { return setup.settings ? setup.settings->get_setting(key) : 0; }

// --- timers, close, focus ----------------------------------------------

void vesk_mw::on_timer(wxTimerEvent &event) {
    // Only the save timer's events are handled here; any other timer id is ignored.
    if (event.GetId() == timer_save_id)
        session->on_save_timer();
}

void vesk_mw::run_main_loop_tick() {
    // Everything the tick prints is batched, so the display refreshes at most once, at end_batch.
    if (display)
        display->begin_batch();
    if (setup.main_loop_tick)
        setup.main_loop_tick();
    if (display)
        display->end_batch();
}

void vesk_mw::on_close(wxCloseEvent &event) {
    if (log_level > 1)
        log_printf("vesk_mw::OnClose\n");
    // Unless the shutdown countdown reads 1, a close that can be vetoed is refused and the dialog
    // chosen by verify_program_exit is shown instead; a close that cannot be vetoed goes ahead.
    if (session->shutdown_countdown() != 1 && event.CanVeto()) {
        event.Veto();
        show_outcome(session->verify_program_exit());
        return;
    }
    if (log_level > 1)
        log_printf("vesk_mw::OnClose() final\n");
    // The final close removes the popups, saves the character configuration, stops the ticks and
    // the save timer, then destroys the window.
    remove_all_popups();
    if (setup.settings)
        setup.settings->save_character_config();
    stop_ticks();
    if (ticks)
        ticks->stop();
    save_timer.Stop();
    Destroy();
}

namespace {

void flush_log_and_exit(int code) {
    log_write("");
    std::exit(code);
}

// The shutdown countdown after the window is gone: the application timer
// ticks it, so the forced exit comes even when the toolkit's loop does not
// end by itself (another top-level window, a modal dialog).
struct windowless_countdown {
    vesk_shutdown_countdown countdown;
    void (*exit_process)(int code);
};

// Each tick advances the countdown copy; only at force_exit are the state and the timer freed and
// the process ended, so nothing is used after the exit call.
void windowless_countdown_tick(void *data, vesk_app_timer *timer) {
    windowless_countdown *rest = static_cast<windowless_countdown *>(data);
    if (rest->countdown.tick() != shutdown_step::force_exit)
        return;
    // The exit function is copied out before the state is deleted, because the call comes after
    // the delete.
    void (*exit_process)(int) = rest->exit_process;
    delete rest;
    app_timer_free(timer);
    exit_process(0);
}

} // namespace

// The window and its own timers are gone after Destroy, so the countdown is copied into heap state
// owned by an application timer that repeats every 20 ms until force_exit.
void vesk_mw::destroy_window(const vesk_shutdown_countdown &rest) {
    stop_ticks();
    if (ticks)
        ticks->stop();
    save_timer.Stop();
    vesk_app_timer *timer = app_timer_create();
    // When the setup gives no exit function, it falls back to flush_log_and_exit.
    timer->user_data = new windowless_countdown{rest, setup.exit_process ? setup.exit_process : flush_log_and_exit};
    timer->callback = windowless_countdown_tick;
    app_timer_start_repeat(timer, vesk_mw_tick_ms);
    end_automation_rules_dialog();
    Destroy();
}

void vesk_mw::exit_process(int code) { (setup.exit_process ? setup.exit_process : flush_log_and_exit)(code); }

void vesk_mw::on_focus(wxFocusEvent &event) {
    if (log_level > 1)
        log_printf("main window got focus\n");
    take_focus();
    event.Skip();
}

void vesk_mw::on_activate(wxActivateEvent &event) {
    // Only an activation asks the session for focus; a deactivation is just passed on.
    if (event.GetActive())
        session->request_focus();
    event.Skip();
}

void vesk_mw::take_focus() {
    // When the search bar is shown, it takes the focus ahead of the command line.
    if (search_bar_shown())
        open_search();
    else if (input)
        input->SetFocus();
}

// --- exit dialogs ------------------------------------------------------

void vesk_mw::create_dialogs() {
    // The button handlers hold the session pointer, not the window.
    main_window_logic *s = session.get();
    auto shutdown = [s] { s->system_shutdown_handler(); };
    auto run_disconnect = [s] { s->process_command_line("//disconnect", false, command_origin::program); };
    auto logoff = [s] { s->run_logoff_sequence(true); };
    dialogs[newbie_quit] = new vesk_warning_dialog(
        this, "Quit Sable Rune?",
        "Your new character is not yet fully created.\nIf you quit now, your work may be lost.\n\nAre you sure?",
        {{wxID_OK, "&Quit", "vesk_newbie_quit_dialog::quit_handler()", shutdown},
         {wxID_CANCEL, "&Cancel", nullptr, nullptr}});
    dialogs[save_quit] = new vesk_warning_dialog(
        this, "Save and Leave Sable Rune?", "Log off and save your character?",
        {{wxID_OK, "&Save and Quit", "vesk_save_quit_dialog::logoff_handler()", logoff},
         {wxID_CANCEL, "&Cancel", nullptr, nullptr}});
    dialogs[pgm_exit] = new vesk_warning_dialog(
        this, "Logoff Warning", "You are currently connected to the game.\n\nLog off and save your character?",
        {{wxID_OK, "&Logoff", "vesk_pgm_exit_dialog::logoff_handler()", logoff},
         {wxID_NO, "&Exit Program", "vesk_pgm_exit_dialog::quit_handler()", shutdown},
         {wxID_CANCEL, "&Cancel", nullptr, nullptr}});
    dialogs[newbie_disconnect] = new vesk_warning_dialog(
        this, "Disconnect Warning", "If you disconnect now, your new character may be lost!\n\nAre you sure?",
        {{wxID_OK, "&Disconnect", "vesk_newbie_disconnect_dialog::disconnect_handler()", run_disconnect},
         {wxID_CANCEL, "&Cancel", nullptr, nullptr}});
    dialogs[disconnect] = new vesk_warning_dialog(
        this, "Disconnect Warning",
        "You are currently connected to the game.\n\nIf possible, you should 'recall' and 'quit'\nto log off "
        "your character instead of disconnecting.\nOtherwise, your character may be stranded in\nthe game "
        "world without you controlling it.\n\n",
        {{wxID_OK, "&Logoff", "vesk_disconnect_dialog::logoff_handler()", [s] { s->run_disconnect_logoff(); }},
         {wxID_NO, "&Disconnect", "vesk_disconnect_dialog::disconnect_handler()", run_disconnect},
         {wxID_CANCEL, "&Cancel", nullptr, nullptr}});
    // Whenever a dialog is hidden, it asks the session for focus; the destructor clears these
    // callbacks.
    for (vesk_warning_dialog *dialog : dialogs)
        dialog->on_hidden = [s] { s->request_focus(); };
}

void vesk_mw::show_outcome(exit_outcome outcome) {
    // Outcomes that have no dialog show nothing.
    switch (outcome) {
    case exit_outcome::newbie_quit_dialog:
        dialogs[newbie_quit]->show_over_parent();
        break;
    case exit_outcome::logoff_warning_dialog:
        dialogs[pgm_exit]->show_over_parent();
        break;
    case exit_outcome::save_quit_dialog:
        dialogs[save_quit]->show_over_parent();
        break;
    case exit_outcome::disconnect_dialog:
        dialogs[disconnect]->show_over_parent();
        break;
    case exit_outcome::newbie_disconnect_dialog:
        dialogs[newbie_disconnect]->show_over_parent();
        break;
    default:
        break;
    }
}

// --- command line port ----------------------------------------------------

void vesk_mw::switch_history(const char *name) { input->switch_history(name); }
bool vesk_mw::is_password_mode() { return input->is_password_mode(); }
void vesk_mw::apply_keep_last_command(bool on) { input->set_keep_last_command(on); }
std::string vesk_mw::recent_history_listing() { return input->recent_history_listing(); }
void vesk_mw::flash_border() { input_window->flash_frame(); }

void vesk_mw::set_password_mode(int on) {
    // The session log is told about password mode before the command line switches into it or out
    // of it.
    session_log_password_mode(on);
    if (on)
        input->enter_password_mode();
    else
        input->leave_password_mode();
}

void vesk_mw::system_beep() { wxBell(); }

void vesk_mw::apply_keypad_walking(int on) { input->set_keypad_walking(on != 0); }

// Keeping the last command needs both the setting and a logged-in character; for example, on=1
// while logged out passes false.
void vesk_mw::apply_cmd_pushthrough(int on) { apply_keep_last_command(on && session->logged_in()); }

void vesk_mw::login_state_changed(int state) {
    // The session records the new state before logged_in() is read for the automap; a relayout is
    // requested last.
    session->set_login_state(state);
    if (automap_panel)
        automap_panel->set_playing(session->logged_in());
    session->request_relayout();
}

void vesk_mw::reset_tagged_parser() { received->connection_changed(); }

void vesk_mw::session_disconnected() {
    // A disconnect resets the receive state and always leaves password mode.
    received->disconnected();
    input->leave_password_mode();
}

// --- host port --------------------------------------------------------

void vesk_mw::set_title(const char *title) { SetTitle(wxString::FromUTF8(title)); }

// Without a browser hook this returns 0, the same value as a failure.
int vesk_mw::start_browser(const char *url) { return setup.start_browser ? setup.start_browser(url) : 0; }
