/*
 * Unit tests for the panel button code: bevels, label fitting and alignment, theme-driven button
 * pictures, the image-button state machine, direction-pad and function-key geometry, server setup
 * parsing for function keys and hint buttons, the hint column layout, Random reseeding and
 * background patterns. Most tests are table-driven: each row feeds one function and compares its
 * result, streaming the row's label or number into the failure message. Pictures are checked
 * either as character grids through picture() and a colour key, or by sampling single pixels away
 * from edges and labels. All text uses the shared synthetic glyph set from font(), so widths are 6
 * pixels per character.
 */
#include "core/log.h"
#include "draw/vesk_glyph_set.h"
#include "panels/background_pattern.h"
#include "panels/button_groups.h"
#include "panels/button_images.h"

#include "tests/panels/panel_test_util.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Synthetic glyphs 6 x 10: a label of n characters is 6n pixels wide.
const vesk_glyph_set &font() {
    // Function-local statics keep one glyph set for the whole test run; the made flag lets
    // make_synthetic run only on the first call.
    static vesk_glyph_set glyphs;
    static bool made = false;
    if (!made) {
        glyphs.make_synthetic(6, 10);
        made = true;
    }
    return glyphs;
}

TEST(ButtonBevelTest, RaisedAndSunkenEdgesAsGoldenPictures) {
    const vesk_rgb c(80, 80, 80), light(168, 168, 168), dark(40, 40, 40);
    const std::vector<std::pair<char, vesk_rgb>> key = {{'c', c}, {'L', light}, {'D', dark}};
    vesk_bitmap b(6, 5);
    // Raised puts the light shade along the top and left and the dark shade along the bottom and
    // right, splitting the diagonal corners; pixel (0, 0) and a 2 x 1 centre keep the base colour.
    draw_bevel(b, c, bevel_mode::raised);
    EXPECT_EQ(picture(b, key), (std::vector<std::string>{"cLLLLL", "LLLLLD", "LLccDD", "LLDDDD", "LDDDDD"}));
    // Redrawing the same bitmap as sunken swaps the two shades cell for cell, so the grid is the
    // raised one with L and D exchanged.
    draw_bevel(b, c, bevel_mode::sunken);
    EXPECT_EQ(picture(b, key), (std::vector<std::string>{"cDDDDD", "DDDDDL", "DDccLL", "DDLLLL", "DLLLLL"}));
    // Flat overwrites the previous bevel with the base colour everywhere.
    draw_bevel(b, c, bevel_mode::flat);
    EXPECT_EQ(picture(b, key), (std::vector<std::string>(5, "cccccc")));
}

TEST(ButtonBevelTest, LightShadeIsCappedAtFullIntensity) {
    // (3 * 200 + 96) / 2 = 348 -> 255; (3 * 10 + 96) / 2 = 63.
    vesk_bitmap b(4, 4);
    draw_bevel(b, vesk_rgb(200, 10, 0), bevel_mode::raised);
    // (1, 0) lies on the top edge, so it takes the light shade: red caps to 255, green is 63 and
    // blue is (0 + 96) / 2 = 48.
    EXPECT_EQ(b.rgb_at(1, 0), vesk_rgb(255, 63, 48));
    // The bottom-right corner takes the dark shade, which here is each channel halved: 200 to 100,
    // 10 to 5, 0 stays 0.
    EXPECT_EQ(b.rgb_at(3, 3), vesk_rgb(100, 5, 0));
}

TEST(ButtonLabelTest, FittingCountsCharactersThatFitTwoPixelsInside) {
    const std::string long_label(300, 'x');
    struct row {
        const char *label;
        int width;
        int expected;
    } rows[] = {
        {"Connect", 97, 7}, // 42 pixels fit in 95
        {"Connect", 20, 3}, // 18 of 18
        {"Connect", 19, 2}, // 17: two characters (12)
        {"Connect", 1, 1},  // nothing fits: still one character
        {"Connect", -5, 1}, {"", 50, 0}, {nullptr, 50, 0}, {long_label.c_str(), 100000, button_label_drawn_max},
    };
    // Together the rows cover the two-pixel inset (width - 2 is available), the floor of one
    // character for any non-empty label even at a negative width, zero for empty or null labels,
    // and the cap at button_label_drawn_max for a 300-character label.
    for (const row &r : rows)
        EXPECT_EQ(fit_label_count(font(), r.label, r.width), r.expected)
            << (r.label ? r.label : "null") << " " << r.width;
}

