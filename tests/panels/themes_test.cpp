/*
 * Tests the theme lookup tables and the global theme selection. Each index in theme_indices must
 * find both a button theme and a background theme with the same name, and the tests spot-check
 * colours in the tables. Other tests change the current selection: the setters return true only
 * when the selection changes, and an unknown index falls back to a different theme for buttons
 * than for backgrounds. Each test that changes the selection holds a theme_reset, so the next test
 * again starts from grey with pattern 0.
 */
#include "panels/themes.h"

#include <gtest/gtest.h>

namespace {

// Scope guard for the shared selection state. Its destructor puts back index 90 (grey) and pattern
// 0, so a failed assertion part-way through a test still leaves the defaults for later tests.
struct theme_reset {
    ~theme_reset() {
        set_button_theme_color(90);
        set_background_theme_color(90);
        set_background_pattern(0);
    }
};

TEST(ThemesTest, EveryIndexNamesOneButtonAndOneBackgroundTheme) {
    // These names are in the same order as theme_indices, so names[i] belongs to theme_indices[i].
    const char *names[] = {"yellow", "blue", "red", "brown", "ygreen", "green", "cyan", "purple", "grey"};
    for (int i = 0; i < theme_index_count; i++) {
        const button_theme *button = find_button_theme(theme_indices[i]);
        const background_theme *background = find_background_theme(theme_indices[i]);
        ASSERT_NE(button, nullptr) << theme_indices[i];
        ASSERT_NE(background, nullptr) << theme_indices[i];
        EXPECT_STREQ(button->name, names[i]);
        EXPECT_STREQ(background->name, names[i]);
        EXPECT_EQ(button->index, theme_indices[i]);
    }
    // 41 and -1 are not in theme_indices, so both lookups return null instead of a nearest match.
    EXPECT_EQ(find_button_theme(41), nullptr);
    EXPECT_EQ(find_background_theme(-1), nullptr);
}

TEST(ThemesTest, SpotChecksOfTheColourTables) {
    struct row {
        int index;
        theme_slot slot;
        vesk_rgb expected;
    } rows[] = {
        {0, theme_slot::accent, {192, 192, 0}},
        {1, theme_slot::lit_text, {255, 255, 0}},
        {2, theme_slot::lit_hover_frame, {96, 96, 96}},
        {40, theme_slot::accent, {160, 96, 64}},
        {50, theme_slot::dim_hover_frame, {192, 255, 0}},
        {60, theme_slot::toggle_pressed_hover_frame, {48, 96, 48}},
        {70, theme_slot::toggle_pressed_hover_background, {0, 24, 32}},
        {80, theme_slot::momentary_pressed_hover_frame, {64, 32, 64}},
        {90, theme_slot::momentary_pressed_background, {32, 32, 32}},
        {90, theme_slot::disabled_text, {96, 96, 96}},
    };
    // The result is dereferenced without a null check, so each row's index must be one that the
    // first test shows is known.
    for (const row &r : rows)
        EXPECT_EQ(find_button_theme(r.index)->colour(r.slot), r.expected) << r.index;
    EXPECT_EQ(find_background_theme(70)->b, vesk_rgb(0, 40, 64));
    EXPECT_EQ(find_background_theme(40)->c, vesk_rgb(32, 16, 8));
}

TEST(ThemesTest, SelectionStartsGreyAndUnknownIndicesFallBack) {
    theme_reset reset;
    EXPECT_STREQ(current_button_theme().name, "grey");
    EXPECT_STREQ(current_background_theme().name, "grey");

    EXPECT_TRUE(set_button_theme_color(60));
    EXPECT_STREQ(current_button_theme().name, "green");
    // Setting the index that is already current returns false, because nothing changed.
    EXPECT_FALSE(set_button_theme_color(60));
    // 41 is unknown but still returns true, since the fallback (grey) differs from the current
    // green.
    EXPECT_TRUE(set_button_theme_color(41));
    EXPECT_STREQ(current_button_theme().name, "grey");

    // An unknown background index selects "blue", not "grey".
    EXPECT_TRUE(set_background_theme_color(12345));
    EXPECT_STREQ(current_background_theme().name, "blue");
}

TEST(ThemesTest, PatternSurvivesABackgroundThemeChange) {
    theme_reset reset;
    set_background_pattern(4);
    // The pattern is kept separately from the colour theme, so changing to index 2 leaves pattern
    // 4 in place.
    set_background_theme_color(2);
    EXPECT_EQ(current_background_pattern(), 4);
}

} // namespace
