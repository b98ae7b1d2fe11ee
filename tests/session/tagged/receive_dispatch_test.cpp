// What the structured messages do: gauge change detection, the enemy bar,
// icons, sounds and the channel duplicate rule.
#include <gtest/gtest.h>

#include <climits>

#include "session/tagged/receive_dispatch.h"
#include "tests/session/tagged/tagged_fakes.h"

namespace {

// Each test gets fresh recording fakes behind one dispatch.
struct receive_fixture : ::testing::Test {
    recording_display main_display;
    recording_panels panels;
    recording_window window;
    receive_dispatch dispatch{&main_display, &panels, &window};
};

TEST_F(receive_fixture, hpbar_refreshes_only_when_a_value_changed) {
    int bars[6] = {50, 100, 20, 40, 80, 90};
    dispatch.process_hpbar(bars);
    EXPECT_EQ(panels.status_refreshes, 1);
    // An identical second report causes no refresh; changing only the last value causes one.
    dispatch.process_hpbar(bars);
    EXPECT_EQ(panels.status_refreshes, 1);
    bars[5] = 91;
    dispatch.process_hpbar(bars);
    EXPECT_EQ(panels.status_refreshes, 2);
}

TEST_F(receive_fixture, hpbar_extremes_are_clamped) {
    // Values are clamped to ±1,000,000: INT_MAX gives 1000000, INT_MIN gives -1000000 and 1000001
    // gives 1000000. In-range values pass unchanged.
    int bars[6] = {INT_MAX, INT_MIN, -5, 0, 1000000, 1000001};
    dispatch.process_hpbar(bars);
    EXPECT_TRUE(panels.has("bars 1000000 -1000000 -5 0 1000000 1000000"));
}

TEST_F(receive_fixture, enemy_name_and_value_changes) {
    // The first report refreshes and shows the status display. A repeat of the same name and value
    // does not refresh, while a change of value or of name refreshes once each.
    dispatch.process_enemy_hp("a rat", 80);
    EXPECT_EQ(panels.status_refreshes, 1);
    EXPECT_TRUE(panels.has("status_show 1"));
    dispatch.process_enemy_hp("a rat", 80);
    EXPECT_EQ(panels.status_refreshes, 1);
    dispatch.process_enemy_hp("a rat", 75);
    EXPECT_EQ(panels.status_refreshes, 2);
    dispatch.process_enemy_hp("a big rat", 75);
    EXPECT_EQ(panels.status_refreshes, 3);
    // 900 clamps to 100 and INT_MIN to 0. An empty name gives -1 and "(no enemy)", which the
    // gauges also keep as the enemy's name.
    dispatch.process_enemy_hp("a rat", 900);
    EXPECT_TRUE(panels.has("enemy 100 a rat"));
    dispatch.process_enemy_hp("a rat", INT_MIN);
    EXPECT_TRUE(panels.has("enemy 0 a rat"));
    dispatch.process_enemy_hp("", 50);
    EXPECT_TRUE(panels.has("enemy -1 (no enemy)"));
    EXPECT_STREQ(dispatch.status_gauges().enemy_name(), "(no enemy)");
}

TEST_F(receive_fixture, status_display_hidden_when_every_gauge_is_off) {
    // With all three gauge switches off, an enemy report hides the status display.
    window.view.enemy_hpbar_enable = window.view.hpbar_enable = window.view.exp_display = 0;
    dispatch.process_enemy_hp("a rat", 10);
    EXPECT_TRUE(panels.has("status_show 0"));
}

TEST_F(receive_fixture, icons_become_flags) {
    // Each non-zero icon becomes 1 and zero stays 0, so 7 and -1 both give 1. One status bar
    // refresh follows.
    int icons[5] = {7, 0, -1, 0, 1};
    dispatch.process_icon_bar(icons);
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"icons 1 0 1 0 1", "status_bar_refresh"}));
}

TEST_F(receive_fixture, sounds_only_when_enabled_and_named) {
    // A sound plays only for a non-empty name while sounds are enabled, so of the three calls only
    // "door.ogg" plays.
    dispatch.process_sound("door.ogg");
    dispatch.process_sound("");
    window.sounds = 0;
    dispatch.process_sound("bell.ogg");
    EXPECT_EQ(panels.calls, std::vector<std::string>{"sound door.ogg"});
}

// Chat is never lost: a channel line stays out of the main display only when
// a built channel window shows it (enabled, the player logged in) and the
// player did not ask for duplicates.
TEST_F(receive_fixture, channel_duplicate_rule) {
    // Each row holds the setup (whether the window is built, whether the player is logged in, and
    // the enable and dupe settings) and whether the line must reach the main display.
    struct row {
        bool window_built, logged_in;
        int enable, dupe, in_main;
    } rows[] = {
        // No channel window yet: every combination of the two settings.
        {false, true, 0, 0, 1},
        {false, true, 0, 1, 1},
        {false, true, 1, 1, 1},
        {false, true, 1, 0, 1},
        {false, false, 1, 0, 1},
        // A channel window.
        {true, true, 0, 0, 1},
        {true, true, 0, 1, 1},
        {true, true, 1, 1, 1},
        {true, true, 1, 0, 0},
        // ... that is hidden while nobody is logged in.
        {true, false, 1, 0, 1},
    };
    // Each row builds its own fakes and dispatch, so no state carries from one row to the next.
    for (const row &r : rows) {
        recording_display main;
        recording_panels p;
        recording_window w;
        p.channel_window_built = r.window_built;
        w.view.channel_window_enable = r.enable;
        w.view.channel_window_dupe = r.dupe;
        receive_dispatch d(&main, &p, &w);
        if (r.logged_in)
            d.login().logged_in();
        d.process_channel_send("gossip", "~Hhello");
        // Whatever the row, the channel panel receives the line and refreshes exactly once.
        EXPECT_EQ(p.channel_text, "gossip:\ngossip:~Hhello");
        EXPECT_EQ(p.channel_refreshes, 1);
        // When the line reaches the main display, it arrives as tilde text after a newline.
        EXPECT_EQ(main.tilde, r.in_main ? "\n~Hhello" : "")
            << "window " << r.window_built << " logged in " << r.logged_in << " enable " << r.enable << " dupe "
            << r.dupe;
    }
}

TEST_F(receive_fixture, empty_text_block_is_harmless) {
    // A null block of length zero refreshes nothing on the main display, yet the channel panel is
    // still refreshed once.
    dispatch.process_tagged_rx_text(nullptr, 0);
    EXPECT_EQ(main_display.refreshes, 0);
    EXPECT_EQ(panels.channel_refreshes, 1);
}

} // namespace
