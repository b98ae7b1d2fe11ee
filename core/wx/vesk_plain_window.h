// The plain top-level window the client shows until the full main window
// takes its place: its own 20 ms timer runs the main loop tick and the
// shutdown countdown.
#pragma once

#include "core/shutdown_countdown.h"

#include <wx/frame.h>
#include <wx/timer.h>

class vesk_plain_window : public wxFrame {
  public:
    static const int tick_ms = 20;

    explicit vesk_plain_window(const wxString &title);
    ~vesk_plain_window() override;

    // Starts the 20-tick countdown to an orderly exit.
    void system_shutdown_handler();

  private:
    void on_tick(wxTimerEvent &event);

    wxTimer tick_timer;
    vesk_shutdown_countdown countdown;
};
