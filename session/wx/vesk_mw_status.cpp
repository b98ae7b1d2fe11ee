// The main window's status bar, status display and group display: created
// hidden, fed by the receive dispatch, the connection and the settings, and
// placed by the layout.
#include "session/wx/vesk_mw.h"

#include "panels/wx/vesk_group_display.h"
#include "panels/wx/vesk_sky_bar.h"
#include "panels/wx/vesk_status_bar.h"
#include "panels/wx/vesk_status_display.h"
#include "panels/status_values_text.h"
#include "session/wx/session_main_display.h"
#include "text/wx/accessible_widget.h"
#include "text/wx/command_line_input.h"

// Each panel's return_focus hands the focus back to the session's command line. The display must
// already exist here, because the code dereferences it directly a few lines below.
void vesk_mw::create_status_panels() {
    group_display = new vesk_group_display(this);
    group_display->return_focus = [this] { session->request_focus(); };
    status_display = new vesk_status_display(this);
    status_display->return_focus = [this] { session->request_focus(); };
    status_bar = new vesk_status_bar(this);
    status_bar->return_focus = [this] { session->request_focus(); };
    // Scrolling counts as locked only while a display exists and is frozen; unlock_scrolling makes
    // the display follow the bottom again.
    status_bar->scroll_locked = [this] { return display && display->is_frozen(); };
    status_bar->unlock_scrolling = [this] {
        if (display)
            display->follow_bottom();
    };
    // The display's ANSI window calls back into the main window to place the panels inside it, so
    // this hook must be set before that window lays itself out.
    display->ansi_window()->place_inner_panels = [this] { place_inner_panels(); };
    // This comes last because the accessible texts read the models of status_display and
    // status_bar, which are both created above.
    make_status_accessible();
}

// Screen readers read the gauges and the time of day as labelled values.
void vesk_mw::make_status_accessible() {
    accessible_description gauges;
    gauges.kind = accessible_kind::status;
    gauges.name = [] { return std::string("Status"); };
    // The text is built from the model each time a reader asks for it, so it always matches the
    // latest server values.
    gauges.owned_text = std::make_shared<accessible_value_text>(
        [this](std::string &out) { status_values_text(status_display->model(), out); });
    make_accessible(status_display, std::move(gauges));
    accessible_description bar;
    bar.kind = accessible_kind::status;
    bar.name = [] { return std::string("Time of day"); };
    bar.owned_text = std::make_shared<accessible_value_text>(
        [this](std::string &out) { status_bar_values_text(status_bar->model(), out); });
    make_accessible(status_bar, std::move(bar));
}

// --- values from the server -------------------------------------------------

void vesk_mw::status_set_bar_values(const int *values) { status_display->model().set_bar_values(values); }

void vesk_mw::status_set_exp_values(const int *values) { status_display->model().set_exp_values(values); }

void vesk_mw::status_set_enemy(int percent, const char *name) { status_display->model().set_enemy(percent, name); }

// Only the enemy switch is cleared; switches_changed lets the display react to the new set of
// switches.
void vesk_mw::status_enemy_bar_off() {
    status_display->model().set_enemy_switch(false);
    status_display->switches_changed();
}

// The arguments come in the order enemy, exp, hp, but the model takes hp, exp, enemy. For example,
// (1, 0, 1) becomes set_switches(true, false, true).
void vesk_mw::status_set_switches(int enemy, int exp, int hp) {
    status_display->model().set_switches(hp != 0, exp != 0, enemy != 0);
    status_display->switches_changed();
}

// Any nonzero on means shown. When the visibility already matches, the function returns early, so
// repeated calls trigger no relayout.
void vesk_mw::status_show(int on) {
    if (status_display->IsShown() == (on != 0))
        return;
    status_display->Show(on != 0);
    session->request_relayout();
}

void vesk_mw::status_refresh() { status_display->refresh_window(); }

// Uses the same early return as status_show, so only a real change of visibility asks for a
// relayout.
void vesk_mw::status_bar_show(int on) {
    if (status_bar->IsShown() == (on != 0))
        return;
    status_bar->Show(on != 0);
    session->request_relayout();
}

void vesk_mw::status_bar_set_icons(const int *flags) { status_bar->set_icons(flags); }

// Does nothing while the status bar has not been created yet.
void vesk_mw::status_bar_refresh() {
    if (status_bar)
        status_bar->refresh_window();
}

void vesk_mw::sky_bar_show(int on) { status_bar->show_sky_bar(on != 0); }

void vesk_mw::set_sky_and_time(const palvent_rpc::sky_and_time &m) {
    status_bar->set_sky_and_time(m.outdoors(), m.sky_visible(), m.cloudy(), m.sky_aux(), m.minute_of_day(),
                                 m.printed_time_of_day_string().c_str());
}

void vesk_mw::group_update(const char *data, int length) {
    // Both values are taken before the update so that a change in membership or in rows can be
    // detected afterwards.
    const bool had_members = group_display->has_members();
    const int height = group_display->wanted_height();
    group_display->update(data, length, setting(ck_group_status_display),
                          setting(ck_group_status_inverted_bars) != 0);
    // Joining, leaving or a new number of rows moves the panel.
    if (had_members != group_display->has_members() || height != group_display->wanted_height())
        session->request_relayout();
}

// --- the connection -----------------------------------------------------------

void vesk_mw::reset_status() {
    // A new connection starts with the sky bar set from the setting, empty gauges and a hidden
    // status display until the server shows it again.
    status_bar->reset_status(setting(ck_sky_bar) != 0);
    status_display->model().reset();
    status_display->Hide();
    session->request_relayout();
}

void vesk_mw::flash_status() { status_display->flash(); }

void vesk_mw::set_ping(int milliseconds) { status_bar->set_ping(milliseconds); }

// Emptying the panel changes the space it needs, so a relayout follows.
void vesk_mw::clear_group_display() {
    group_display->clear();
    session->request_relayout();
}

// --- settings -----------------------------------------------------------------

void vesk_mw::show_status_display(int on) { status_show(on); }

// Reorders the settings' hp, exp, enemy into status_set_switches's enemy, exp, hp.
void vesk_mw::update_status_display(int hpbar, int exp, int enemy_hpbar) {
    status_set_switches(enemy_hpbar, exp, hpbar);
}

void vesk_mw::show_status_bar(int on) { status_bar_show(on); }

void vesk_mw::show_sky_bar(int on) { sky_bar_show(on); }

// Only hides the panel; clear_group_display is the call that empties it.
void vesk_mw::hide_group_display() {
    group_display->Hide();
    session->request_relayout();
}
