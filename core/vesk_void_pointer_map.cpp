// Text-keyed pointer map.
#include "core/vesk_void_pointer_map.h"

#include "core/library_code_notify.h"
#include "core/vesk_hash.h"
#include "core/vesk_small_array.h"

#include <cstdlib>
#include <cstring>

namespace {
// This must be a power of two; doubling keeps it one, so hash & mask picks a slot within the
// table.
const int initial_capacity = 32;

bool home_between(uint32_t home, uint32_t hole, uint32_t pos) {
    if (hole <= pos)
        return home > hole && home <= pos;
    return home > hole || home <= pos;
}
} // namespace

vesk_void_pointer_map::vesk_void_pointer_map() {
    table = static_cast<slot *>(std::calloc(initial_capacity, sizeof(slot)));
    if (!table) {
        library_code_notify("Error in vesk_void_pointer_map(), initial table alloc failed.", NOTIFY_HARDFAIL,
                            SOURCE_VESK_CORE);
        return;
    }
    capacity = initial_capacity;
    mask = capacity - 1;
}

// A slot is occupied exactly when its value is non-null, and each occupied slot owns its copied
// key.
vesk_void_pointer_map::~vesk_void_pointer_map() {
    for (int i = 0; i < capacity; i++)
        if (table[i].value)
            std::free(table[i].key);
    std::free(table);
}

int vesk_void_pointer_map::move_insert(slot *into, uint32_t into_mask, const slot &entry) {
    uint32_t pos = entry.hash & into_mask;
    // Entries are distinct and keep their stored hash, so rehoming takes the first empty slot with
    // no key compare or rehash; the key pointer moves with the slot.
    for (uint32_t n = 0; n <= into_mask; n++, pos = (pos + 1) & into_mask) {
        if (!into[pos].value) {
            into[pos] = entry;
            return 1;
        }
    }
    library_code_notify("Error in vesk_void_pointer_map::move_insert(), table full?", NOTIFY_SANITY,
                        SOURCE_VESK_CORE);
    return 0;
}

int vesk_void_pointer_map::grow() {
    int grown = capacity * 2;
    slot *bigger = static_cast<slot *>(std::calloc(grown, sizeof(slot)));
    if (!bigger)
        return 0;
    // Slot positions depend on the mask, so each entry is reinserted rather than copied across.
    for (int i = 0; i < capacity; i++)
        if (table[i].value)
            move_insert(bigger, grown - 1, table[i]);
    std::free(table);
    table = bigger;
    capacity = grown;
    mask = grown - 1;
    return 1;
}

// Index of the key's slot, or -1.
int vesk_void_pointer_map::find_slot(const char *key, uint32_t h) const {
    // Probing starts at the home slot and an empty slot ends the run, since removal keeps runs
    // gapless. The stored hash is compared first, so strcmp runs mostly on real matches.
    uint32_t pos = h & mask;
    for (int n = 0; n < capacity; n++, pos = (pos + 1) & mask) {
        const slot &s = table[pos];
        if (!s.value)
            return -1;
        if (s.hash == h && std::strcmp(s.key, key) == 0)
            return static_cast<int>(pos);
    }
    return -1;
}

int vesk_void_pointer_map::add(void *value, const char *key) {
    if (!key) {
        library_code_notify("Error in vesk_void_pointer_map::add(), got null key.", NOTIFY_SANITY, SOURCE_VESK_CORE);
        return 0;
    }
    // A null value would read as an empty slot.
    if (!value) {
        library_code_notify("Error in vesk_void_pointer_map::add(), got null value.", NOTIFY_SANITY,
                            SOURCE_VESK_CORE);
        return 0;
    }
    if (!table)
        return 0;
    // At capacity 32 the table doubles on the add that finds 17 entries. If growing fails, the add
    // still goes ahead in the current table.
    if (count > capacity / 2)
        grow();
    uint32_t h = vesk_hash_text(key);
    uint32_t pos = h & mask;
    for (int n = 0; n < capacity; n++, pos = (pos + 1) & mask) {
        slot &s = table[pos];
        if (!s.value) {
            // The key is copied so the caller's text may change or go away afterwards. If the copy
            // fails, nothing is stored and 0 is returned.
            char *copy = strdup(key);
            if (!copy)
                return 0;
            s.value = value;
            s.key = copy;
            s.hash = h;
            count++;
            return 1;
        }
        if (s.hash == h && std::strcmp(s.key, key) == 0) {
            library_code_notifyf(NOTIFY_SANITY, SOURCE_VESK_CORE,
                                 "Error in vesk_void_pointer_map::add(), attempt to add duplicate thing at key '%s'.",
                                 key);
            return 0;
        }
    }
    library_code_notify("Error in vesk_void_pointer_map::add(), table full?", NOTIFY_SANITY, SOURCE_VESK_CORE);
    return 0;
}

void *vesk_void_pointer_map::find(const char *key) const {
    if (!key || !table)
        return nullptr;
    // find_slot gives -1 for an absent key, which becomes null here.
    int i = find_slot(key, vesk_hash_text(key));
    return i < 0 ? nullptr : table[i].value;
}

void *vesk_void_pointer_map::remove(const char *key) {
    if (!key || !table)
        return nullptr;
    uint32_t h = vesk_hash_text(key);
    uint32_t pos = h & mask;
    for (int n = 0; n < capacity; n++, pos = (pos + 1) & mask) {
        slot &s = table[pos];
        if (!s.value)
            return nullptr;
        if (s.hash == h && std::strcmp(s.key, key) == 0) {
            void *value = s.value;
            // The map's copy of the key is freed here. The value goes back to the caller, since
            // the map never owns values.
            std::free(s.key);
            s.key = nullptr;
            s.value = nullptr;
            count--;
            compact_after_remove(pos);
            return value;
        }
    }
    library_code_notify("Error in vesk_void_pointer_map::remove(), table full?", NOTIFY_SANITY, SOURCE_VESK_CORE);
    return nullptr;
}

void vesk_void_pointer_map::compact_after_remove(uint32_t hole) {
    uint32_t pos = (hole + 1) & mask;
    for (int n = 0; n < capacity; n++, pos = (pos + 1) & mask) {
        slot &s = table[pos];
        if (!s.value)
            return;
        // An entry whose home lies cyclically in (hole, pos] can stay; any other moves back into
        // the hole. With mask 31, hole 5 and an entry at 7 with home 5, the entry moves to 5 and
        // the hole becomes 7.
        if (!home_between(s.hash & mask, hole, pos)) {
            table[hole] = s;
            // The key pointer now belongs only to the hole's slot. Clearing it here keeps the
            // destructor and later removals from freeing it twice.
            s.value = nullptr;
            s.key = nullptr;
            hole = pos;
        }
    }
    library_code_notify("Error in vesk_void_pointer_map::compact_after_remove(), table full?", NOTIFY_SANITY,
                        SOURCE_VESK_CORE);
}

void vesk_void_pointer_map::collect(vesk_small_array &out) const {
    // Only values are handed out, in slot order; the keys stay owned by the map.
    for (int i = 0; i < capacity; i++)
        if (table[i].value)
            out.push(table[i].value);
}