TEST(ButtonLabelTest, LabelIsCentredOrLeftAligned) {
    const vesk_rgb white(255, 255, 255), black(0, 0, 0);
    // Scans columns left to right and each column top to bottom, returning the first x holding any
    // non-black pixel, or -1 for a blank bitmap; the bitmap is cleared to black first so only
    // label ink counts.
    auto first_inked_column = [&](int alignment) {
        vesk_bitmap b(40, 20);
        b.Clear(&black);
        draw_fitted_label(b, font(), "ab", alignment, white);
        for (int x = 0; x < b.width(); x++)
            for (int y = 0; y < b.height(); y++)
                if (b.rgb_at(x, y) != black)
                    return x;
        return -1;
    };
    // "ab" is 12 wide: centred at 40 / 2 - 6 = 14, left-aligned at 2; the
    // synthetic glyphs' first column may be blank on some rows only.
    EXPECT_EQ(first_inked_column(-1), 2);
    EXPECT_EQ(first_inked_column(0), 14);
}

// The five pictures of a 30 x 20 button read at a pixel off the label and
// the edges: each shows the slot the theme gives its state.
TEST(ButtonImagesTest, EachPictureTakesItsThemeSlot) {
    // Each row fixes lit and toggle, names one of the five pictures and the theme slot expected at
    // its centre. Toggle is only varied on the pressed pictures, where it picks between the
    // momentary and toggle slots; a momentary button's pressed-hover picture reuses
    // momentary_pressed_background.
    struct row {
        bool lit, toggle;
        button_image_index image;
        theme_slot fill;
    } rows[] = {
        {true, false, image_normal, theme_slot::lit_background},
        {false, false, image_normal, theme_slot::dim_background},
        {true, false, image_hover, theme_slot::lit_hover_background},
        {false, false, image_hover, theme_slot::dim_hover_background},
        {true, false, image_pressed, theme_slot::momentary_pressed_background},
        {true, true, image_pressed, theme_slot::toggle_pressed_background},
        {true, false, image_pressed_hover, theme_slot::momentary_pressed_background},
        {true, true, image_pressed_hover, theme_slot::toggle_pressed_hover_background},
        {true, false, image_disabled, theme_slot::disabled_background},
    };
    // Every theme listed in theme_indices is checked against every row, so each picture must match
    // that theme's own slot colour.
    for (int index : theme_indices) {
        const button_theme &theme = *find_button_theme(index);
        for (const row &r : rows) {
            button_image_set set;
            button_look look;
            // An empty label keeps text off the sampled centre pixel (15, 10).
            look.label = "";
            look.lit = r.lit;
            look.toggle = r.toggle;
            rebuild_button_images(set, 30, 20, look, font(), theme);
            ASSERT_NE(set.get(r.image), nullptr);
            EXPECT_EQ(set.get(r.image)->rgb_at(15, 10), theme.colour(r.fill)) << theme.name << " " << r.image;
        }
    }
}

TEST(ButtonImagesTest, HoverPicturesCarryTheirFrameAndTheLabelItsColour) {
    const button_theme &theme = *find_button_theme(1); // blue: yellow text
    button_image_set set;
    button_look look;
    look.label = "N";
    rebuild_button_images(set, 31, 31, look, font(), theme);
    // With this theme and size both hover pictures are built.
    EXPECT_TRUE(set.has_hover);
    EXPECT_TRUE(set.has_pressed_hover);
    const vesk_bitmap &hover = *set.get(image_hover);
    // The hover frame shows on the left edge at (0, 5) while the corner (0, 0) stays black, so the
    // frame does not reach the corners.
    EXPECT_EQ(hover.rgb_at(0, 5), theme.colour(theme_slot::lit_hover_frame));
    EXPECT_EQ(hover.rgb_at(0, 0), vesk_rgb(0, 0, 0));
    // Full ink blends to 254 of 255: the label is drawn in the lit text colour.
    bool label_seen = false;
    const vesk_bitmap &normal = *set.get(image_normal);
    // Scans the normal picture for the exact blended text value; partly inked anti-aliased pixels
    // don't match and don't count.
    for (int y = 0; y < 31; y++)
        for (int x = 0; x < 31; x++)
            label_seen |= normal.rgb_at(x, y) == vesk_rgb(254, 254, 0);
    EXPECT_TRUE(label_seen);
}

