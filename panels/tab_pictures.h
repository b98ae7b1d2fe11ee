// The pictures of the tabbed window without the toolkit: tab buttons, the
// paging buttons and the bordered area under the tabs.
#pragma once

#include "panels/button_images.h"
#include "panels/tabbed_window_model.h"

class vesk_glyph_set;

// Two-pixel sides and a one-pixel top in the colour, no bottom, black top corners.
void draw_tab_outline(vesk_bitmap &bitmap, const vesk_rgb &colour);
// Selected (normal, hover), new text (pressed, pressed-hover), neither (disabled).
void draw_tab_images(button_image_set &set, int width, int height, const char *label, const vesk_glyph_set &font,
                     const button_theme &theme);
// Page 0 (normal, hover): a white falling diagonal; page 1 (pressed and the
// rest): a grey rising one.
void draw_paging_images(button_image_set &set, int width, int height, const button_theme &theme);
// The area under the tabs: black with a white border, open under the tab
// whose content shows (`shown`, its x in the parent window; parent_x is the
// area's own x there).
void draw_tab_area(vesk_bitmap &bitmap, const tab_panel *shown, int parent_x);
