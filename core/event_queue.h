// Deferred events: any thread posts an event with a delay; the main loop tick
// fires the due ones on the GUI thread.
#pragma once

#include <cstdint>

class vesk_event_base {
  public:
    virtual ~vesk_event_base() = default;
    virtual void fire() = 0;
    virtual void destroy() { delete this; }

    int64_t due_us = 0;
    vesk_event_base *next = nullptr;
};

// The one event class the program posts: a callback with (text, int, int).
class vesk_text_callback_event : public vesk_event_base {
  public:
    typedef void (*callback_type)(const char *, int, int);
    vesk_text_callback_event(callback_type callback, const char *text, int a, int b);
    ~vesk_text_callback_event() override;
    void fire() override;

  private:
    callback_type callback;
    char *text;
    int a, b;
};

// Any thread. Due time = now (microseconds) + delay.
void post_event(vesk_event_base *event, int delay_ms);
// GUI thread, once per tick: fires and destroys every event that is due.
void run_due_events();
// True when events were posted that no tick has looked at yet (any thread).
bool events_arrived();
// Due time (microseconds) of the earliest event already seen by a tick, or
// INT64_MAX when there is none. GUI thread.
int64_t next_event_due_us();
// Destroys every queued event without firing it (process end, tests).
void discard_all_events();

// Prints a report at the next tick; used for the bulk allocator's reports.
void notify_defer_to_main_loop(const char *text, int flags, int source, void (*print)(const char *, int, int));
