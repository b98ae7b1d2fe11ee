// Movement pad, function-key and hint button groups.
#include "panels/button_groups.h"

#include "core/log.h"
#include "draw/vesk_glyph_set.h"

#include <algorithm>
#include <cstring>

// Indexed by direction_pad_button, so the order of entries must follow the enum: each entry is the
// label drawn on the pad and the command line the button sends.
const direction_pad_entry direction_pad_entries[direction_pad_count] = {
    {"NW", "nwest"}, {"N", "north"}, {"NE", "neast"}, {"W", "west"}, {"Out", "out"},   {"E", "east"},
    {"SW", "swest"}, {"S", "south"}, {"SE", "seast"}, {"Up", "up"},  {"Down", "down"},
};

// Lists pad buttons in movement-index order and skips pad_out, so entry i gives the button for
// movement i; for example, movement 4 (E) maps to pad_e, not pad_out.
const direction_pad_button direction_pad_of_movement[direction_movement_count] = {
    pad_nw, pad_n, pad_ne, pad_w, pad_e, pad_sw, pad_s, pad_se, pad_up, pad_down};

namespace {

// Carriage returns do not count as blanks here, so a "\r" stays inside a word.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Copies text[0..n) with tabs and newlines as blanks.
std::string blanked(const char *text, size_t n) {
    // Copies exactly n bytes; the callers pass n no larger than the text's length.
    std::string out(text, n);
    for (char &c : out)
        if (c == '\t' || c == '\n')
            c = ' ';
    return out;
}

} // namespace

// Down and Up sit side by side on the top row, each 48 wide, with Up at x + 49. The nine compass
// buttons fill a 3 by 3 grid below them, 31 pixels square on a 33-pixel pitch; for example, pad_se
// (8) is column 2, row 2, placed at (x + 66, y + 99) and ending at (x + 97, y + 130), which
// matches direction_pad_width and direction_pad_height.
button_rect direction_pad_place(direction_pad_button which, int x, int y) {
    if (which == pad_down)
        return shown_rect(x, y, 48, 31);
    if (which == pad_up)
        return shown_rect(x + 49, y, 48, 31);
    // Only values 0..8 reach this line, because Up and Down returned above.
    int column = which % 3, row = which / 3;
    return shown_rect(x + 33 * column, y + 33 * (row + 1), 31, 31);
}

// Leaves six pixels after the last button that fkey_place lays out, which ends at 8 * height - 16;
// for example, height 30 gives 230.
int fkey_preferred_width(int height) { return 8 * height - 10; }

button_rect fkey_place(int k, int x, int y, int height) {
    // Squares side pixels wide, three apart and three in from the row's top-left corner; clamping
    // to 1 keeps very low rows from giving zero or negative sizes.
    int side = std::max(height - 5, 1);
    return shown_rect(x + 3 + k * (side + 3), y + 3, side, side);
}

// Numbers 9..12 are in range but return the default ignore kind with no warning. Numbers outside
// 1..12 are reported and marked bogus. Text that is null, empty, or only newlines resets the key.
// Anything else configures it with the text cut to fkey_label_capacity characters.
fkey_setup parse_fkey_setup(int number, const char *text) {
    fkey_setup s;
    s.number = number;
    if (number >= 9 && number <= 12)
        return s;
    if (number < 1 || number > 12) {
        if (log_level >= 2)
            log_printf("Warning in vesk_fkey_manager::setup_button(), requested button number %d is bogus.  "
                       "Ignoring.\n",
                       number);
        s.what = fkey_setup::bogus;
        return s;
    }
    if (!text)
        text = "";
    while (*text == '\n')
        text++;
    if (!*text) {
        s.what = fkey_setup::reset;
        return s;
    }
    s.what = fkey_setup::configure;
    // Embedded tabs and newlines are kept here; split_fkey_label turns them into blanks when it
    // builds the lines.
    s.label.assign(text, std::min(std::strlen(text), size_t(fkey_label_capacity)));
    return s;
}

fkey_label_lines split_fkey_label(const vesk_glyph_set &font, const char *label, int width) {
    fkey_label_lines lines;
    if (!label || !*label)
        return lines;
    const size_t length = std::strlen(label);
    const size_t b = size_t(fit_label_count(font, label, width));
    size_t first_word = 0;
    while (label[first_word] && !is_blank(label[first_word]))
        first_word++;
    const char *rest = nullptr;
    // A first word that ends exactly at b goes to the else branch, so that branch always has a
    // blank at or before b to stop on.
    if (first_word > b) {
        lines.line1 = blanked(label, b);
        const char *p = label + first_word;
        while (is_blank(*p))
            p++;
        if (*p)
            rest = p;
    } else if (b == length) {
        lines.line1 = blanked(label, length);
    } else {
        size_t p = b;
        while (p > 0 && !is_blank(label[p]))
            p--;
        while (p > 0 && is_blank(label[p - 1]))
            p--;
        lines.line1 = blanked(label, p);
        rest = label + p;
    }
    if (!rest)
        return lines;
    while (is_blank(*rest))
        rest++;
    if (!*rest)
        return lines;
    const int j = fit_label_count(font, rest, width);
    size_t n = std::min({size_t(j), size_t(98), std::strlen(rest)});
    lines.line2 = blanked(rest, n);
    for (int k = j - 1; k >= j - 3; k--)
        if (k > 0 && size_t(k) < lines.line2.size() && lines.line2[size_t(k)] == ' ')
            lines.line2.resize(size_t(k));
    return lines;
}

