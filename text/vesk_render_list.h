// Text runs an ANSI display received while its updates were suspended,
// with their colour states, in arrival order: what the replay adds to the
// control and the saved log writes after the scrollback. Text sits in one
// arena; an entry is six bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include "text/vesk_mapped_array.h"

class vesk_render_list {
  public:
    struct entry {
        uint16_t length;
        uint8_t flags;
        uint8_t code;
        uint8_t palette; // palette setting in force when the state was applied
    };

    // Appends a closed run; runs longer than an entry holds become several
    // entries.
    void append(const char *text, size_t length, int flags, int code, int palette);
    // Appends to the open run (the pending text of the display), which
    // grows in place until close() ends it.
    void append_open(const char *text, size_t length, int flags, int code, int palette);
    void close() { open = false; }
    void clear();
    size_t size() const { return entries.size(); }
    size_t text_bytes() const { return arena.size(); }

    // f(text, length, entry) for every entry from index `from` on.
    template <class F> void for_each(size_t from, F f) const {
        size_t pos = 0;
        for (size_t i = 0; i < entries.size(); i++) {
            if (i >= from)
                f(arena.data() + pos, size_t(entries[i].length), entries[i]);
            pos += entries[i].length;
        }
    }

  private:
    vesk_mapped_array<char> arena;
    vesk_mapped_array<entry> entries;
    bool open = false;
};
