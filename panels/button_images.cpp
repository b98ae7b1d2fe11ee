// Button pictures: bevel, label fitting, the five images, the mouse states.
#include "panels/button_images.h"

#include "draw/vesk_glyph_set.h"

#include <algorithm>
#include <cstring>

namespace {

// The dark shade halves each channel. The light shade is 1.5c + 48, capped at 255; for example,
// 100 becomes 198 and 200 becomes 255.
vesk_rgb scaled(const vesk_rgb &c, bool light) {
    if (!light)
        return vesk_rgb(c.r / 2, c.g / 2, c.b / 2);
    auto up = [](int v) { return std::min((3 * v + 96) / 2, 255); };
    return vesk_rgb(up(c.r), up(c.g), up(c.b));
}

} // namespace

// Raised draws the light shade on the top and left edges and the dark shade on the bottom and
// right; sunken swaps them. The inner line of each edge is one pixel shorter at each end, so the
// corners meet on a diagonal, and pixel (0, 0) keeps the fill colour.
void draw_bevel(vesk_bitmap &b, const vesk_rgb &colour, bevel_mode mode) {
    b.Clear(&colour);
    if (mode == bevel_mode::flat)
        return;
    const int W = b.width(), H = b.height();
    const vesk_rgb light = scaled(colour, true), dark = scaled(colour, false);
    const vesk_rgb &first = mode == bevel_mode::raised ? light : dark;
    const vesk_rgb &second = mode == bevel_mode::raised ? dark : light;
    b.DrawLine(0, 1, 0, H - 1, &first);
    b.DrawLine(1, 1, 1, H - 2, &first);
    b.DrawLine(1, 0, W - 1, 0, &first);
    b.DrawLine(1, 1, W - 2, 1, &first);
    b.DrawLine(W - 1, 1, W - 1, H - 1, &second);
    b.DrawLine(W - 2, 2, W - 2, H - 2, &second);
    b.DrawLine(1, H - 1, W - 1, H - 1, &second);
    b.DrawLine(2, H - 2, W - 2, H - 2, &second);
}

// Glyphs are measured with the high bit cleared. Counting stops at the first glyph that would pass
// width - 2 pixels, or at 254 characters. For example, width 20 with 6-pixel glyphs fits 3. A
// non-empty label always returns at least 1, so a single over-wide character is still drawn.
int fit_label_count(const vesk_glyph_set &font, const char *label, int width) {
    if (!label || !*label)
        return 0;
    const int room = width - 2;
    int used = 0, n = 0;
    for (; label[n] && n < button_label_drawn_max; n++) {
        int w = 0;
        font.GetGlyphSize(static_cast<unsigned char>(label[n]) & 127, &w, nullptr);
        if (used + w > room)
            break;
        used += w;
    }
    return std::max(n, 1);
}

void draw_fitted_label(vesk_bitmap &b, const vesk_glyph_set &font, const char *label, int alignment,
                       const vesk_rgb &colour) {
    int n = fit_label_count(font, label, b.width());
    if (n <= 0)
        return;
    // n is at most button_label_drawn_max and never more than the label's length, so the copy and
    // its terminator fit this buffer.
    char text[button_label_drawn_max + 1];
    std::memcpy(text, label, size_t(n));
    text[n] = 0;
    int w = 0, h = 0;
    vesk_bitmap::GetTextExtent(font, text, &w, &h);
    // Centring is clamped at 0, so a label wider than the bitmap starts at the left edge instead
    // of a negative x.
    int x = alignment < 0 ? 2 : std::max(b.width() / 2 - w / 2, 0);
    int y = std::max(b.height() / 2 - h / 2, 0);
    b.DrawTextTransparent(font, text, x, y, &colour);
}

// A fresh bitmap replaces any earlier picture in that slot, which lets callers keep redrawing one
// scratch bitmap. The hover flags are only ever set here, never cleared.
void button_image_set::set(button_image_index which, const vesk_bitmap &picture) {
    auto copy = std::make_unique<vesk_bitmap>(picture.width(), picture.height());
    copy->DrawBitmapIgnoreAlpha(picture, 0, 0);
    images[which] = std::move(copy);
    if (which == image_hover)
        has_hover = true;
    if (which == image_pressed_hover)
        has_pressed_hover = true;
}

