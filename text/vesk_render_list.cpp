// Render list storage.
#include "text/vesk_render_list.h"

void vesk_render_list::append(const char *text, size_t length, int flags, int code, int palette) {
    while (length) {
        const size_t n = length > 0xffff ? 0xffff : length;
        entries.push_back(entry{uint16_t(n), uint8_t(flags), uint8_t(code), uint8_t(palette)});
        arena.insert(arena.end(), text, text + n);
        text += n;
        length -= n;
    }
}

void vesk_render_list::clear() {
    std::vector<char>().swap(arena);
    std::vector<entry>().swap(entries);
}
