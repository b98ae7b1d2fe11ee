// The pictures of the client's own buttons, drawn without the toolkit: the
// bevel, the label cut to the button's width, and the five images of a button
// (normal, hover, pressed, pressed-hover, disabled) in the current theme.
#pragma once

#include "draw/vesk_bitmap.h"
#include "panels/themes.h"

#include <memory>

class vesk_glyph_set;

enum class bevel_mode { flat = 0, raised = 1, sunken = 2 };

// Fills the bitmap with the colour; raised and sunken add two-pixel edges in
// a light (min((3c + 96) / 2, 255)) and a dark (c / 2) shade of it.
void draw_bevel(vesk_bitmap &bitmap, const vesk_rgb &colour, bevel_mode mode);

// Labels are kept in 400-byte fields; at most 254 characters are ever drawn.
constexpr int button_label_capacity = 400;
constexpr int button_label_drawn_max = 254;

// How many leading characters of the label fit in a button `width` pixels
// wide (text at most width - 2 pixels): at least one, 0 for an empty label.
int fit_label_count(const vesk_glyph_set &font, const char *label, int width);

// Draws the fitted label over the bitmap: left-aligned at x = 2 when
// alignment < 0, otherwise centred; centred vertically.
void draw_fitted_label(vesk_bitmap &bitmap, const vesk_glyph_set &font, const char *label, int alignment,
                       const vesk_rgb &colour);

enum button_image_index {
    image_normal,
    image_hover,
    image_pressed,
    image_pressed_hover,
    image_disabled,
    button_image_count
};

// The five pictures of one button. Hover and pressed-hover pictures are
// optional: without them the button shows normal and pressed.
struct button_image_set {
    std::unique_ptr<vesk_bitmap> images[button_image_count];
    bool has_hover = false;
    bool has_pressed_hover = false;

    // Copies the picture in (giving the hover or pressed-hover one sets its flag).
    void set(button_image_index which, const vesk_bitmap &picture);
    const vesk_bitmap *get(button_image_index which) const { return images[which].get(); }
};

// What a button's pictures are drawn from.
struct button_look {
    const char *label = "";
    bool lit = true;     // style: lit (1) or dim (0)
    bool toggle = false; // toggle mode uses the toggle slots for the pressed pictures
    int alignment = 0;   // below 0: left-aligned label
};

void rebuild_button_images(button_image_set &set, int width, int height, const button_look &look,
                           const vesk_glyph_set &font, const button_theme &theme);

// The state of an image button and what the mouse does to it. A disabled
// button ignores the mouse entirely.
class image_button_state {
  public:
    enum { released = 0, pressed = 1, disabled = 2 };

    struct outcome {
        bool clicked = false; // the button's click handler runs
        bool changed = false; // the picture changed
    };

    outcome pointer_enter();
    outcome pointer_leave();
    outcome left_down();
    outcome left_up();
    // Right or middle button.
    outcome other_down();

    void set_enabled(bool on) {
        hover = false;
        state = on ? released : disabled;
    }
    // Which picture shows.
    button_image_index image(const button_image_set &set) const;

    int state = released;
    bool hover = false;
    bool toggle = false;
};
