// Render list storage.
#include "text/vesk_render_list.h"

#include <cstring>

void vesk_render_list::append(const char *text, size_t length, int flags, int code, int palette) {
    while (length) {
        const size_t n = length > 0xffff ? 0xffff : length;
        entries.push_back(entry{uint16_t(n), uint8_t(flags), uint8_t(code), uint8_t(palette)});
        arena.append(text, n);
        text += n;
        length -= n;
    }
}

void vesk_render_list::append_open(const char *text, size_t length, int flags, int code, int palette) {
    if (open && !entries.empty()) {
        entry &last = entries.back();
        const size_t room = 0xffff - last.length;
        const size_t n = length < room ? length : room;
        last.length = uint16_t(last.length + n);
        arena.append(text, n);
        text += n;
        length -= n;
    }
    append(text, length, flags, code, palette);
    open = true;
}

size_t vesk_render_list::drop_front_lines(uint64_t lines) {
    size_t pos = 0, index = 0;
    uint32_t cut = 0; // characters of entry `index` that go
    while (lines && index < entries.size()) {
        const char *text = arena.data() + pos + cut;
        const size_t left = size_t(entries[index].length) - cut;
        const char *nl = static_cast<const char *>(std::memchr(text, '\n', left));
        if (!nl) {
            pos += entries[index].length;
            index++;
            cut = 0;
            continue;
        }
        cut = uint32_t(nl + 1 - (arena.data() + pos));
        lines--;
        if (cut == entries[index].length) {
            pos += cut;
            index++;
            cut = 0;
        }
    }
    if (index < entries.size() && cut) {
        entries[index].length = uint16_t(entries[index].length - cut);
        pos += cut;
    }
    if (index == entries.size())
        open = false;
    arena.erase_front(pos);
    entries.erase_front(index);
    return index;
}

void vesk_render_list::clear() {
    open = false;
    arena.clear();
    entries.clear();
}