// Mouse sequences on an image button: the state, the clicks and what the
// picture shows.
TEST(ImageButtonStateTest, MouseSequences) {
    enum ev { enter, leave, down, up, other };
    // state holds an image_button_state constant and clicks counts outcomes with clicked set. The
    // rows show a momentary button clicks on the left press, not the release, and returns to
    // released on up or on leaving; a toggle flips and clicks on each press of any button and
    // keeps its state when the pointer leaves.
    struct row {
        const char *name;
        bool toggle, disabled;
        std::vector<ev> events;
        int state;
        int clicks;
    } rows[] = {
        {"momentary press", false, false, {enter, down}, image_button_state::pressed, 1},
        {"momentary click", false, false, {enter, down, up}, image_button_state::released, 1},
        {"momentary leaves while held", false, false, {enter, down, leave}, image_button_state::released, 1},
        {"momentary ignores right button", false, false, {enter, other}, image_button_state::released, 0},
        {"toggle flips on down", true, false, {enter, down, up}, image_button_state::pressed, 1},
        {"toggle flips back", true, false, {down, up, down}, image_button_state::released, 2},
        {"toggle takes any button", true, false, {other}, image_button_state::pressed, 1},
        {"toggle stays pressed when left", true, false, {down, leave}, image_button_state::pressed, 1},
        {"disabled ignores everything", false, true, {enter, down, up, other}, image_button_state::disabled, 0},
    };
    // Each row starts from a fresh state object; disabling happens before any event, so every
    // handler call must return no click.
    for (const row &r : rows) {
        image_button_state s;
        s.toggle = r.toggle;
        if (r.disabled)
            s.set_enabled(false);
        int clicks = 0;
        for (ev e : r.events) {
            // Maps each event onto its handler; other stands for a press of a non-left button via
            // other_down, and the bool clicked adds 0 or 1.
            image_button_state::outcome o = e == enter   ? s.pointer_enter()
                                            : e == leave ? s.pointer_leave()
                                            : e == down  ? s.left_down()
                                            : e == up    ? s.left_up()
                                                         : s.other_down();
            clicks += o.clicked;
        }
        EXPECT_EQ(s.state, r.state) << r.name;
        EXPECT_EQ(clicks, r.clicks) << r.name;
        // A disabled button also doesn't track the pointer, so the enter event leaves hover false.
        if (r.disabled) {
            EXPECT_FALSE(s.hover) << r.name;
        }
    }
}

TEST(ImageButtonStateTest, ShownPictureFollowsStateAndHover) {
    button_image_set with_hover, without_hover;
    vesk_bitmap b(2, 2);
    // with_hover holds all five pictures; without_hover only normal and pressed, so image() must
    // fall back to the non-hover picture when the hover one is absent.
    for (int i = 0; i < button_image_count; i++)
        with_hover.set(button_image_index(i), b);
    without_hover.set(image_normal, b);
    without_hover.set(image_pressed, b);
    image_button_state s;
    s.pointer_enter();
    EXPECT_EQ(s.image(with_hover), image_hover);
    EXPECT_EQ(s.image(without_hover), image_normal);
    s.left_down();
    EXPECT_EQ(s.image(with_hover), image_pressed_hover);
    EXPECT_EQ(s.image(without_hover), image_pressed);
    // Disabled overrides both pressed and hover.
    s.set_enabled(false);
    EXPECT_EQ(s.image(with_hover), image_disabled);
}

