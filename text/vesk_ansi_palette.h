// The four ANSI colour palettes and the process-wide choice among them.
#pragma once

#include "draw/vesk_rgb.h"

#include <cstdint>

enum ansi_flag { ansi_blink = 2, ansi_bright = 4, ansi_dim = 8, ansi_reverse = 16 };

// Colour codes: 0 default, 49 red, 50 green, 51 yellow, 52 blue, 53 purple,
// 54 cyan, 55 white.
bool ansi_colour_code_valid(int code);

// Palette entry index 0..23 (dwhite, white, bwhite, dred, ... default bright)
// for a state; -1 for an invalid code.
int ansi_palette_index(int flags, int code);
uint32_t ansi_palette_rgb(int setting, int index);
vesk_rgb ansi_colour(int setting, int flags, int code);

// The palette in force for new text (font_colors_setting: 0 default,
// 1 bright, 2 ZMud, 3 GMud; other values mean default).
void ansi_palette_select(int setting);
int ansi_palette_current();
// Name used in "Future text will now use ... ansi colors.".
const char *ansi_palette_name(int setting);
// "Future text will now use <name> ansi colors." for a scheme change.
const char *ansi_palette_change_message(int setting);
// The HTML class of a state ("white", "bred", ...); "bogus" for a bad code.
const char *ansi_html_class(int flags, int code);
extern const char *const ansi_palette_entry_names[21];
