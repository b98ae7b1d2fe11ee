// The colour sets the client draws its own widgets with: nine button themes
// (21 colour slots each, read by every button, the group display and the
// automap frame) and nine background themes (three colours and a pattern type
// for the main window's background). One of each is current for the whole
// program; "grey" until the configuration picks another.
#pragma once

#include "draw/vesk_rgb.h"

// The roles of a button theme's colour slots.
enum class theme_slot {
    accent = 0, // panel frames: group display, automap
    lit_background,
    lit_text,
    lit_hover_frame,
    lit_hover_background,
    lit_hover_text,
    dim_background,
    dim_text,
    dim_hover_frame,
    dim_hover_background,
    dim_hover_text,
    momentary_pressed_hover_frame,
    momentary_pressed_background,
    momentary_pressed_text,
    toggle_pressed_background,
    toggle_pressed_text,
    toggle_pressed_hover_frame,
    toggle_pressed_hover_background,
    toggle_pressed_hover_text,
    disabled_background,
    disabled_text,
};
constexpr int theme_slot_count = 21;

struct button_theme {
    const char *name;
    int index;
    vesk_rgb slots[theme_slot_count];

    const vesk_rgb &colour(theme_slot slot) const { return slots[static_cast<int>(slot)]; }
};

struct background_theme {
    const char *name;
    int index;
    vesk_rgb a, b, c;
};

// The theme indices the configuration stores (`current_theme`,
// `current_background_theme`), in menu order.
constexpr int theme_index_count = 9;
extern const int theme_indices[theme_index_count];

// nullptr for an index that names no theme.
const button_theme *find_button_theme(int index);
const background_theme *find_background_theme(int index);

const button_theme &current_button_theme();
const background_theme &current_background_theme();
// The pattern type of the current background (1..5; others draw black).
int current_background_pattern();

// Selects a theme by index; an unknown index is logged and selects "grey"
// (buttons) or "blue" (background). Returns whether the current theme
// changed, so the caller knows to redraw what uses it.
bool set_button_theme_color(int index);
bool set_background_theme_color(int index);
// Sets the current background's pattern type; it stays when the background
// theme changes.
void set_background_pattern(int type);
