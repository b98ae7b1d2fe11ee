// UTF-8 to client text.
#include "core/client_text.h"

#include "core/string_buffer.h"
#include "core/transliteration_table.h"

#include <cstring>

// This is a binary search, so the rows must be sorted by ascending code_point. It returns nullptr
// when the code point has no row.
const char *transliteration_lookup(int code_point) {
    int lo = 0, hi = transliteration_row_count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int cp = transliteration_rows[mid].code_point;
        if (cp == code_point)
            return transliteration_rows[mid].ascii;
        if (cp < code_point)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

int utf8_next_code_point(const char **pp) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(*pp);
    unsigned c = *p;
    if (c == 0)
        return 0;
    p++;
    int more;
    unsigned value;
    // Example: the bytes C3 A9 give 0x03 from the lead byte, then (0x03 << 6) | 0x29 = 0xE9.
    if (c < 0x80) {
        value = c;
        more = 0;
    } else if (c < 0xC0) {
        value = c & 0x3F;
        more = 0;
    } else if (c < 0xE0) {
        value = c & 0x1F;
        more = 1;
    } else if (c < 0xF0) {
        value = c & 0x0F;
        more = 2;
    } else if (c < 0xF8) {
        value = c & 0x07;
        more = 3;
    } else {
        value = '.';
        more = 0;
    }
    // A sequence ends early at the first byte that does not continue it;
    // that byte then starts the next character.
    while (more > 0 && *p >= 0x80 && *p <= 0xBF) {
        // A zero byte is below 0x80 and ends the loop, so a sequence cut off at the end never
        // reads past the terminator.
        value = (value << 6) | (*p & 0x3F);
        p++;
        more--;
    }
    *pp = reinterpret_cast<const char *>(p);
    return static_cast<int>(value);
}

namespace {

// The text for one code point: nullptr when it is dropped.
const char *client_form(int cp, char *single) {
    // The overlong pair C0 80 decodes to 0 and lands here, where it is dropped as a nonprintable
    // code.
    if (cp < 128) {
        if ((cp >= 32 && cp <= 126) || cp == 9 || cp == 10 || cp == 13) {
            single[0] = static_cast<char>(cp);
            single[1] = 0;
            return single;
        }
        if (cp == 17)
            return "-";
        if (cp == 18 || cp == 19)
            return "\"";
        if (cp == 20 || cp == 21)
            return "'";
        return nullptr;
    }
    // Any code point from 128 up that has no row becomes a single '.'.
    const char *row = transliteration_lookup(cp);
    return row ? row : ".";
}

template <typename Put> void convert(const char *utf8, Put put) {
    if (!utf8)
        return;
    const char *p = utf8;
    // single is reused for every character, so a form that points into it is valid only until the
    // next one.
    char single[2];
    while (*p) {
        int cp = utf8_next_code_point(&p);
        const char *form = client_form(cp, single);
        // A false from put ends the whole conversion, not just this character.
        if (form && !put(form))
            return;
    }
}

} // namespace

int to_client_text(const char *utf8, string_buffer &out) {
    convert(utf8, [&](const char *form) {
        out.append(form);
        return !out.is_overflowed();
    });
    // The returned length also counts what the buffer held before the call.
    return out.length;
}

int to_client_text(const char *utf8, char *dest, int size) {
    if (!dest || size <= 0)
        return 0;
    int n = 0;
    convert(utf8, [&](const char *form) {
        for (; *form; form++) {
            // Copying can stop partway through a form. With size 4 and the forms "ab" then "cd",
            // dest gets "abc".
            if (n >= size - 1)
                return false;
            dest[n++] = *form;
        }
        return true;
    });
    dest[n] = 0;
    return n;
}
