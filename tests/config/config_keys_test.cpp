/*
 * Tests the configuration key table and the range rule each key applies. Entry i of the table must
 * carry key i and a unique element name, and find_config_key must return that same entry by name.
 * config_key_checked either keeps a value or replaces it, and the replacement differs from key to
 * key.
 */
#include "config/config_keys.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

TEST(ConfigKeys, TableIsIndexedByKeyWithUniqueNames) {
    std::set<std::string> names;
    // A mismatch here would make indexing the table by key return the wrong key's spec.
    for (int i = 0; i < config_key_count; i++) {
        EXPECT_EQ(config_key_table[i].key, i);
        EXPECT_TRUE(names.insert(config_key_table[i].element).second) << config_key_table[i].element;
        EXPECT_EQ(find_config_key(config_key_table[i].element), &config_key_table[i]);
    }
    EXPECT_EQ(find_config_key("button_font_size"), nullptr); // legacy key, read apart
    // Names that are not table elements give nullptr rather than a near match.
    EXPECT_EQ(find_config_key("name"), nullptr);
}

// Each key's default must come back unchanged from its own range rule.
TEST(ConfigKeys, DefaultsAreInsideTheirOwnRanges) {
    for (const config_key_spec &spec : config_key_table)
        EXPECT_EQ(config_key_checked(spec, spec.default_value), spec.default_value) << spec.element;
}

TEST(ConfigKeys, RangeRules) {
    struct range_case {
        config_key key;
        int in, out;
    } cases[] = {
        {ck_font_size, 0, 10},
        {ck_font_size, 1, 10},
        {ck_font_size, 2, 2},
        {ck_font_size, 150, 150},
        {ck_font_size, 151, 10},
        {ck_automap_size, 500, 9},
        {ck_automap_size, 0, 9},
        {ck_automap_size, 400, 400},
        {ck_group_status_display, 5, 0},
        {ck_group_status_display, 2, 2},
        {ck_group_status_display, -1, 0},
        {ck_current_layout, 7, 2},
        {ck_current_layout, -3, 0},
        {ck_keypad_walking, 2, 0},
        {ck_keypad_walking, 3, 1},
        {ck_colorflash_enable, -1, 1},
        {ck_theme_bg_setting, -1, 3},
        {ck_theme_bg_setting, 9, 9},
        {ck_font_colors_setting, 4, 0},
        {ck_font_colors_setting, 3, 3},
        {ck_input_height, 23, 48},
        {ck_input_height, 800, 800},
        {ck_input_height, 801, 48},
        {ck_channel_window_height, 9, 25},
        {ck_channel_window_height, 80, 80},
        {ck_current_theme, 12345, 12345},
        {ck_button_font_size, 999, 999},
    };
    // A rejected value is not always moved to a bound. Font size 1 and 151 both give 10,
    // current_layout 7 gives 2 and -3 gives 0, and keypad_walking 2 gives 0 but 3 gives 1.
    // current_theme and button_font_size keep any value tried here.
    for (const range_case &c : cases)
        EXPECT_EQ(config_key_checked(config_key_table[c.key], c.in), c.out)
            << config_key_table[c.key].element << " " << c.in;
}

// Sizes from 2 to 150 are kept; anything else, such as 1 or 100000, yields the fallback passed as
// the second argument.
TEST(ConfigKeys, SaneFontSizes) {
    EXPECT_EQ(sane_font_size(1, 9), 9);
    EXPECT_EQ(sane_font_size(2, 9), 2);
    EXPECT_EQ(sane_font_size(150, 9), 150);
    EXPECT_EQ(sane_font_size(100000, 9), 9);
}

} // namespace
