// The toolkit side of the tick scheduler for the main window: the window's
// tick timer runs every 20 ms while the scheduler says so; during a sleep it
// is a one-shot for the next due time, and the watched descriptors (sockets
// and the scheduler's wake descriptor) wake the toolkit's loop. Player input
// of any kind wakes the tick as well.
#pragma once

#include "core/tick_scheduler.h"

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

class vesk_mw_tick_port : public tick_wake_port, public wxEventFilter, public wxEventLoopSourceHandler {
  public:
    // run_tick runs one main loop tick with the window's own work.
    vesk_mw_tick_port(wxTimer &timer, std::function<void()> run_tick);
    ~vesk_mw_tick_port() override;

    void tick_every_period() override;
    void sleep(int64_t delay_ms, const std::vector<int> &descriptors) override;

    // The tick timer fired: a periodic tick, or the end of a sleep.
    void timer_fired();

    int FilterEvent(wxEvent &event) override;
    void OnReadWaiting() override { descriptor_ready(); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override { descriptor_ready(); }

  private:
    void descriptor_ready();
    void end_sleep();
    void drop_watches();

    wxTimer &timer;
    std::function<void()> run_tick;
    std::vector<std::unique_ptr<wxEventLoopSource>> watches;
    bool periodic = false;
};
