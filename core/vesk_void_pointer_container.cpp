// Pointer hash set.
#include "core/vesk_void_pointer_container.h"

#include "core/library_code_notify.h"
#include "core/vesk_hash.h"
#include "core/vesk_small_array.h"

#include <cstdlib>

namespace {
// This must be a power of two; doubling keeps it one, so hash & mask picks a slot within the
// table.
const int initial_capacity = 32;

// True when home lies cyclically within (hole, pos].
bool home_between(uint32_t home, uint32_t hole, uint32_t pos) {
    // When hole > pos, the probe run has wrapped past the last slot. With mask 31, hole 30, pos 1
    // and home 31, the home lies within the range and the entry stays.
    if (hole <= pos)
        return home > hole && home <= pos;
    return home > hole || home <= pos;
}
} // namespace

vesk_void_pointer_container::vesk_void_pointer_container() {
    // On failure, table stays null and capacity 0. add, contains and remove then return 0, and the
    // destructor frees nothing.
    table = static_cast<slot *>(std::calloc(initial_capacity, sizeof(slot)));
    if (!table) {
        library_code_notify("Error in vesk_void_pointer_container(), initial table alloc failed.", NOTIFY_HARDFAIL,
                            SOURCE_VESK_CORE);
        return;
    }
    capacity = initial_capacity;
    mask = capacity - 1;
}

vesk_void_pointer_container::~vesk_void_pointer_container() { std::free(table); }

int vesk_void_pointer_container::move_insert(slot *into, uint32_t into_mask, const slot &entry) {
    // Entries are already distinct and carry their stored hash, so rehoming takes the first empty
    // slot with no duplicate check or rehash.
    uint32_t pos = entry.hash & into_mask;
    for (uint32_t n = 0; n <= into_mask; n++, pos = (pos + 1) & into_mask) {
        if (!into[pos].pointer) {
            into[pos] = entry;
            return 1;
        }
    }
    library_code_notify("Error in vesk_void_pointer_container::move_insert(), table full?", NOTIFY_SANITY,
                        SOURCE_VESK_CORE);
    return 0;
}

int vesk_void_pointer_container::grow() {
    int grown = capacity * 2;
    slot *bigger = static_cast<slot *>(std::calloc(grown, sizeof(slot)));
    if (!bigger)
        return 0;
    // Slot positions depend on the mask, so each member is reinserted rather than copied across.
    for (int i = 0; i < capacity; i++)
        if (table[i].pointer)
            move_insert(bigger, grown - 1, table[i]);
    std::free(table);
    table = bigger;
    capacity = grown;
    mask = grown - 1;
    return 1;
}

int vesk_void_pointer_container::add(void *pointer) {
    if (!pointer || !table)
        return 0;
    // At capacity 32 the table doubles on the add that finds 17 members. If growing fails, the add
    // still goes ahead in the current table.
    if (count > capacity / 2)
        grow();
    uint32_t h = vesk_hash_pointer(pointer);
    uint32_t pos = h & mask;
    for (int n = 0; n < capacity; n++, pos = (pos + 1) & mask) {
        slot &s = table[pos];
        if (!s.pointer) {
            s.pointer = pointer;
            s.hash = h;
            count++;
            return 1;
        }
        if (s.hash == h && s.pointer == pointer) {
            library_code_notifyf(NOTIFY_SANITY, SOURCE_VESK_CORE,
                                 "Error in vesk_void_pointer_container::add(), attempt to add duplicate thing %p.",
                                 pointer);
            return 0;
        }
    }
    library_code_notify("Error in vesk_void_pointer_container::add(), table full?", NOTIFY_SANITY, SOURCE_VESK_CORE);
    return 0;
}

int vesk_void_pointer_container::contains(const void *pointer) const {
    if (!pointer || !table)
        return 0;
    uint32_t h = vesk_hash_pointer(pointer);
    uint32_t pos = h & mask;
    // Stopping at the first empty slot is sound only because removal closes gaps, so no member
    // lies beyond an empty slot in its probe run.
    for (int n = 0; n < capacity && table[pos].pointer; n++, pos = (pos + 1) & mask)
        if (table[pos].pointer == pointer)
            return 1;
    return 0;
}

int vesk_void_pointer_container::remove(void *pointer) {
    if (!pointer || !table)
        return 0;
    uint32_t h = vesk_hash_pointer(pointer);
    uint32_t pos = h & mask;
    for (int n = 0; n < capacity; n++, pos = (pos + 1) & mask) {
        slot &s = table[pos];
        // Reaching an empty slot means the pointer is absent, and that returns 0 without a report.
        if (!s.pointer)
            return 0;
        if (s.hash == h && s.pointer == pointer) {
            s.pointer = nullptr;
            count--;
            compact_after_remove(pos);
            return 1;
        }
    }
    library_code_notify("Error in vesk_void_pointer_container::remove(), table full?", NOTIFY_SANITY,
                        SOURCE_VESK_CORE);
    return 0;
}

// Closes the gap so that every later entry stays reachable from its home slot.
void vesk_void_pointer_container::compact_after_remove(uint32_t hole) {
    uint32_t pos = (hole + 1) & mask;
    for (int n = 0; n < capacity; n++, pos = (pos + 1) & mask) {
        slot &s = table[pos];
        if (!s.pointer)
            return;
        // An entry whose home lies cyclically in (hole, pos] can stay. Any other entry would be
        // unreachable past the hole, so it moves back into the hole and its old slot becomes the
        // new hole. With mask 31, hole 5 and an entry at 7 with home 5, the entry moves to 5 and
        // the hole becomes 7.
        if (!home_between(s.hash & mask, hole, pos)) {
            table[hole] = s;
            s.pointer = nullptr;
            hole = pos;
        }
    }
    library_code_notify("Error in vesk_void_pointer_container::compact_after_remove(), table full?", NOTIFY_SANITY,
                        SOURCE_VESK_CORE);
}

void vesk_void_pointer_container::collect(vesk_small_array &out) const {
    // Members come out in slot order, not insertion order, and that order changes after a grow.
    for (int i = 0; i < capacity; i++)
        if (table[i].pointer)
            out.push(table[i].pointer);
}