void rebuild_fkey_images(button_image_set &set, int width, int height, const fkey_look &look,
                         const vesk_glyph_set &font, const vesk_glyph_set &small_font, const button_theme &theme) {
    // A single scratch bitmap is reused for every picture; each draw_bevel clears it first, so
    // nothing from one picture carries into the next, and set() keeps its own copy.
    vesk_bitmap b(std::max(width, 1), std::max(height, 1));
    auto slot = [&theme](theme_slot s) -> const vesk_rgb & { return theme.colour(s); };
    const vesk_rgb white(255, 255, 255);
    int caption_height = 0;
    vesk_bitmap::GetTextExtent(small_font, look.caption, nullptr, &caption_height);
    auto texts = [&](const vesk_rgb &label_colour) {
        b.DrawTextTransparent(small_font, look.caption, 2, 2, &white);
        if (!look.active || !look.lines)
            return;
        int line1_height = 0;
        vesk_bitmap::GetTextExtent(font, look.lines->line1.c_str(), nullptr, &line1_height);
        b.DrawTextTransparent(font, look.lines->line1.c_str(), 2, caption_height, &label_colour);
        b.DrawTextTransparent(font, look.lines->line2.c_str(), 2, caption_height + line1_height - 2, &label_colour);
    };

    draw_bevel(b, slot(theme_slot::momentary_pressed_background), bevel_mode::sunken);
    b.DrawRoundedFrame(&slot(theme_slot::momentary_pressed_hover_frame));
    texts(slot(theme_slot::momentary_pressed_text));
    // Pressed and pressed-hover share one picture, and storing both sets has_pressed_hover.
    set.set(image_pressed, b);
    set.set(image_pressed_hover, b);

    // An inactive key draws its normal picture on the disabled background and its hover picture on
    // the dim slots, so it still looks unavailable while still reacting to the pointer.
    draw_bevel(b, slot(look.active ? theme_slot::lit_background : theme_slot::disabled_background),
               bevel_mode::raised);
    texts(slot(theme_slot::lit_text));
    set.set(image_normal, b);

    draw_bevel(b, slot(look.active ? theme_slot::lit_hover_background : theme_slot::dim_background),
               bevel_mode::raised);
    b.DrawRoundedFrame(&slot(look.active ? theme_slot::lit_hover_frame : theme_slot::dim_hover_frame));
    texts(slot(theme_slot::lit_hover_text));
    set.set(image_hover, b);

    draw_bevel(b, slot(theme_slot::disabled_background), bevel_mode::raised);
    texts(slot(theme_slot::disabled_text));
    set.set(image_disabled, b);
}

// The tag's optional 'b' and digits are skipped without being compared to number; only a following
// 't' matters. A tooltip keeps the text exactly as given, even when empty. Otherwise the first
// line is the label and the second is the command; for example, "Kill\nkill rat" gives label
// "Kill" and command "kill rat", while "Kill\n" gives command "Kill".
hint_setup parse_hint_setup(int number, const char *tag, const char *text) {
    hint_setup s;
    s.number = number;
    if (number < 1 || number > hint_button_count) {
        if (log_level >= 2)
            log_printf("Warning in vesk_hint_buttons::setup_button(), requested button number %d is bogus.  "
                       "Ignoring.\n",
                       number);
        return s;
    }
    const char *after = tag ? tag : "";
    if (*after == 'b')
        after++;
    while (*after >= '0' && *after <= '9')
        after++;
    if (*after == 't') {
        s.what = hint_setup::tooltip;
        s.tooltip_text = text ? text : "";
        return s;
    }
    if (!text || !*text) {
        s.what = hint_setup::reset;
        return s;
    }
    s.what = hint_setup::configure;
    const char *end = std::strchr(text, '\n');
    s.label.assign(text, end ? size_t(end - text) : std::strlen(text));
    if (end && end[1]) {
        const char *command = end + 1;
        const char *command_end = std::strchr(command, '\n');
        s.command.assign(command, command_end ? size_t(command_end - command) : std::strlen(command));
    } else {
        s.command = s.label;
    }
    // Both are cut to 399 characters, so they fit a 400-byte field with its terminator; the
    // command is cut separately even when it was copied from the label.
    if (s.label.size() >= size_t(button_label_capacity))
        s.label.resize(button_label_capacity - 1);
    if (s.command.size() >= size_t(button_label_capacity))
        s.command.resize(button_label_capacity - 1);
    return s;
}

// Every slot is reset to a hidden rectangle first, so disabled buttons end up hidden. The first
// button of a run is 16 pixels lower, and the step after it is 49 (16 + 33) instead of 33. For
// example, with buttons 1, 2 and 4 enabled and y = 0, they are placed at 16, 49 and 98.
void layout_hint_column(const bool enabled[hint_button_count], int x, int y, button_rect out[hint_button_count]) {
    bool previous_enabled = false;
    for (int i = 0; i < hint_button_count; i++) {
        out[i] = button_rect();
        if (!enabled[i]) {
            previous_enabled = false;
            continue;
        }
        if (previous_enabled) {
            out[i] = shown_rect(x, y, hint_button_width, hint_button_height);
            y += 33;
        } else {
            out[i] = shown_rect(x, y + 16, hint_button_width, hint_button_height);
            y += 49;
        }
        previous_enabled = true;
    }
}
