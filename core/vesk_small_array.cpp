// Growable pointer array.
#include "core/vesk_small_array.h"

#include "core/library_code_notify.h"

#include <cstdlib>
#include <cstring>

// Only a heap block is freed; the inline array is part of the object.
vesk_small_array::~vesk_small_array() {
    if (items != inline_items)
        std::free(items);
}

int vesk_small_array::push(void *item) {
    if (count == capacity) {
        // Capacity doubles from the inline 26, so the 27th push moves to a heap block of 52 and
        // the 53rd moves to one of 104.
        int grown = capacity > 0 ? capacity * 2 : 1;
        void **block = static_cast<void **>(std::malloc(sizeof(void *) * grown));
        // On failure the array keeps its old capacity and contents, and the item is not stored.
        if (!block) {
            library_code_notify("Error in vesk_small_array::push(), allocation failed.", NOTIFY_HARDFAIL,
                                SOURCE_VESK_CORE);
            return 0;
        }
        std::memcpy(block, items, sizeof(void *) * count);
        if (items != inline_items)
            std::free(items);
        items = block;
        capacity = grown;
    }
    items[count++] = item;
    return 1;
}
