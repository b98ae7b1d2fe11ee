// Plain main window.
#include "core/wx/vesk_plain_window.h"

#include "core/log.h"
#include "core/main_loop.h"
#include "core/wx/vesk_wx.h"
#include "platform/signals.h"

#include <cstdio>
#include <unistd.h>

vesk_plain_window::vesk_plain_window(const wxString &title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(984, 728)), tick_timer(this) {
    Bind(wxEVT_TIMER, &vesk_plain_window::on_tick, this, tick_timer.GetId());
    set_app_timer_period(20);
    tick_timer.Start(tick_ms);
}

vesk_plain_window::~vesk_plain_window() { tick_timer.Stop(); }

void vesk_plain_window::system_shutdown_handler() { countdown.start(); }

void vesk_plain_window::on_tick(wxTimerEvent &) {
    server_main_loop_tick();
    // SIGTERM and SIGINT take the same path as the quit commands.
    if (platform_take_shutdown_request() && !countdown.is_running())
        system_shutdown_handler();
    switch (countdown.tick()) {
    case shutdown_step::close_window:
        // join: stop audio output, store and remove popups, save the
        // character configuration (audio, panels and config layers).
        Close(true);
        break;
    case shutdown_step::force_exit:
        std::fflush(nullptr);
        _exit(0);
    case shutdown_step::none:
        break;
    }
}
