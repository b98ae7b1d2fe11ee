// Deferred event queue: an incoming list any thread may splice onto, and a
// pending list the GUI thread walks.
#include "core/event_queue.h"

#include "core/tick_scheduler.h"
#include "core/vesk_time.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// There are two locks so that a posting thread waits only for the short incoming splice, never for
// the GUI thread firing events under pending_mutex.
struct event_queue {
    std::mutex incoming_mutex;
    vesk_event_base *incoming = nullptr;
    std::mutex pending_mutex;
    vesk_event_base *pending = nullptr;
};

event_queue &queue() {
    static event_queue instance;
    return instance;
}

// The walk runs to the end each time, so events keep their arrival order. list may be null.
void append_list(vesk_event_base *&head, vesk_event_base *list) {
    vesk_event_base **tail = &head;
    while (*tail)
        tail = &(*tail)->next;
    *tail = list;
}

} // namespace

vesk_text_callback_event::vesk_text_callback_event(callback_type cb, const char *t, int a_, int b_)
    : callback(cb), text(strdup(t ? t : "")), a(a_), b(b_) {}

vesk_text_callback_event::~vesk_text_callback_event() { std::free(text); }

void vesk_text_callback_event::fire() {
    if (callback)
        callback(text ? text : "", a, b);
}

void post_event(vesk_event_base *event, int delay_ms) {
    if (!event)
        return;
    // Example: a delay of 250 gives due_us = now + 250000.
    event->due_us = vesk_time_us() + static_cast<int64_t>(delay_ms) * 1000;
    event->next = nullptr;
    event_queue &q = queue();
    {
        std::lock_guard<std::mutex> lock(q.incoming_mutex);
        append_list(q.incoming, event);
    }
    // The wake-up is called only after the incoming lock is released.
    main_tick_wake();
}

bool events_arrived() {
    event_queue &q = queue();
    std::lock_guard<std::mutex> lock(q.incoming_mutex);
    return q.incoming != nullptr;
}

int64_t next_event_due_us() {
    event_queue &q = queue();
    std::lock_guard<std::mutex> lock(q.pending_mutex);
    // Only the pending list is searched. Events still in incoming are seen through events_arrived.
    int64_t due = INT64_MAX;
    for (vesk_event_base *event = q.pending; event; event = event->next)
        if (event->due_us < due)
            due = event->due_us;
    return due;
}

void run_due_events() {
    int64_t now = vesk_time_us();
    event_queue &q = queue();
    vesk_event_base *arrived;
    {
        std::lock_guard<std::mutex> lock(q.incoming_mutex);
        arrived = q.incoming;
        q.incoming = nullptr;
    }
    // pending_mutex stays held while events fire, so fire must not call next_event_due_us,
    // run_due_events or discard_all_events. A post from fire takes only the incoming lock and is
    // picked up on the next tick.
    std::lock_guard<std::mutex> lock(q.pending_mutex);
    append_list(q.pending, arrived);
    vesk_event_base **link = &q.pending;
    while (*link) {
        vesk_event_base *event = *link;
        // A due time of 0 or below always fires on this pass.
        if (event->due_us <= 0 || event->due_us <= now) {
            *link = event->next;
            event->fire();
            // The event is unlinked before it fires, so the walk goes on from the event after it.
            event->destroy();
        } else {
            link = &event->next;
        }
    }
}

void discard_all_events() {
    event_queue &q = queue();
    vesk_event_base *lists[2];
    {
        std::lock_guard<std::mutex> lock(q.incoming_mutex);
        lists[0] = q.incoming;
        q.incoming = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(q.pending_mutex);
        lists[1] = q.pending;
        q.pending = nullptr;
    }
    // Events are destroyed without firing, the incoming list first and then pending.
    for (vesk_event_base *event : lists)
        while (event) {
            vesk_event_base *next = event->next;
            event->destroy();
            event = next;
        }
}

void notify_defer_to_main_loop(const char *text, int flags, int source, void (*print)(const char *, int, int)) {
    // The allocator reporting here may be out of memory: print at once
    // rather than throw when the event itself cannot be had.
    vesk_text_callback_event *event = new (std::nothrow) vesk_text_callback_event(print, text, flags, source);
    // When allocation fails, the report prints on the spot instead of at the next tick.
    if (event)
        post_event(event, 0);
    else if (print)
        print(text, flags, source);
}
