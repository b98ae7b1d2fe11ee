// Tags reach their panels, and "append"/"divert" move game text between the
// main display and popups.
#include <gtest/gtest.h>

#include "session/tagged/receive_dispatch.h"
#include "tests/session/tagged/tagged_fakes.h"

namespace {

struct tag_routing : ::testing::Test {
    recording_display main_display{"main"};
    recording_display popup{"inventory"};
    recording_panels panels;
    recording_window window;
    receive_dispatch dispatch{&main_display, &panels, &window};

    void SetUp() override { panels.popups["inventory"] = &popup; }
    // The size is passed explicitly, so the helper sends every byte of the string.
    void text(const std::string &s) { dispatch.process_tagged_rx_text(s.data(), static_cast<int>(s.size())); }
};

TEST_F(tag_routing, panel_tags_reach_their_panels) {
    // The text between a start and end tag goes to its panel verbatim, newlines included, and none
    // of it reaches the main display.
    text(";smap;AB\nCD;emap;;sgroup;10 20 5 5 8 8 Ann\n;egroup;");
    EXPECT_TRUE(panels.has("map AB\nCD"));
    EXPECT_TRUE(panels.has("group 10 20 5 5 8 8 Ann\n"));
    EXPECT_EQ(main_display.text, "");
}

TEST_F(tag_routing, group_tag_with_mismatched_end_still_reaches_the_group) {
    // Any end tag closes the group block; the text after it goes to the main display.
    text(";sgroup;1 1 1 1 1 1 Bo;efoo;after");
    EXPECT_TRUE(panels.has("group 1 1 1 1 1 1 Bo"));
    EXPECT_EQ(main_display.text, "after");
}

TEST_F(tag_routing, button_tags_carry_their_number_and_whole_tag) {
    // The number after the prefix chooses the button, and the whole tag name, including a trailing
    // "t", is passed along.
    text(";sbf3;kill rat;ebf3;;sb2;Look\nlook;eb2;;sb12t;Looks around;eb12t;");
    EXPECT_TRUE(panels.has("fkey 3 bf3 kill rat"));
    EXPECT_TRUE(panels.has("hint 2 b2 Look\nlook"));
    EXPECT_TRUE(panels.has("hint 12 b12t Looks around"));
}

TEST_F(tag_routing, button_numbers_are_range_checked) {
    // A zero, a non-digit or no digits after the prefix give 0; digits stop at the first
    // non-digit, as in "b7t" giving 7, and a huge number is clamped to 9999.
    EXPECT_EQ(tagged_data_router::button_number("bf0", "bf"), 0);
    EXPECT_EQ(tagged_data_router::button_number("bfx", "bf"), 0);
    EXPECT_EQ(tagged_data_router::button_number("b", "b"), 0);
    EXPECT_EQ(tagged_data_router::button_number("b7t", "b"), 7);
    EXPECT_EQ(tagged_data_router::button_number("b99999999999999999999", "b"), 9999);
    // Buttons numbered 0 produce no panel call at all.
    text(";sbf0;x;ebf0;;sb;y;eb;");
    EXPECT_TRUE(panels.calls.empty());
}

TEST_F(tag_routing, xpp_missing_values_are_zero_and_refresh_only_on_change) {
    text(";sxpp;100 200 3;expp;");
    // A missing value reads as 0, so three numbers still fill all eight slots.
    EXPECT_TRUE(panels.has("exp 100 200 3 0 0 0 0 0"));
    EXPECT_EQ(panels.status_refreshes, 1);
    text(";sxpp;100 200 3 0;expp;");
    // Equal values, even when written out with an explicit 0, do not refresh the status panel
    // again.
    EXPECT_EQ(panels.status_refreshes, 1);
    window.view.exp_display = 0;
    // With experience display off, the values are still stored but no refresh follows.
    text(";sxpp;1;expp;");
    EXPECT_EQ(panels.status_refreshes, 1);
    EXPECT_TRUE(panels.has("exp 1 0 0 0 0 0 0 0"));
}

TEST_F(tag_routing, xpp_huge_and_negative_values_are_clamped) {
    text(";sxpp;99999999999999999999 -99999999999999999999 -5 abc 7;expp;");
    // Values are clamped to plus or minus one billion, and reading stops at the first word that is
    // not a number, so "abc" and the 7 after it leave zeros.
    EXPECT_TRUE(panels.has("exp 1000000000 -1000000000 -5 0 0 0 0 0"));
}

TEST_F(tag_routing, append_adds_to_a_popup_until_unappend) {
    popup.text = "old\n";
    text("main1;sappend;inventory;eappend;a sword\n;tunappend;main2");
    EXPECT_EQ(popup.text, "old\na sword\n");
    EXPECT_EQ(main_display.text, "main1main2");
    // On unappend the popup is flushed and scrolled to its last line; it is not cleared.
    EXPECT_EQ(popup.calls, (std::vector<std::string>{"flush", "last_line"}));
    EXPECT_EQ(dispatch.output_target(), &main_display);
}

TEST_F(tag_routing, divert_replaces_a_popup_across_blocks_until_undivert) {
    popup.text = "old\n";
    popup.scroll = 7;
    // Divert clears the popup and suspends its updates; the target stays the popup across later
    // blocks until undivert.
    text(";sdivert;inventory;edivert;new ");
    EXPECT_EQ(popup.suspended, 1);
    text("contents\n");
    EXPECT_EQ(dispatch.output_target(), &popup);
    text(";tundivert;back");
    EXPECT_EQ(popup.text, "new contents\n");
    EXPECT_EQ(popup.suspended, 0);
    // After the clear, undivert flushes the popup, resumes updates and restores the scroll
    // position saved before the divert.
    EXPECT_EQ(popup.calls, (std::vector<std::string>{"clear", "flush", "resume", "scroll 7"}));
    EXPECT_EQ(main_display.text, "back");
}

TEST_F(tag_routing, unknown_popup_falls_back_to_the_main_display) {
    text(";sappend;nosuch;eappend;x");
    // An unknown popup name prints this notice on the main display, after a colour reset, and the
    // following text stays on the main display.
    EXPECT_EQ(main_display.text, "\nSorry, no popup window by that name has been defined.\n\nx");
    EXPECT_EQ(main_display.calls, (std::vector<std::string>{"reset_colour", "flush"}));
    EXPECT_EQ(dispatch.output_target(), &main_display);
}

TEST_F(tag_routing, connection_change_returns_text_to_the_main_display_and_drops_a_pending_tag) {
    text(";sappend;inventory;eappend;;smap;half");
    // Returns the output target to the main display and discards the half-read map tag, so "fresh"
    // is plain text.
    dispatch.connection_changed();
    text("fresh");
    EXPECT_EQ(main_display.text, "fresh");
    EXPECT_FALSE(panels.has("map halffresh"));
}

TEST_F(tag_routing, echo_commands_switch_password_mode_and_login_ends_it) {
    // The trailing three bytes turn password mode on and the bytes in the next block turn it off;
    // a login event also ends it.
    text("Password: \xff\xfe\x01");
    EXPECT_EQ(window.password_mode, 1);
    text("\xff\xfd\x01");
    EXPECT_EQ(window.password_mode, 0);
    text("\xff\xfe\x01");
    dispatch.process_kv_pair("login", "", 0);
    EXPECT_EQ(window.password_mode, 0);
}

TEST_F(tag_routing, main_display_is_refreshed_only_when_text_arrived) {
    text(";smap;x;emap;");
    EXPECT_EQ(main_display.refreshes, 0);
    text("hello");
    EXPECT_EQ(main_display.refreshes, 1);
    // The channel displays are refreshed once per block, whether or not text arrived.
    EXPECT_EQ(panels.channel_refreshes, 2);
    // A bell byte in the text makes the window beep.
    text("a\x07");
    EXPECT_EQ(window.beeps, 1);
}

} // namespace
