// The text control model: adding text, following and frozen scrolling, hit
// testing, mouse selection and copying, and URL clicks.
#include "fake_host.h"

#include <gtest/gtest.h>

namespace {

struct textctrl : ::testing::Test, control_fixture {
    void add_lines(int n) {
        for (int i = 0; i < n; i++)
            ctrl.add_text(("line " + std::to_string(i) + "\n").c_str());
    }
};

TEST_F(textctrl, TabsExpandToTheNextMultipleOfEight) {
    ctrl.add_text("abcde\tX\n\tY\r\n");
    EXPECT_EQ("abcde   X", line(0));
    EXPECT_EQ("        Y", line(1)); // the column restarts after a newline
}

TEST_F(textctrl, ClearingDropsLeadingBlankLinesOfTheNextText) {
    ctrl.add_text("old\n");
    ctrl.clear_all();
    ctrl.add_text("\n");
    ctrl.add_text("\nHi\n\nthere");
    EXPECT_EQ("Hi", line(0));
    EXPECT_EQ("", line(1));
    EXPECT_EQ("there", line(2));
}

TEST_F(textctrl, NewTextMovesTheViewOnlyWhileFollowing) {
    add_lines(50);
    EXPECT_EQ(50, ctrl.view_line());
    ctrl.scroll_lines(-10);
    EXPECT_EQ(40, ctrl.view_line());
    EXPECT_TRUE(ctrl.is_frozen());
    EXPECT_EQ(std::vector<int>{0}, host.lock_changes);
    add_lines(5);
    EXPECT_EQ(40, ctrl.view_line());
    ctrl.scroll_lines(1000);
    EXPECT_EQ(55, ctrl.view_line());
    EXPECT_TRUE(ctrl.is_following());
    EXPECT_EQ((std::vector<int>{0, 1}), host.lock_changes);
}

TEST_F(textctrl, ScrollingTable) {
    add_lines(50); // last line 50, page 10, half page 5
    struct step {
        const char *action;
        int expected_view;
        bool following;
    } steps[] = {
        {"page_up", 45, false}, {"page_up", 40, false},     {"wheel+", 37, false},
        {"top", 9, false},      {"wheel-", 12, false},      {"page_down", 17, false},
        {"right", 50, true},    {"scrollbar 3", 13, false}, {"scrollbar 40", 50, true},
    };
    for (const auto &s : steps) {
        std::string a = s.action;
        if (a == "page_up")
            ctrl.page_up();
        else if (a == "page_down")
            ctrl.page_down();
        else if (a == "wheel+")
            ctrl.wheel(120);
        else if (a == "wheel-")
            ctrl.wheel(-120);
        else if (a == "top")
            ctrl.scroll_lines(-1000);
        else if (a == "right")
            ctrl.right_down();
        else
            ctrl.scrollbar_moved(std::stoi(a.substr(10)));
        EXPECT_EQ(s.expected_view, ctrl.view_line()) << a;
        EXPECT_EQ(s.following, ctrl.is_following()) << a;
    }
    EXPECT_EQ(40, host.sb_position);
    EXPECT_EQ(10, host.sb_thumb);
    EXPECT_EQ(50, host.sb_range);
}

TEST_F(textctrl, LockFreeControlsNeverFreeze) {
    ctrl.set_lock_free(true);
    add_lines(30);
    ctrl.scroll_lines(-5);
    EXPECT_TRUE(ctrl.is_following());
    add_lines(1);
    EXPECT_EQ(31, ctrl.view_line());
}

TEST_F(textctrl, HitTestingTable) {
    add_lines(20); // view line 20 (empty) at the bottom; line 19 above it
    struct hit {
        int x, y, line, offset;
    } hits[] = {
        {0, 139, 20, 0},                                        // bottom row
        {0, 125, 19, 0},                                        // one row up
        {7, 125, 19, 0},                                        // reaching 7 pixels is still the first character
        {8, 125, 19, 1},  {-40, 125, 19, 0}, {500, 125, 19, 7}, // beyond the text: its length
        {3, -1000, 0, 0}, {3, 5000, 20, 0},
    };
    for (const auto &h : hits) {
        text_position p = ctrl.translate_xy_to_line_and_offset(h.x, h.y);
        EXPECT_EQ(h.line, p.line) << h.x << "," << h.y;
        EXPECT_EQ(h.offset, p.offset) << h.x << "," << h.y;
    }
}

TEST_F(textctrl, SelectingAcrossAWrapJoinsAndAcrossAHardEndBreaks) {
    // 20 columns wide: the first source line wraps after "aaaa ... ".
    ctrl.add_text("alpha beta gamma delta epsilon\nzeta eta\n");
    ASSERT_EQ("alpha beta gamma ", line(0));
    ASSERT_EQ("delta epsilon", line(1));
    ASSERT_EQ("zeta eta", line(2));
    // Rows from the bottom: line 3 (empty) at y 126..139, line 2 at 112.., line 1 at 98.., line 0 at 84..
    ctrl.left_down(6 * 7 + 1, 90);     // line 0, offset 6 ("beta")
    ctrl.motion(3 * 7 + 1, 105, true); // line 1, offset 3 (ends are included)
    EXPECT_EQ("beta gamma delt", host.clipboard);
    EXPECT_TRUE(ctrl.is_frozen()); // a selection inside the window freezes
    ctrl.left_up(3 * 7 + 1, 119);  // line 2, offset 3
    EXPECT_EQ("beta gamma delta epsilon\r\nzeta", host.clipboard);
    EXPECT_EQ(0, host.captured);
    EXPECT_TRUE(ctrl.selection_active());
}

TEST_F(textctrl, DraggingAboveTheWindowScrollsTowardsOlderText) {
    add_lines(60);
    ctrl.left_down(1, 130);
    ctrl.motion(1, -70, true); // 70 px above: 70 * 14 * 2 / 140 = 14 lines a tick
    ASSERT_TRUE(host.timer_running(vesk_textctrl_host::autoscroll_timer));
    const int before = ctrl.view_line();
    ctrl.timer_fired(vesk_textctrl_host::autoscroll_timer);
    EXPECT_EQ(before - 5, ctrl.view_line()); // at most half a page per tick
    ctrl.motion(1, 50, true);                // back inside: speed 0
    ctrl.timer_fired(vesk_textctrl_host::autoscroll_timer);
    EXPECT_FALSE(host.timer_running(vesk_textctrl_host::autoscroll_timer));
}

// When the scrollback limit drops the oldest lines, a frozen view and the
// selection stay on their text; once that text is gone the selection ends
// and the view rests on the oldest line kept.
TEST_F(textctrl, AFrozenViewAndTheSelectionKeepTheirTextWhenOldLinesGo) {
    ctrl.store().set_line_limit(40); // drops 5 lines at a time
    int sent = 0;
    auto add = [&](int n) {
        for (int i = 0; i < n; i++, sent++)
            ctrl.add_text(("line " + std::to_string(sent) + "\n").c_str());
    };
    add(30);
    ctrl.scroll_lines(-10);
    ASSERT_TRUE(ctrl.is_frozen());
    const std::string shown = line(ctrl.view_line());
    ctrl.left_down(1, 102);       // two lines above the bottom row
    ctrl.left_up(3 * 7 + 1, 130); // the bottom row, offset 3
    const std::string selected = ctrl.selection_text();
    ASSERT_EQ(line(ctrl.view_line() - 2) + "\r\n" + line(ctrl.view_line() - 1) + "\r\nline", selected);
    add(20);
    ASSERT_GT(ctrl.store().first_line_number(), 0u);
    EXPECT_EQ(shown, line(ctrl.view_line()));
    EXPECT_TRUE(ctrl.selection_active());
    EXPECT_EQ(selected, ctrl.selection_text());
    add(60);
    EXPECT_FALSE(ctrl.selection_active());
    EXPECT_EQ(0, ctrl.view_line());
    EXPECT_TRUE(ctrl.is_frozen());
    EXPECT_EQ("line " + std::to_string(ctrl.store().first_line_number()), line(0));
}

TEST_F(textctrl, ClickingAUrlOpensItAndSelectsIt) {
    ctrl.add_text("see (http://x.org/a).\n");
    ctrl.left_down(10 * 7 + 1, 115);
    ASSERT_EQ(1u, host.urls.size());
    EXPECT_EQ("http://x.org/a", host.urls[0]);
    EXPECT_EQ("http://x.org/a", host.clipboard);
    ctrl.motion(1, 115, true); // the rest of the click is ignored
    ctrl.left_up(1, 115);
    EXPECT_EQ("http://x.org/a", host.clipboard);
    ctrl.set_url_linking(false);
    ctrl.left_down(10 * 7 + 1, 115);
    EXPECT_EQ(1u, host.urls.size());
}

TEST_F(textctrl, AUrlClickWhoseReleaseIsLostDoesNotBlockTheNextSelection) {
    // How the URL click's release went missing: never delivered, or the
    // capture was taken away.
    const char *const endings[] = {"no release", "capture lost"};
    for (const char *ending : endings) {
        control_fixture f(40);
        f.ctrl.add_text("see http://x.org/a now\nplain words here\n");
        f.ctrl.left_down(6 * 7 + 1, 100); // line 0: on the URL
        ASSERT_EQ(1u, f.host.urls.size()) << ending;
        if (std::string(ending) == "capture lost")
            f.ctrl.capture_lost();
        f.host.clipboard.clear();
        f.ctrl.left_down(1, 115); // line 1, offset 0
        f.ctrl.motion(4 * 7 + 1, 115, true);
        EXPECT_TRUE(f.ctrl.selection_active()) << ending;
        EXPECT_EQ("plain", f.host.clipboard) << ending;
    }
}

TEST_F(textctrl, ClearingTheSelectionKeepsTheClipboard) {
    ctrl.add_text("one two three\n");
    ctrl.left_down(1, 115);
    ctrl.left_up(2 * 7 + 1, 115);
    ASSERT_TRUE(ctrl.selection_active());
    host.refreshes = 0;
    ctrl.clear_selection();
    EXPECT_FALSE(ctrl.selection_active());
    EXPECT_EQ("one", host.clipboard);
    EXPECT_GT(host.refreshes, 0) << "the selection's background must be repainted away";
}

TEST_F(textctrl, PaintingDrawsTheNewestLineOnTheBottomInItsColour) {
    vesk_bitmap surface(140, 140);
    ctrl.set_colours(vesk_rgb(255, 0, 0), vesk_rgb(0, 0, 40));
    ctrl.add_text("AB");
    ctrl.paint(surface);
    // Some pixel of the bottom row band carries red ink; the rows above are background.
    bool red_ink = false;
    for (int y = 126; y < 140; y++)
        for (int x = 0; x < 14; x++)
            red_ink |= surface.rgb_at(x, y).r > 100 && surface.rgb_at(x, y).g == 0;
    EXPECT_TRUE(red_ink);
    EXPECT_EQ(vesk_rgb(0, 0, 40), surface.rgb_at(5, 50));
    // A partial repaint clears what was drawn before.
    ctrl.clear_all();
    ctrl.paint(surface);
    for (int y = 126; y < 140; y++)
        for (int x = 0; x < 14; x++)
            ASSERT_EQ(vesk_rgb(0, 0, 40), surface.rgb_at(x, y));
}

TEST_F(textctrl, FullRepaintWithoutClearingMatchesClearingFirst) {
    // A second control whose '~' glyph is short must clear first; both
    // must give the same picture for text without '~'.
    vesk_glyph_set short_tilde;
    short_tilde.make_synthetic(7, 14);
    short_tilde.set_glyph('~', std::make_unique<vesk_bitmap>(7, 3));
    fake_host other_host;
    vesk_textctrl_core other(&other_host);
    other.set_font(&short_tilde, false);
    other.set_client_size(20 * 7, 10 * 14);
    for (vesk_textctrl_core *c : {&ctrl, &other}) {
        c->set_frame(true, false);
        c->set_colours(vesk_rgb(200, 100, 0), vesk_rgb(0, 0, 30));
        c->add_text("first line that wraps around the edge\nsecond\n");
        c->set_colours(vesk_rgb(0, 200, 100), vesk_rgb(0, 0, 30));
        c->add_text("x	y");
        c->left_down(3, 100);
        c->left_up(60, 120);
    }
    vesk_bitmap a(140, 140), b(140, 140);
    const vesk_rgb junk(9, 9, 9);
    a.Clear(&junk);
    b.Clear(&junk);
    ctrl.paint(a);
    other.paint(b);
    for (int y = 0; y < 140; y++)
        for (int x = 0; x < 140; x++)
            ASSERT_EQ(b.pixel(x, y), a.pixel(x, y)) << x << "," << y;
}

TEST_F(textctrl, FrameShowsTheFrozenState) {
    vesk_bitmap surface(140, 140);
    ctrl.set_frame(true, false);
    add_lines(30);
    ctrl.paint(surface);
    EXPECT_EQ(vesk_rgb(255, 255, 255), surface.rgb_at(0, 70));
    EXPECT_EQ(vesk_rgb(128, 128, 128), surface.rgb_at(1, 70));
    ctrl.scroll_lines(-3);
    ctrl.paint(surface);
    EXPECT_EQ(vesk_rgb(255, 0, 0), surface.rgb_at(0, 70));
    EXPECT_EQ(vesk_rgb(192, 0, 0), surface.rgb_at(1, 70));
}

TEST_F(textctrl, FrameFlashAlternatesAndEnds) {
    ctrl.flash();
    ASSERT_EQ(20, host.timers[vesk_textctrl_host::frame_flash_timer]);
    ctrl.timer_fired(vesk_textctrl_host::frame_flash_timer);
    EXPECT_EQ(2, ctrl.current_frame().inner_width);
    EXPECT_EQ(0, ctrl.current_frame().outer_width);
    EXPECT_EQ(vesk_rgb(0, 0, 0), ctrl.current_frame().inner_normal);
    ctrl.timer_fired(vesk_textctrl_host::frame_flash_timer);
    EXPECT_EQ(vesk_rgb(255, 255, 255), ctrl.current_frame().inner_frozen);
    for (int i = 2; i < 20; i++)
        ctrl.timer_fired(vesk_textctrl_host::frame_flash_timer);
    EXPECT_EQ(1, ctrl.current_frame().outer_width);
    EXPECT_FALSE(host.timer_running(vesk_textctrl_host::frame_flash_timer));
}

} // namespace
