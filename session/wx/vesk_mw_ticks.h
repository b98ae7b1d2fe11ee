// The toolkit side of the tick scheduler for the main window: one GLib
// source of the toolkit's loop runs the tick every 20 ms while the scheduler
// says so; during a sleep it is due at the next due time, and the watched
// descriptors (sockets and the scheduler's wake descriptor) end the sleep
// early. Player input of any kind wakes the tick as well.
#pragma once

#include "core/tick_scheduler.h"

#include <wx/eventfilter.h>

#include <functional>
#include <vector>

#include <memory>

typedef struct _GSource GSource;
typedef struct _GPollFD GPollFD;

class vesk_mw_tick_port : public tick_wake_port, public wxEventFilter {
  public:
    // run_tick runs one main loop tick with the window's own work.
    explicit vesk_mw_tick_port(std::function<void()> run_tick);
    ~vesk_mw_tick_port() override;

    void tick_every_period() override;
    void sleep(int64_t delay_ms, const std::vector<int> &descriptors) override;
    // No more ticks: the window is going.
    void stop();
    // The loop found the source ready: a periodic tick is due, or a sleep
    // ended by time or by a descriptor.
    void source_ready();

    int FilterEvent(wxEvent &event) override;

    // The loop's questions to the source: how long it may block, and
    // whether the source is ready after the poll.
    bool ready_before_poll(int64_t now_us, int *timeout_ms) const;
    bool ready_after_poll(int64_t now_us) const;

  private:
    void end_sleep();
    void watch_descriptors(const std::vector<int> &descriptors);
    void pause_watches();
    bool any_descriptor_ready() const;

    std::function<void()> run_tick;
    GSource *source = nullptr;
    // The descriptors a sleep watches are in an epoll set; the loop polls
    // the set's one descriptor, for input only while sleeping. A socket
    // closed while the tick runs leaves the set by itself.
    int epoll_descriptor = -1;
    std::unique_ptr<GPollFD> epoll_watch;
    std::vector<int> watched;
    int64_t due_us = -1; // on the loop's monotonic clock; -1: not due
    bool periodic = false;
    bool in_tick = false;
};
