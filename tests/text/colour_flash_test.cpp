// Hex colours and colour flashes, including hostile durations.
#include "fake_host.h"
#include "text/vesk_colour_flash.h"

#include <gtest/gtest.h>

namespace {

// Six hex digits are read regardless of case and trailing bytes are ignored. Fewer than six
// digits, a non-hex digit in the first six, or a null pointer all give black.
TEST(colour_text, HexColours) {
    EXPECT_EQ(vesk_rgb(0xff, 0x80, 0x0a), GetColorFromHexString("FF800aZZ"));
    EXPECT_EQ(vesk_rgb(0, 0, 0), GetColorFromHexString("ff80"));
    EXPECT_EQ(vesk_rgb(0, 0, 0), GetColorFromHexString("ff80g0"));
    EXPECT_EQ(vesk_rgb(0, 0, 0), GetColorFromHexString(nullptr));
}

// A leading "+" is accepted and an oversized number is capped at colour_flash_max_ticks. A
// negative number becomes 0. A bad later duration keeps the steps before it. A missing or
// non-numeric first duration fails the parse.
TEST(colour_text, DurationsAreCheckedAndCapped) {
    struct {
        const char *text;
        bool ok;
        std::vector<int> durations;
    } cases[] = {
        {"ff0000 ffff00 40", true, {40}},
        {"ff0000 ffff00 +7 00ff00 3", true, {7, 3}},
        {"ff0000 ffff00 x", false, {}},
        {"ff0000 ffff00", false, {}},
        {"ff0000 ffff00 5 00ff00 bad 0000ff 9", true, {5}},
        {"ff0000 ffff00 99999999999999999999", true, {colour_flash_max_ticks}},
        {"ff0000 ffff00 -12", true, {0}},
    };
    for (const auto &c : cases) {
        colour_flash f;
        EXPECT_EQ(c.ok, parse_colour_flash_text(c.text, f)) << c.text;
        // After a failed parse, the contents of f are not checked.
        if (!c.ok)
            continue;
        std::vector<int> got;
        for (const auto &s : f.steps)
            got.push_back(s.duration);
        EXPECT_EQ(c.durations, got) << c.text;
    }
}

TEST(colour_text, FlashFadesThenReturnsToTheBackground) {
    control_fixture f;
    f.ctrl.set_colours(vesk_rgb(200, 200, 200), vesk_rgb(0, 0, 10));
    ASSERT_TRUE(f.ctrl.parse_colorflash("ff0000 ffff00 40"));
    EXPECT_EQ(vesk_rgb(255, 0, 0), f.ctrl.paint_background());
    ASSERT_TRUE(f.host.timer_running(vesk_textctrl_host::flash_timer));
    for (int i = 0; i < 19; i++)
        f.ctrl.timer_fired(vesk_textctrl_host::flash_timer);
    // The flash starts at the first colour and, over 40 ticks, moves toward the second. After 19
    // ticks green is 255 * 19 / 40, which is 121 in integer arithmetic, while red stays 255.
    EXPECT_EQ(vesk_rgb(255, 255 * 19 / 40, 0), f.ctrl.paint_background());
    int ticks = 0;
    // The 100-tick bound stops the loop if the timer never stops. The flash must then end on the
    // control's background, not on either flash colour.
    while (f.host.timer_running(vesk_textctrl_host::flash_timer) && ticks < 100) {
        f.ctrl.timer_fired(vesk_textctrl_host::flash_timer);
        ticks++;
    }
    EXPECT_LT(ticks, 100);
    EXPECT_EQ(vesk_rgb(0, 0, 10), f.ctrl.paint_background());
}

TEST(colour_text, BadFlashChangesNothing) {
    control_fixture f;
    // A flash with no duration fails and must not start the flash timer.
    EXPECT_FALSE(f.ctrl.parse_colorflash("ff0000 ffff00"));
    EXPECT_FALSE(f.host.timer_running(vesk_textctrl_host::flash_timer));
}

} // namespace
