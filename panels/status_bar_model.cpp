// Layout, picture and pointer of the status bar.
#include "panels/status_bar_model.h"

#include "draw/vesk_bitmap.h"
#include "draw/vesk_glyph_set.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed like icons and images::icons; pointer reads an entry only for a lit icon.
const char *const icon_tooltips[status_bar_model::icon_count] = {
    "You are not wielding anything.", "You are asleep.",         "Spell 'burning hands'",
    "Spell 'shocking grasp'",         "Spell 'sickening touch'",
};

} // namespace

void status_bar_model::reset() {
    // Ping, border edges, flash and layout are left as they are.
    time.clear();
    time_colour = vesk_rgb(192, 192, 192);
    for (int &flag : icons)
        flag = 0;
}

void status_bar_model::set_time_text(const char *text) {
    if (!text)
        text = "";
    // Null counts as empty, and longer text is cut to time_capacity bytes.
    time.assign(text, strnlen(text, time_capacity));
}

void status_bar_model::set_icons(const int *flags) {
    // flags must hold icon_count values.
    for (int i = 0; i < icon_count; i++)
        icons[i] = flags[i];
}

// Places the fields right to left: the padlock at W - 21, then ping, then time. Each field takes
// its template's width, with 10 px before the next. For example, W 600 with 56 px templates gives
// ping at 513..569, time at 447..503 and a sky 337 wide.
void status_bar_model::lay_out(int W, int H, const vesk_glyph_set &font) {
    lay.right_edge = W;
    lay.padlock_x = W - padlock_width;
    int width = 0, height = 0;
    font.GetTextExtent("00000 ms", &width, &height);
    lay.text_y = (H - height) / 2;
    lay.ping_right = lay.padlock_x - 10;
    lay.ping_left = lay.ping_right - width;
    font.GetTextExtent("00:00 pm", &width, &height);
    lay.time_right = lay.ping_left - 10;
    lay.time_left = lay.time_right - width;
    int sky_right = lay.time_left - 10;
    // The shift can carry right_edge and the padlock beyond W.
    if (sky_right - sky_left < sky_min_width) {
        // Too narrow: the sky strip keeps its least width and pushes the
        // rest to the right.
        const int shift = sky_left + sky_min_width - sky_right;
        lay.right_edge += shift;
        lay.padlock_x += shift;
        lay.ping_left += shift;
        lay.ping_right += shift;
        lay.time_left += shift;
        lay.time_right += shift;
        sky_right = sky_left + sky_min_width;
    }
    lay.sky_x = sky_left;
    lay.sky_y = 1;
    lay.sky_width = sky_right - sky_left;
    lay.sky_height = H - 2;
}

void status_bar_model::render(vesk_bitmap &b, const vesk_glyph_set &font, const images &pictures,
                              bool scroll_locked) const {
    static const vesk_rgb black(0, 0, 0), green(0, 255, 0);
    b.Clear(&black);
    // A ping of 0 means none and draws nothing; %5d keeps the number inside the fixed field.
    if (ping != 0) {
        char text[32];
        snprintf(text, sizeof text, "%5d ms", ping);
        b.DrawTextTransparent(font, text, lay.ping_left, lay.text_y, &green);
    }
    int width = 0;
    font.GetTextExtent(time.c_str(), &width, nullptr);
    // The time is right-aligned at time_right by its measured width.
    b.DrawTextTransparent(font, time.c_str(), lay.time_right - width, lay.text_y, &time_colour);
    if (scroll_locked && pictures.padlock)
        b.DrawBitmapUseAlpha(*pictures.padlock, lay.padlock_x, 0);
    for (int i = 0; i < icon_count; i++)
        if (icons[i] && pictures.icons[i])
            b.DrawBitmapUseAlpha(*pictures.icons[i], 2 + icon_step * i, 2);
    // The border is drawn last, over the icons and text.
    draw_status_border(b, border_edges, flasher.state());
}

status_bar_model::pointer_result status_bar_model::pointer(int x, bool left_down, bool scroll_locked) const {
    pointer_result r;
    const bool on_padlock = x >= lay.padlock_x && x <= lay.right_edge;
    // Only a left press while locked unlocks; without the press, the padlock just gives its
    // tooltip below.
    if (scroll_locked && left_down && on_padlock) {
        r.action = pointer_action::unlock_scrolling;
        return r;
    }
    for (int i = 0; i < icon_count; i++)
        if (x >= 2 + icon_step * i && x <= 19 + icon_step * i) {
            r.tooltip = icons[i] ? icon_tooltips[i] : nullptr;
            return r;
        }
    if (x >= lay.ping_left && x <= lay.ping_right)
        r.tooltip = "This is the round trip server ping time.\nValues above 500 ms indicate network lag.";
    else if (x >= lay.time_left && x <= lay.time_right)
        r.tooltip = "This is the in-game time of day.";
    else if (scroll_locked && on_padlock)
        r.tooltip = "Scrolling is locked (click to unlock).";
    return r;
}