TEST(DirectionPadTest, PlacesOfTheElevenButtons) {
    struct row {
        direction_pad_button which;
        button_rect expected;
    } rows[] = {
        {pad_down, {100, 50, 48, 31, true}}, {pad_up, {149, 50, 48, 31, true}},  {pad_nw, {100, 83, 31, 31, true}},
        {pad_n, {133, 83, 31, 31, true}},    {pad_ne, {166, 83, 31, 31, true}},  {pad_w, {100, 116, 31, 31, true}},
        {pad_out, {133, 116, 31, 31, true}}, {pad_e, {166, 116, 31, 31, true}},  {pad_sw, {100, 149, 31, 31, true}},
        {pad_s, {133, 149, 31, 31, true}},   {pad_se, {166, 149, 31, 31, true}},
    };
    for (const row &r : rows) {
        button_rect got = direction_pad_place(r.which, 100, 50);
        EXPECT_EQ(got, r.expected) << direction_pad_entries[r.which].label;
        // Every button must also lie inside direction_pad_width by direction_pad_height from the
        // origin.
        EXPECT_LE(got.x + got.width, 100 + direction_pad_width);
        EXPECT_LE(got.y + got.height, 50 + direction_pad_height);
    }
    // "dirs" 0x11 lights N (bit 1) and S (bit 0x10).
    const int bits[direction_movement_count] = {0x80, 0x1, 0x2, 0x40, 0x4, 0x20, 0x10, 0x8, 0x100, 0x200};
    std::set<std::string> lit;
    // bits[i] is movement i's flag; direction_pad_of_movement maps the movement to a pad button,
    // whose label is collected when its flag is in the 0x11 mask.
    for (int i = 0; i < direction_movement_count; i++)
        if (0x11 & bits[i])
            lit.insert(direction_pad_entries[direction_pad_of_movement[i]].label);
    EXPECT_EQ(lit, (std::set<std::string>{"N", "S"}));
}

TEST(FunctionKeyTest, RowPlacesAndWidth) {
    EXPECT_EQ(fkey_preferred_width(46), 358);
    // At size 46 the keys are 41 pixels square with a 44-pixel pitch, offset 3 from the origin:
    // key 7 sits at 10 + 3 + 7 * 44.
    EXPECT_EQ(fkey_place(0, 10, 500, 46), (button_rect{13, 503, 41, 41, true}));
    EXPECT_EQ(fkey_place(7, 10, 500, 46), (button_rect{13 + 7 * 44, 503, 41, 41, true}));
    // At size 2 the side shrinks to 1 pixel, so key 1 lands at 0 + 3 + 1 * (1 + 3) = 7.
    EXPECT_EQ(fkey_place(1, 0, 0, 2), (button_rect{7, 3, 1, 1, true}));
}

TEST(FunctionKeyTest, SetupFromTheServer) {
    const std::string long_label(500, 'k');
    struct row {
        int number;
        const char *text;
        fkey_setup::kind what;
        std::string label;
    } rows[] = {
        {1, "\n\nkick", fkey_setup::configure, "kick"},
        {8, "cast 'fireball'", fkey_setup::configure, "cast 'fireball'"},
        {3, "", fkey_setup::reset, ""},
        {3, "\n\n", fkey_setup::reset, ""},
        {4, nullptr, fkey_setup::reset, ""},
        {9, "kick", fkey_setup::ignore, ""},
        {12, "kick", fkey_setup::ignore, ""},
        {0, "kick", fkey_setup::bogus, ""},
        {13, "kick", fkey_setup::bogus, ""},
        {2, long_label.c_str(), fkey_setup::configure, std::string(399, 'k')},
    };
    // Rows show keys 1 to 8 are configured, 9 to 12 ignored and 0 or 13 bogus; leading newlines
    // are dropped, empty, newline-only or null text resets the key, and a 500-character label is
    // cut to 399.
    for (const row &r : rows) {
        fkey_setup s = parse_fkey_setup(r.number, r.text);
        EXPECT_EQ(s.what, r.what) << r.number;
        EXPECT_EQ(s.label, r.label) << r.number;
    }
}

TEST(FunctionKeyTest, LabelSplitsIntoTwoLines) {
    // 50 pixels wide: eight 6-pixel characters fit.
    struct row {
        const char *label;
        const char *line1;
        const char *line2;
    } rows[] = {
        {"", "", ""},
        {"kick", "kick", ""},
        {"cast fireball", "cast", "fireball"},
        {"superlongword x", "superlon", "x"},
        {"superlongword", "superlon", ""},
        {"a\tb", "a b", ""},
        {"go to the far hills", "go to", "the far"},
        {"cast  \n  heal", "cast", "heal"},
    };
    // Rows show a word longer than a line is cut to its first eight characters with the rest
    // dropped, tabs become spaces, runs of spaces and newlines collapse, and words past the second
    // line are dropped: "go to the far hills" keeps "the far" (7 characters) because adding
    // "hills" would need 13.
    for (const row &r : rows) {
        fkey_label_lines lines = split_fkey_label(font(), r.label, 50);
        EXPECT_EQ(lines.line1, r.line1) << r.label;
        EXPECT_EQ(lines.line2, r.line2) << r.label;
    }
}

