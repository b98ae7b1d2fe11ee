// Named command history.
#include "text/history_set.h"

// All 102 slots start empty.
history_set::history_set(const char *name) : set_name(name ? name : "default"), slots(slot_count) {}

const std::string &history_set::slot(int index) const {
    static const std::string none;
    // Out-of-range reads give an empty string, so callers may probe position + 1 past the end.
    if (index < 0 || index >= slot_count)
        return none;
    return slots[index];
}

void history_set::set_slot(int index, const std::string &text) {
    if (index >= 0 && index < slot_count)
        slots[index] = text;
}

void history_set::insert_newest(const std::string &text) {
    // Shifting from the oldest end overwrites slot 101 first.
    for (int i = last_slot; i > first_entry; i--)
        slots[i] = std::move(slots[i - 1]);
    slots[first_entry] = text;
}
