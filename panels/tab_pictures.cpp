// Tab, paging button and tab area pictures.
#include "panels/tab_pictures.h"

namespace {
const vesk_rgb white(255, 255, 255), grey(128, 128, 128), light_grey(192, 192, 192), black(0, 0, 0), red(255, 0, 0);
}

// The corners are painted after the border so they overwrite it, leaving the top corners black.
void draw_tab_outline(vesk_bitmap &b, const vesk_rgb &c) {
    const int w = b.width();
    b.DrawBorder(11, &c, nullptr);
    b.SetPixel(2, 1, &c);
    b.SetPixel(w - 3, 1, &c);
    b.SetPixel(0, 0, &black);
    b.SetPixel(w - 1, 0, &black);
}

void draw_tab_images(button_image_set &set, int width, int height, const char *label, const vesk_glyph_set &font,
                     const button_theme &theme) {
    // A size of zero or less is raised to one pixel so a bitmap is always made.
    vesk_bitmap b(width < 1 ? 1 : width, height < 1 ? 1 : height);
    // One bitmap is repainted whole for each state (background, label, outline) and handed to the
    // set between paintings, so each set call must come before the next picture.
    auto picture = [&](theme_slot fill, const vesk_rgb &text, const vesk_rgb &outline) {
        draw_bevel(b, theme.colour(fill), bevel_mode::flat);
        draw_fitted_label(b, font, label, 0, text);
        draw_tab_outline(b, outline);
    };
    // The pressed pictures mark a tab with unread text (button_state 1): red label on the pressed
    // background.
    picture(theme_slot::toggle_pressed_background, red, grey);
    set.set(image_pressed, b);
    set.set(image_pressed_hover, b);
    picture(theme_slot::lit_background, theme.colour(theme_slot::lit_text), white);
    set.set(image_normal, b);
    set.set(image_hover, b);
    picture(theme_slot::toggle_pressed_background, light_grey, grey);
    set.set(image_disabled, b);
}

void draw_paging_images(button_image_set &set, int width, int height, const button_theme &theme) {
    const int W = width < 1 ? 1 : width, H = height < 1 ? 1 : height;
    vesk_bitmap b(W, H);
    b.Clear(&theme.colour(theme_slot::lit_background));
    b.DrawRoundedFrame(&white);
    // The diagonal runs from (3,3) to (W-4,H-4), falling to the right; the page-1 picture below
    // mirrors it to rise from (3,H-4).
    b.DrawLine(3, 3, W - 4, H - 4, &white);
    set.set(image_normal, b);
    set.set(image_hover, b);
    b.Clear(&theme.colour(theme_slot::toggle_pressed_background));
    b.DrawRoundedFrame(&light_grey);
    b.DrawLine(3, H - 4, W - 4, 3, &light_grey);
    set.set(image_pressed, b);
    set.set(image_pressed_hover, b);
    set.set(image_disabled, b);
}

void draw_tab_area(vesk_bitmap &b, const tab_panel *shown, int parent_x) {
    b.Clear(&black);
    b.DrawBorder(15, &white, nullptr);
    if (!shown)
        return;
    const int tx = shown->tab.x - parent_x, tw = shown->tab.width;
    // Blackens the border's top row from tx+1 to tx+tw-2, opening the area under the shown tab but
    // keeping its outer columns. Example: tab at 50 in the parent, area at 40, width 30: tx is 10
    // and columns 11 to 38 open.
    b.DrawFilledRectangle(tx + 2, 0, tx + tw - 3, 0, &black);
    b.SetPixel(tx + 1, 0, &black);
    b.SetPixel(tx + tw - 2, 0, &black);
}