// All five pictures are stored, so both hover flags end up set. The toggle setting only changes
// the two pressed pictures: a momentary button's pressed-hover picture uses the pressed background
// plus a frame. The lit setting chooses between the lit and dim slots for normal and hover.
void rebuild_button_images(button_image_set &set, int width, int height, const button_look &look,
                           const vesk_glyph_set &font, const button_theme &theme) {
    vesk_bitmap b(std::max(width, 1), std::max(height, 1));
    auto slot = [&theme](theme_slot s) -> const vesk_rgb & { return theme.colour(s); };
    const char *label = look.label ? look.label : "";
    const bool t = look.toggle, lit = look.lit;

    draw_bevel(b, slot(t ? theme_slot::toggle_pressed_background : theme_slot::momentary_pressed_background),
               bevel_mode::sunken);
    draw_fitted_label(b, font, label, look.alignment,
                      slot(t ? theme_slot::toggle_pressed_text : theme_slot::momentary_pressed_text));
    set.set(image_pressed, b);

    draw_bevel(b, slot(t ? theme_slot::toggle_pressed_hover_background : theme_slot::momentary_pressed_background),
               bevel_mode::sunken);
    b.DrawRoundedFrame(&slot(t ? theme_slot::toggle_pressed_hover_frame : theme_slot::momentary_pressed_hover_frame));
    draw_fitted_label(b, font, label, look.alignment,
                      slot(t ? theme_slot::toggle_pressed_hover_text : theme_slot::momentary_pressed_text));
    set.set(image_pressed_hover, b);

    draw_bevel(b, slot(lit ? theme_slot::lit_background : theme_slot::dim_background), bevel_mode::raised);
    draw_fitted_label(b, font, label, look.alignment, slot(lit ? theme_slot::lit_text : theme_slot::dim_text));
    set.set(image_normal, b);

    draw_bevel(b, slot(lit ? theme_slot::lit_hover_background : theme_slot::dim_hover_background),
               bevel_mode::raised);
    b.DrawRoundedFrame(&slot(lit ? theme_slot::lit_hover_frame : theme_slot::dim_hover_frame));
    draw_fitted_label(b, font, label, look.alignment,
                      slot(lit ? theme_slot::lit_hover_text : theme_slot::dim_hover_text));
    set.set(image_hover, b);

    draw_bevel(b, slot(theme_slot::disabled_background), bevel_mode::raised);
    draw_fitted_label(b, font, label, look.alignment, slot(theme_slot::disabled_text));
    set.set(image_disabled, b);
}

image_button_state::outcome image_button_state::pointer_enter() {
    outcome o;
    if (state == disabled)
        return o;
    o.changed = !hover;
    hover = true;
    return o;
}

// A momentary button held down is released when the pointer leaves, with no click reported; a
// toggle keeps its state.
image_button_state::outcome image_button_state::pointer_leave() {
    outcome o;
    if (state == disabled)
        return o;
    o.changed = hover;
    hover = false;
    if (!toggle && state != released) {
        state = released;
        o.changed = true;
    }
    return o;
}

// The click fires on press, not release. A toggle flips its state, while a momentary button goes
// to pressed; both always report a change and a click.
image_button_state::outcome image_button_state::left_down() {
    outcome o;
    if (state == disabled)
        return o;
    if (toggle) {
        state = state == pressed ? released : pressed;
    } else {
        o.changed = state != pressed;
        state = pressed;
    }
    o.changed = true;
    o.clicked = true;
    return o;
}

// Only momentary buttons react; letting go releases the button but is never a click.
image_button_state::outcome image_button_state::left_up() {
    outcome o;
    if (state == disabled || toggle)
        return o;
    o.changed = state != released;
    state = released;
    return o;
}

// Right and middle clicks flip only toggle buttons, with the same outcome as a left click.
image_button_state::outcome image_button_state::other_down() {
    outcome o;
    if (state == disabled || !toggle)
        return o;
    state = state == pressed ? released : pressed;
    o.changed = true;
    o.clicked = true;
    return o;
}

// Both hover pictures depend on has_hover alone. Any state other than released or pressed shows
// the disabled picture.
button_image_index image_button_state::image(const button_image_set &set) const {
    switch (state) {
    case released:
        return hover && set.has_hover ? image_hover : image_normal;
    case pressed:
        return hover && set.has_hover ? image_pressed_hover : image_pressed;
    default:
        return image_disabled;
    }
}
