// The high-contrast preset.
#include "session/high_contrast.h"

namespace {

// Bits of each field in the packed setting, lowest first.
struct field {
    int display_look::*member;
    int bits;
};
// The widths 2, 8, 7, 7 and 4 add up to 28 bits, so every packable look fits in a non-negative
// int. The array order is the packing order, lowest bits first.
const field fields[] = {
    {&display_look::font_colours, 2},     {&display_look::font_size, 8},        {&display_look::button_theme, 7},
    {&display_look::background_theme, 7}, {&display_look::background_style, 4},
};

} // namespace

display_look high_contrast_look(const display_look &from) {
    display_look look;
    look.font_colours = 1; // the bright palette
    // The font is the larger of the player's and the preset minimum: a 20-point player keeps 20, a
    // 10-point player gets 16.
    look.font_size = from.font_size > high_contrast_font_size ? from.font_size : high_contrast_font_size;
    look.button_theme = high_contrast_theme;
    look.background_theme = high_contrast_theme;
    look.background_style = 1; // solid
    return look;
}

int pack_display_look(const display_look &look) {
    int packed = 0, shift = 0;
    for (const field &f : fields) {
        const int v = look.*f.member;
        // A negative value, or one wider than its field, makes the whole look unpackable. For
        // example, font size 256 needs 9 bits, so the result is -1.
        if (v < 0 || v >= (1 << f.bits))
            return -1;
        packed |= v << shift;
        shift += f.bits;
    }
    return packed;
}

bool unpack_display_look(int packed, display_look &look) {
    if (packed < 0)
        return false;
    int shift = 0;
    display_look out;
    for (const field &f : fields) {
        out.*f.member = (packed >> shift) & ((1 << f.bits) - 1);
        shift += f.bits;
    }
    // Set bits left above the last field mean no look packs to this value. look is written only
    // after the whole value has decoded.
    if (packed >> shift)
        return false;
    look = out;
    return true;
}
