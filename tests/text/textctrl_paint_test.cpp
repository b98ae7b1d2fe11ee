// Painting the text control: after each change an incremental repaint over
// the last picture must give exactly the picture a full repaint of the same
// state gives.
#include "fake_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Each case sets up the control once, then runs step with i from 0 to 11; after every step the
// test compares an incremental repaint against a full repaint of the same state.
struct paint_case {
    const char *name;
    bool compact; // glyphs one pixel taller than a line: they spill into the row below
    int client_h; // not a whole number of lines: a partial row at the top
    bool frame;
    std::function<void(vesk_textctrl_core &)> setup;
    std::function<void(vesk_textctrl_core &, int)> step;
};

// gtest finds this PrintTo overload through argument-dependent lookup, so failure messages show
// the case name rather than a byte dump of a struct holding std::function members.
void PrintTo(const paint_case &c, std::ostream *os) { *os << c.name; }

std::string text_of_width(int columns, char c) { return std::string(size_t(columns), c); }

void add_varied_lines(vesk_textctrl_core &c, int count, int seed) {
    for (int i = 0; i < count; i++) {
        // Widths cycle through 1..19 columns, so with the 20-column width used below these lines
        // never wrap; for example, seed 0 gives 1, 8, 15 and then (21 % 19) + 1 = 3 columns for i
        // = 0..3.
        const int columns = (i * 7 + seed * 3) % 19 + 1;
        c.add_text((text_of_width(columns, char('a' + (i + seed) % 26)) + "\n").c_str());
    }
}

// Selects across a few rows, then follows the newest text again so that the
// selected rows move up as lines arrive.
void select_rows(vesk_textctrl_core &c) {
    // The release happens at the last motion point, so the selection runs from the row at y 30 to
    // the row at y 80.
    c.left_down(10, 30);
    c.motion(90, 80, true);
    c.left_up(90, 80);
    // A selection inside the window freezes the view, so following the bottom again is what lets
    // new lines push the selected rows up.
    c.follow_bottom();
    // EXPECT rather than ASSERT: inside a helper a failed ASSERT would return only from this
    // function, not from the test.
    EXPECT_TRUE(c.selection_active());
}

