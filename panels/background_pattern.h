// The main window's background: five pattern types drawn in the current
// background theme's colours with their own reseedable random generator, so
// the same bitmap size always gives the same picture.
#pragma once

#include "core/random.h"
#include "draw/vesk_bitmap.h"
#include "panels/themes.h"

// The pattern types; any other value draws black.
enum background_pattern_type {
    pattern_none = 0,
    pattern_solid = 1,
    pattern_maze = 2,
    pattern_two_colour_maze = 3,
    pattern_bubbles = 4,
    pattern_diagonals = 5,
};

// The generator kept for the patterns: never seeded from the clock.
Random &background_pattern_random();

void draw_background_pattern(vesk_bitmap &bitmap, int type, const background_theme &theme, Random &random);
// The same with the current theme, pattern and the patterns' generator.
void draw_current_background(vesk_bitmap &bitmap);
