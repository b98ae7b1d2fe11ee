/*
 * Holds nine button themes, nine background themes and a high-contrast pair, and tracks which
 * button theme, background theme and pattern type are current for the whole program. The find
 * functions scan the table rows for a matching index and fall back to the contrast theme at index
 * 100. The current_* accessors stand in "grey" while no theme has been set. Each setter resolves
 * an index through the matching find function and falls back on an unknown index. It compares the
 * result with what the accessor returns, so its return value says whether anything visible
 * changed. The pattern type is separate state that no theme setter touches.
 */
#include "panels/themes.h"

#include "core/log.h"

// Each entry equals the index field of the same row in both theme tables, in the same order.
// Values between them, such as 3 or 39, name no theme.
const int theme_indices[theme_index_count] = {0, 1, 2, 40, 50, 60, 70, 80, 90};

namespace {

// One row per theme, slots in the order of theme_slot.
const button_theme button_themes[theme_index_count] = {
    {"yellow", 0, {{192, 192, 0},   {96, 96, 96},  {255, 255, 255}, {192, 192, 0},   {64, 64, 64},
                   {255, 255, 255}, {48, 48, 48},  {255, 255, 255}, {255, 255, 0},   {64, 64, 64},
                   {255, 255, 255}, {128, 128, 0}, {48, 48, 48},    {192, 192, 192}, {48, 48, 48},
                   {255, 255, 255}, {192, 192, 0}, {32, 32, 32},    {255, 255, 255}, {32, 32, 32},
                   {96, 96, 96}}},
    {"blue", 1, {{48, 48, 192}, {0, 0, 80},      {255, 255, 0}, {48, 48, 192}, {0, 0, 64},    {255, 255, 0},
                 {0, 0, 48},    {255, 255, 0},   {64, 64, 255}, {0, 0, 64},    {255, 255, 0}, {0, 0, 128},
                 {0, 0, 48},    {192, 192, 192}, {0, 0, 48},    {255, 255, 0}, {0, 0, 192},   {0, 0, 32},
                 {255, 255, 0}, {0, 0, 32},      {96, 96, 96}}},
    {"red", 2, {{192, 0, 0},     {80, 0, 0},      {255, 255, 255}, {96, 96, 96},    {64, 0, 0},      {255, 255, 255},
                {48, 0, 0},      {255, 255, 255}, {128, 128, 128}, {64, 0, 0},      {255, 255, 255}, {64, 64, 64},
                {48, 0, 0},      {192, 192, 192}, {48, 0, 0},      {255, 255, 255}, {96, 96, 96},    {32, 0, 0},
                {255, 255, 255}, {32, 0, 0},      {96, 96, 96}}},
    {"brown", 40, {{160, 96, 64},   {80, 48, 32}, {255, 255, 255}, {96, 96, 96},    {64, 48, 32},
                   {255, 255, 255}, {48, 32, 16}, {255, 255, 255}, {128, 128, 128}, {64, 48, 32},
                   {255, 255, 255}, {64, 64, 64}, {48, 32, 16},    {192, 192, 192}, {48, 32, 16},
                   {255, 255, 255}, {96, 96, 96}, {32, 24, 16},    {255, 255, 255}, {32, 24, 16},
                   {96, 96, 96}}},
    {"ygreen", 50, {{144, 192, 0},   {72, 96, 0},   {255, 255, 255}, {144, 192, 0},   {48, 64, 0},
                    {255, 255, 255}, {32, 48, 0},   {255, 255, 255}, {192, 255, 0},   {48, 64, 0},
                    {255, 255, 255}, {96, 128, 0},  {32, 48, 0},     {192, 192, 192}, {32, 48, 0},
                    {255, 255, 255}, {144, 192, 0}, {16, 32, 0},     {255, 255, 255}, {16, 32, 0},
                    {96, 96, 96}}},
    {"green", 60, {{0, 192, 0},     {0, 80, 0},   {255, 255, 255}, {48, 96, 48},    {0, 64, 0},
                   {255, 255, 255}, {0, 48, 0},   {255, 255, 255}, {64, 128, 64},   {0, 64, 0},
                   {255, 255, 255}, {32, 64, 32}, {0, 48, 0},      {192, 192, 192}, {0, 48, 0},
                   {255, 255, 255}, {48, 96, 48}, {0, 32, 0},      {255, 255, 255}, {0, 32, 0},
                   {96, 96, 96}}},
    {"cyan", 70, {{48, 144, 192},  {0, 64, 80},   {255, 255, 255}, {48, 144, 192},  {0, 48, 64},
                  {255, 255, 255}, {0, 32, 48},   {255, 255, 255}, {64, 192, 255},  {0, 48, 64},
                  {255, 255, 255}, {0, 96, 128},  {0, 32, 48},     {192, 192, 192}, {0, 32, 48},
                  {255, 255, 255}, {0, 144, 192}, {0, 24, 32},     {255, 255, 255}, {0, 24, 32},
                  {96, 96, 96}}},
    {"purple", 80, {{192, 96, 192},  {80, 0, 80},  {255, 255, 255}, {96, 48, 96},    {64, 0, 64},
                    {255, 255, 255}, {48, 0, 48},  {255, 255, 255}, {128, 64, 128},  {64, 0, 64},
                    {255, 255, 255}, {64, 32, 64}, {48, 0, 48},     {192, 192, 192}, {48, 0, 48},
                    {255, 255, 255}, {96, 48, 96}, {32, 0, 32},     {255, 255, 255}, {32, 0, 32},
                    {96, 96, 96}}},
    {"grey", 90, {{192, 192, 192}, {80, 80, 80}, {255, 255, 255}, {128, 128, 128}, {64, 64, 64},
                  {255, 255, 255}, {48, 48, 48}, {255, 255, 255}, {128, 128, 128}, {64, 64, 64},
                  {255, 255, 255}, {64, 64, 64}, {32, 32, 32},    {192, 192, 192}, {48, 48, 48},
                  {255, 255, 255}, {96, 96, 96}, {32, 32, 32},    {255, 255, 255}, {32, 32, 32},
                  {96, 96, 96}}},
};

// Rows are name, index and three colours a, b and c, in the same index order as button_themes.
const background_theme background_themes[theme_index_count] = {
    {"yellow", 0, {80, 80, 0}, {56, 56, 0}, {32, 32, 0}},   {"blue", 1, {0, 0, 96}, {0, 0, 64}, {0, 0, 32}},
    {"red", 2, {80, 0, 0}, {56, 0, 0}, {32, 0, 0}},         {"brown", 40, {80, 32, 16}, {56, 24, 16}, {32, 16, 8}},
    {"ygreen", 50, {48, 80, 0}, {32, 56, 0}, {16, 32, 0}},  {"green", 60, {0, 80, 0}, {0, 48, 0}, {0, 32, 0}},
    {"cyan", 70, {0, 56, 80}, {0, 40, 64}, {0, 24, 48}},    {"purple", 80, {80, 0, 80}, {56, 0, 56}, {32, 0, 32}},
    {"grey", 90, {64, 64, 64}, {32, 32, 32}, {16, 16, 16}},
};

// The high-contrast preset's themes: white and yellow on black. They have no
// item in the colour menus.
const button_theme contrast_button_theme = {
    "contrast", 100, {{255, 255, 0},  {0, 0, 0},       {255, 255, 255}, {255, 255, 0},   {0, 0, 0},
                      {255, 255, 0},  {0, 0, 0},       {255, 255, 255}, {255, 255, 0},   {0, 0, 0},
                      {255, 255, 0},  {255, 255, 255}, {0, 0, 0},       {255, 255, 255}, {255, 255, 0},
                      {0, 0, 0},      {255, 255, 255}, {0, 0, 0},       {255, 255, 0},   {0, 0, 0},
                      {160, 160, 160}}};
// Index 100 is not in theme_indices. It is reachable only through the fallback check at the end of
// each find function.
const background_theme contrast_background_theme = {"contrast", 100, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

// grey_index must name a row in both tables, because current_button_theme() and
// current_background_theme() dereference its lookup without a check.
const int grey_index = 90;
// An unknown background index falls back to blue, not to the grey used before any choice.
const int blue_index = 1;

// Null until a theme is chosen: "grey" for both.
const button_theme *current_button = nullptr;
const background_theme *current_background = nullptr;
// Starts at 0 and keeps whatever set_background_pattern() last stored.
int background_pattern = 0;

} // namespace

// The table is searched row by row and the first match is returned. Only then is index 100 tried,
// so find_button_theme(3) gets nullptr and find_button_theme(100) gets the contrast theme.
const button_theme *find_button_theme(int index) {
    for (const button_theme &theme : button_themes)
        if (theme.index == index)
            return &theme;
    return index == contrast_button_theme.index ? &contrast_button_theme : nullptr;
}

// Same search as find_button_theme(), over the background rows and the contrast background.
const background_theme *find_background_theme(int index) {
    for (const background_theme &theme : background_themes)
        if (theme.index == index)
            return &theme;
    return index == contrast_background_theme.index ? &contrast_background_theme : nullptr;
}

const button_theme &current_button_theme() {
    // While nothing has been set, this returns the grey row, so callers always get a reference and
    // never null.
    return current_button ? *current_button : *find_button_theme(grey_index);
}

const background_theme &current_background_theme() {
    return current_background ? *current_background : *find_background_theme(grey_index);
}
int current_background_pattern() { return background_pattern; }

// The lookup result, or the grey fallback, becomes the current theme even when it equals the old
// one; only the return value differs.
bool set_button_theme_color(int index) {
    const button_theme *theme = find_button_theme(index);
    if (!theme) {
        if (log_level >= 2)
            log_printf("Error in set_button_theme_color() - null theme for index %d.\n", index);
        // The error is logged only at log_level 2 or above, but the fallback happens at every
        // level.
        theme = find_button_theme(grey_index);
    }
    // The comparison goes through current_button_theme(), which resolves null to grey. So a first
    // call with 90 returns false, because grey was already what was drawn.
    bool changed = theme != &current_button_theme();
    current_button = theme;
    return changed;
}

bool set_background_theme_color(int index) {
    // Unlike the button setter, the fallback here is blue. At startup,
    // set_background_theme_color(3) selects blue, compares it with the implicit grey and returns
    // true.
    const background_theme *theme = find_background_theme(index);
    if (!theme) {
        if (log_level >= 2)
            log_printf("Error in set_background_theme_color() - null theme for index %d.\n", index);
        theme = find_background_theme(blue_index);
    }
    // Pointer comparison against the accessor's result, which resolves null to the grey row;
    // selecting 90 first therefore reports no change.
    bool changed = theme != &current_background_theme();
    current_background = theme;
    return changed;
}

// The type is stored as given, without a range check.
void set_background_pattern(int type) { background_pattern = type; }