TEST(FunctionKeyTest, PicturesShowLabelOnlyWhileActive) {
    const button_theme &theme = *find_button_theme(90);
    fkey_label_lines lines = split_fkey_label(font(), "kick", 41);
    auto label_pixels = [&](bool active) {
        button_image_set set;
        fkey_look look;
        look.caption = "F1";
        look.active = active;
        look.lines = &lines;
        rebuild_fkey_images(set, 41, 41, look, font(), font(), theme);
        int n = 0;
        const vesk_bitmap &b = *set.get(image_normal);
        // Counts exact white text pixels in the band below the caption and two pixels in from the
        // sides, so the caption's own ink is excluded.
        for (int y = 12; y < 30; y++) // below the caption line
            for (int x = 2; x < 39; x++)
                n += b.rgb_at(x, y) == vesk_rgb(254, 254, 254);
        // The corner (38, 38) shows the lit background while active and the disabled background
        // otherwise.
        EXPECT_EQ(b.rgb_at(38, 38),
                  theme.colour(active ? theme_slot::lit_background : theme_slot::disabled_background));
        return n;
    };
    EXPECT_GT(label_pixels(true), 0);
    EXPECT_EQ(label_pixels(false), 0);
}

TEST(HintButtonTest, SetupFromTheServer) {
    struct row {
        int number;
        const char *tag;
        const char *text;
        hint_setup::kind what;
        const char *label, *command, *tooltip;
    } rows[] = {
        {3, "b3", "Look\nlook around", hint_setup::configure, "Look", "look around", ""},
        {3, "b3", "Look\nlook around\nextra", hint_setup::configure, "Look", "look around", ""},
        {5, "b5", "score", hint_setup::configure, "score", "score", ""},
        {5, "b5", "score\n", hint_setup::configure, "score", "score", ""},
        {3, "b3t", "Shows the room", hint_setup::tooltip, "", "", "Shows the room"},
        {12, "b12t", "", hint_setup::tooltip, "", "", ""},
        {2, "b2", nullptr, hint_setup::reset, "", "", ""},
        {2, "b2", "", hint_setup::reset, "", "", ""},
        {13, "b13", "x", hint_setup::bogus, "", "", ""},
        {0, "b0", "x", hint_setup::bogus, "", "", ""},
    };
    // Rows show a two-line text splits into label and command with further lines dropped, a single
    // line serves as both, a trailing newline is ignored, a tag ending in t sets only the tooltip
    // (even an empty one), empty or null text resets, and numbers outside 1 to 12 are bogus.
    for (const row &r : rows) {
        hint_setup s = parse_hint_setup(r.number, r.tag, r.text);
        EXPECT_EQ(s.what, r.what) << r.tag;
        EXPECT_EQ(s.label, r.label) << r.tag;
        EXPECT_EQ(s.command, r.command) << r.tag;
        EXPECT_EQ(s.tooltip_text, r.tooltip) << r.tag;
    }
}

TEST(HintButtonTest, ColumnLayout) {
    struct row {
        std::vector<int> enabled; // numbers from 1
        std::vector<int> expected_y;
    } rows[] = {
        {{1, 12}, {16, 65}}, {{1, 2, 3}, {16, 49, 82}}, {{1, 2, 4}, {16, 49, 98}}, {{5}, {16}}, {{}, {}},
    };
    for (const row &r : rows) {
        bool enabled[hint_button_count] = {};
        for (int n : r.enabled)
            enabled[n - 1] = true;
        button_rect places[hint_button_count];
        layout_hint_column(enabled, 7, 0, places);
        std::vector<int> ys;
        for (int i = 0; i < hint_button_count; i++) {
            EXPECT_EQ(places[i].shown, enabled[i]);
            if (places[i].shown) {
                ys.push_back(places[i].y);
                EXPECT_EQ(places[i].x, 7);
                EXPECT_EQ(places[i].width, 97);
                EXPECT_EQ(places[i].height, 26);
            }
        }
        EXPECT_EQ(ys, r.expected_y);
    }
}