// Each entry exercises a different repaint path: wrapping, compact glyph spill, a partial top row,
// a frame, a frozen view, colour changes and flashes.
const paint_case cases[] = {
    {"appends of mixed lengths", false, 140, false, [](vesk_textctrl_core &c) { add_varied_lines(c, 12, 0); },
     [](vesk_textctrl_core &c, int i) { add_varied_lines(c, 1 + i % 3, i); }},
    {"appends in compact mode", true, 140, false, [](vesk_textctrl_core &c) { add_varied_lines(c, 12, 0); },
     [](vesk_textctrl_core &c, int i) { add_varied_lines(c, 1 + i % 3, i); }},
    {"a partial row at the top", true, 145, false, [](vesk_textctrl_core &c) { add_varied_lines(c, 12, 0); },
     [](vesk_textctrl_core &c, int i) { add_varied_lines(c, 1 + i % 2, i); }},
    {"wrapped lines", false, 140, false, [](vesk_textctrl_core &) {},
     [](vesk_textctrl_core &c, int i) { c.add_text((text_of_width(17 + i * 5, 'w') + "\nshort\n").c_str()); }},
    {"unwrapped lines past the right edge", false, 140, true, [](vesk_textctrl_core &c) { c.set_linewrap(false); },
     [](vesk_textctrl_core &c, int i) { c.add_text((text_of_width(i % 2 ? 3 : 40, 'u') + "\n").c_str()); }},
    {"blank lines and a partial line", false, 140, false, [](vesk_textctrl_core &c) { add_varied_lines(c, 12, 1); },
     [](vesk_textctrl_core &c, int i) { c.add_text(i % 2 ? "\n\n" : "prompt> "); }},
    {"a selection scrolling up in compact mode", true, 140, false,
     [](vesk_textctrl_core &c) {
         add_varied_lines(c, 12, 2);
         select_rows(c);
     },
     [](vesk_textctrl_core &c, int i) { add_varied_lines(c, 1, i); }},
    {"a frozen view under new text", false, 145, true,
     [](vesk_textctrl_core &c) {
         add_varied_lines(c, 30, 3);
         // Scrolling back freezes the view, so the steps add text below the visible rows without
         // moving them.
         c.scroll_lines(-3);
     },
     [](vesk_textctrl_core &c, int i) { add_varied_lines(c, 2, i); }},
    {"colour flashes", false, 140, false,
     [](vesk_textctrl_core &c) {
         add_varied_lines(c, 12, 4);
         c.parse_colorflash("ff0000 ffff00 4");
     },
     [](vesk_textctrl_core &c, int i) {
         // The flash timer fires before new text arrives, so each compared picture includes one
         // flash tick.
         c.timer_fired(vesk_textctrl_host::flash_timer);
         add_varied_lines(c, 1, i);
     }},
    {"colour changes in the text", true, 145, true, [](vesk_textctrl_core &c) { add_varied_lines(c, 12, 6); },
     [](vesk_textctrl_core &c, int i) {
         // The uint8_t cast wraps the red value, for example 40 * 7 = 280 becomes 24; the
         // background switches to 90 at i = 3, 7 and 11 only.
         c.set_colours(vesk_rgb(uint8_t(40 * i), 200, 90), vesk_rgb(0, 0, i % 4 == 3 ? 90 : 40));
         add_varied_lines(c, 1, i);
     }},
    {"frame flashes", true, 140, true,
     [](vesk_textctrl_core &c) {
         add_varied_lines(c, 12, 5);
         c.flash();
     },
     [](vesk_textctrl_core &c, int i) {
         c.timer_fired(vesk_textctrl_host::frame_flash_timer);
         // Even steps add no lines, so on those steps the frame flash is the only change to
         // repaint.
         add_varied_lines(c, i % 2, i);
     }},
};

struct textctrl_paint : ::testing::TestWithParam<paint_case>, control_fixture {};

TEST_P(textctrl_paint, IncrementalRepaintMatchesAFullRepaint) {
    const paint_case &pc = GetParam();
    const int width = 20 * 7;
    ctrl.set_font(&glyphs, pc.compact);
    ctrl.set_client_size(width, pc.client_h);
    ctrl.set_frame(pc.frame, false);
    ctrl.set_colours(vesk_rgb(200, 180, 0), vesk_rgb(0, 0, 40));
    // Setup runs only after the font, size, frame and colours are applied and the lines are
    // rebuilt, so its text is laid out under this case's geometry.
    ctrl.rebuild_lines();
    pc.setup(ctrl);
    vesk_bitmap shown(width, pc.client_h), full(width, pc.client_h);
    // This first paint gives the incremental repaints a previous picture to build on.
    ctrl.paint(shown);
    const vesk_rgb junk(9, 9, 9);
    for (int i = 0; i < 12; i++) {
        pc.step(ctrl, i);
        ctrl.paint(shown);
        // Filling with an unusual colour makes any pixel that the full repaint leaves undrawn show
        // up as a mismatch.
        full.Clear(&junk);
        // Only the reference bitmap gets a forced full repaint; the bitmap named shown is always
        // painted incrementally.
        ctrl.request_full_repaint();
        ctrl.paint(full);
        for (int y = 0; y < pc.client_h; y++)
            for (int x = 0; x < width; x++)
                ASSERT_EQ(full.pixel(x, y), shown.pixel(x, y)) << "step " << i << " at " << x << "," << y;
    }
}

// gtest test names must be alphanumeric or underscore, so "a partial row at the top" becomes
// a_partial_row_at_the_top.
INSTANTIATE_TEST_SUITE_P(cases, textctrl_paint, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<paint_case> &info) {
                             std::string name;
                             // The cast keeps std::isalnum away from negative char values, which
                             // are undefined for it.
                             for (const char *p = info.param.name; *p; p++)
                                 name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

} // namespace
