// Application object and application timer.
#include "core/wx/vesk_wx.h"

#include "core/app_timer.h"
#include "core/log.h"

#include <cstdlib>

vesk_wx::vesk_wx() : app_timer(this, app_timer_id) { Bind(wxEVT_TIMER, &vesk_wx::on_app_timer, this, app_timer_id); }

bool vesk_wx::OnInit() {
    // Two 20 ms timers wake the toolkit a hundred times a second; after each
    // wake-up it would send idle and menu-state events to every window and
    // menu item. Nothing here uses them, so only windows that ask get them.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    requested_period = 0;
    running_period = 0;
    client_boot();
    app_timer.SetOwner(this, app_timer_id);
    app_timers_set_wake(wake_app_timer);
    if (requested_period > 0 && app_timers_have_work()) {
        running_period = requested_period;
        app_timer.Start(running_period);
    }
    return true;
}

void vesk_wx::wake_app_timer() {
    vesk_wx *app = dynamic_cast<vesk_wx *>(wxTheApp);
    if (app && app->requested_period > 0 && app->running_period != app->requested_period) {
        app->running_period = app->requested_period;
        app->app_timer.Start(app->running_period);
    }
}

int vesk_wx::OnExit() {
    app_timers_set_wake(nullptr);
    if (log_level > 1)
        log_printf("--------------------------- PROGRAM EXIT --------------------------\n");
    return 0;
}

void vesk_wx::set_app_timer_period(int ms) {
    requested_period = ms;
    if (ms == 0) {
        running_period = 0;
        app_timer.Stop();
    } else if (ms != running_period && app_timers_have_work()) {
        running_period = ms;
        app_timer.Start(ms);
    }
}

void vesk_wx::on_app_timer(wxTimerEvent &) {
    if (requested_period <= 0) {
        running_period = requested_period;
        app_timer.Stop();
        return;
    }
    app_timers_tick(requested_period);
    // Without started timers the application timer sleeps until one starts.
    if (!app_timers_have_work()) {
        running_period = 0;
        app_timer.Stop();
    } else if (requested_period != running_period) {
        running_period = requested_period;
        app_timer.Start(running_period);
    }
}

void set_app_timer_period(int ms) {
    vesk_wx *app = dynamic_cast<vesk_wx *>(wxTheApp);
    if (app)
        app->set_app_timer_period(ms);
}

void prepare_toolkit_environment() { setenv("GDK_GL", "disable", 0); }
