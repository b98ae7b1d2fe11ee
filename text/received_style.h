// The style byte an ANSI display puts on the line store's colour runs: the
// attribute and colour code the text arrived in (the saved HTML log names
// them) and a two-bit serial of the received run, so that neighbouring runs
// that arrived apart (another text block, another palette) stay apart in the
// log as they were received.
#pragma once

#include "text/vesk_ansi_palette.h"

#include <cstdint>

enum received_style_field : unsigned {
    received_style_code_bits = 3,  // colour code: 0 (default), 49..55 as 1..7
    received_style_flags_bits = 3, // none, blink, bright, dim, reverse
    received_style_serial_mask = 3,
    received_style_flags_shift = received_style_code_bits,
    received_style_serial_shift = received_style_code_bits + received_style_flags_bits,
};

// The attribute flags the interpreter sets, one at a time, in index order.
constexpr unsigned received_style_flag_count = 5;
static const int received_style_flag_order[received_style_flag_count] = {0, ansi_blink, ansi_bright, ansi_dim,
                                                                         ansi_reverse};

inline unsigned received_style_flag_index(int flags) {
    for (unsigned i = 0; i < received_style_flag_count; i++)
        if (received_style_flag_order[i] == flags)
            return i;
    return 0;
}

inline uint8_t received_style_pack(int flags, int code, unsigned serial) {
    const unsigned code_index = code >= 49 && code <= 55 ? unsigned(code - 48) : 0;
    return uint8_t(code_index | received_style_flag_index(flags) << received_style_flags_shift |
                   (serial & received_style_serial_mask) << received_style_serial_shift);
}

inline int received_style_code(uint8_t style) {
    const unsigned index = style & ((1u << received_style_code_bits) - 1);
    return index ? int(index) + 48 : 0;
}

inline int received_style_flags(uint8_t style) {
    const unsigned index = (style >> received_style_flags_shift) & ((1u << received_style_flags_bits) - 1);
    return index < received_style_flag_count ? received_style_flag_order[index] : 0;
}
