// Render list storage.
#include "text/vesk_render_list.h"

#include <cstring>

void vesk_render_list::append(const char *text, size_t length, int flags, int code, int palette) {
    while (length) {
        // Example: 140000 bytes become entries of 65535, 65535 and 8930. Their text lies end to
        // end in the arena, where for_each finds each entry's text by summing the lengths before
        // it.
        const size_t n = length > 0xffff ? 0xffff : length;
        entries.push_back(entry{uint16_t(n), uint8_t(flags), uint8_t(code), uint8_t(palette)});
        arena.append(text, n);
        text += n;
        length -= n;
    }
}

void vesk_render_list::append_open(const char *text, size_t length, int flags, int code, int palette) {
    // Text added to the open run takes the last entry's flags, code and palette; the values passed
    // here apply only to entries the overflow creates.
    if (open && !entries.empty()) {
        entry &last = entries.back();
        const size_t room = 0xffff - last.length;
        const size_t n = length < room ? length : room;
        last.length = uint16_t(last.length + n);
        arena.append(text, n);
        text += n;
        length -= n;
    }
    // With no overflow, length is 0 here and append adds nothing, yet the list is still marked
    // open.
    append(text, length, flags, code, palette);
    open = true;
}

void vesk_render_list::clear() {
    // Resetting open makes the next append_open start a fresh entry.
    open = false;
    arena.clear();
    entries.clear();
}
