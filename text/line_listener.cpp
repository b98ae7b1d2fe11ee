// The display's line listeners.
#include "text/line_listener.h"

void line_listener_set::add(line_listener *listener) {
    // Null listeners, and additions beyond most_listeners, are ignored.
    if (listener && count < most_listeners)
        listeners[count++] = listener;
}

void line_listener_set::remove(line_listener *listener) {
    for (int i = 0; i < count; i++) {
        if (listeners[i] != listener)
            continue;
        // Later listeners shift down, keeping their order; only the first match is removed.
        for (int j = i + 1; j < count; j++)
            listeners[j - 1] = listeners[j];
        listeners[--count] = nullptr;
        return;
    }
}

void line_listener_set::announce(vesk_line_store &store) {
    const uint64_t end = store.end_line_number() - 1; // the last line still grows
    // Lines that left the store before being announced are skipped.
    if (next < store.first_line_number())
        next = store.first_line_number();
    if (end > next) {
        for (int i = 0; i < count; i++)
            listeners[i]->lines_finished(store, next, end);
        // The next call starts where this one ended, so no line is announced twice.
        next = end;
    }
    hold(store);
}

void line_listener_set::cleared() {
    for (int i = 0; i < count; i++)
        listeners[i]->display_cleared();
}