TEST(RandomReseedTest, SameSeedSameSequenceWhateverCameBefore) {
    Random a, b;
    // Advances b by 37 draws so the two generators differ in state before both reseed.
    for (int i = 0; i < 37; i++)
        b.raw();
    a.reseed(1234);
    b.reseed(1234);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(a.raw(), b.raw());
    Random fresh;
    // A neighbouring seed must give a different first value, checked against a fresh generator
    // seeded like a.
    a.reseed(1235);
    fresh.reseed(1234);
    EXPECT_NE(a.raw(), fresh.raw());
    // Reseeding is not a reset: the first value differs from the unseeded one.
    Random plain, seeded;
    seeded.reseed(0);
    EXPECT_NE(plain.raw(), seeded.raw());
}

// Collects the distinct colours of a bitmap with the top byte masked off, so only RGB is compared.
std::set<uint32_t> colours_of(const vesk_bitmap &b) {
    std::set<uint32_t> out;
    for (int y = 0; y < b.height(); y++)
        for (int x = 0; x < b.width(); x++)
            out.insert(b.pixel(x, y) & 0xffffff);
    return out;
}

TEST(BackgroundPatternTest, EachTypeUsesItsColours) {
    const background_theme &t = *find_background_theme(2); // red
    const uint32_t A = t.a.packed(), B = t.b.packed(), C = t.c.packed(), black = 0;
    struct row {
        int type;
        std::set<uint32_t> expected;
    } rows[] = {
        {pattern_none, {black}},
        {pattern_solid, {C}},
        {pattern_maze, {black, B}},
        {pattern_two_colour_maze, {black, A, B}},
        {pattern_bubbles, {black, A, B, C}},
        {pattern_diagonals, {black, A, B}},
        {7, {black}},
        {-1, {black}},
    };
    for (const row &r : rows) {
        // A fresh 200 x 120 bitmap and generator per row, large enough for every colour of a
        // pattern to show.
        vesk_bitmap b(200, 120);
        Random random;
        draw_background_pattern(b, r.type, t, random);
        EXPECT_EQ(colours_of(b), r.expected) << r.type;
    }
}

TEST(BackgroundPatternTest, SameSizeGivesTheSamePictureWhateverTheGeneratorDidBefore) {
    const background_theme &t = *find_background_theme(90);
    for (int type : {pattern_maze, pattern_two_colour_maze, pattern_bubbles, pattern_diagonals}) {
        Random random;
        vesk_bitmap first(97, 61), second(97, 61), other(97, 61);
        // Between the two draws of the same type the generator is disturbed by a bubbles draw and
        // 11 extra raw() calls, so equality shows the picture depends on type, theme and size, not
        // on the generator's prior state.
        draw_background_pattern(first, type, t, random);
        draw_background_pattern(other, pattern_bubbles, t, random);
        for (int i = 0; i < 11; i++)
            random.raw();
        draw_background_pattern(second, type, t, random);
        bool same = true;
        for (int y = 0; y < 61; y++)
            for (int x = 0; x < 97; x++)
                same &= first.pixel(x, y) == second.pixel(x, y);
        EXPECT_TRUE(same) << type;
    }
}

TEST(BackgroundPatternTest, MazeLinesStartOnTheFivePixelGrid) {
    // Every maze segment runs from a grid point (multiples of 5) along one
    // axis, so a lit pixel lies on a grid row or a grid column.
    const background_theme &t = *find_background_theme(60);
    vesk_bitmap b(120, 80);
    Random random;
    draw_background_pattern(b, pattern_maze, t, random);
    int lit = 0;
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 120; x++)
            if ((b.pixel(x, y) & 0xffffff) != 0) {
                lit++;
                EXPECT_TRUE(x % 5 == 0 || y % 5 == 0) << x << "," << y;
            }
    // Requiring more than a tenth of the pixels lit keeps an empty maze from passing the grid
    // check vacuously.
    EXPECT_GT(lit, 120 * 80 / 10);
}

} // namespace
