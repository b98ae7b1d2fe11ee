// What the structured messages do: gauge change detection, the enemy bar,
// icons, sounds and the channel duplicate rule.
#include <gtest/gtest.h>

#include <climits>

#include "session/receive_dispatch.h"
#include "tests/tagged/tagged_fakes.h"

namespace {

// The dispatcher writes to recording fakes, so each test reads what it did from their recorded
// calls and counters.
struct receive_fixture : ::testing::Test {
    recording_display main_display;
    recording_panels panels;
    recording_window window;
    receive_dispatch dispatch{&main_display, &panels, &window};
};

// The status display is refreshed on the first bars, not on identical bars, and again when any one
// value changes, here only the last.
TEST_F(receive_fixture, hpbar_refreshes_only_when_a_value_changed) {
    int bars[6] = {50, 100, 20, 40, 80, 90};
    dispatch.process_hpbar(bars);
    EXPECT_EQ(panels.status_refreshes, 1);
    dispatch.process_hpbar(bars);
    EXPECT_EQ(panels.status_refreshes, 1);
    bars[5] = 91;
    dispatch.process_hpbar(bars);
    EXPECT_EQ(panels.status_refreshes, 2);
}

// Values are clamped to -1000000 through 1000000. INT_MAX and 1000001 become 1000000, INT_MIN
// becomes -1000000, and -5 and 0 pass as they are.
TEST_F(receive_fixture, hpbar_extremes_are_clamped) {
    int bars[6] = {INT_MAX, INT_MIN, -5, 0, 1000000, 1000001};
    dispatch.process_hpbar(bars);
    EXPECT_TRUE(panels.has("bars 1000000 -1000000 -5 0 1000000 1000000"));
}

// A change in either the name or the value refreshes once. The value is clamped to 0 through 100,
// so 900 shows as 100 and INT_MIN as 0. An empty name shows -1 with "(no enemy)", and that name is
// also what status_gauges reports.
TEST_F(receive_fixture, enemy_name_and_value_changes) {
    dispatch.process_enemy_hp("a rat", 80);
    EXPECT_EQ(panels.status_refreshes, 1);
    EXPECT_TRUE(panels.has("status_show 1"));
    dispatch.process_enemy_hp("a rat", 80);
    EXPECT_EQ(panels.status_refreshes, 1);
    dispatch.process_enemy_hp("a rat", 75);
    EXPECT_EQ(panels.status_refreshes, 2);
    dispatch.process_enemy_hp("a big rat", 75);
    EXPECT_EQ(panels.status_refreshes, 3);
    dispatch.process_enemy_hp("a rat", 900);
    EXPECT_TRUE(panels.has("enemy 100 a rat"));
    dispatch.process_enemy_hp("a rat", INT_MIN);
    EXPECT_TRUE(panels.has("enemy 0 a rat"));
    dispatch.process_enemy_hp("", 50);
    EXPECT_TRUE(panels.has("enemy -1 (no enemy)"));
    EXPECT_STREQ(dispatch.status_gauges().enemy_name(), "(no enemy)");
}

// With the enemy bar, the hp bars and the exp display all off, the status display is hidden even
// when enemy data arrives.
TEST_F(receive_fixture, status_display_hidden_when_every_gauge_is_off) {
    window.view.enemy_hpbar_enable = window.view.hpbar_enable = window.view.exp_display = 0;
    dispatch.process_enemy_hp("a rat", 10);
    EXPECT_TRUE(panels.has("status_show 0"));
}

// Any nonzero icon value, including 7 and -1, becomes flag 1.
TEST_F(receive_fixture, icons_become_flags) {
    int icons[5] = {7, 0, -1, 0, 1};
    dispatch.process_icon_bar(icons);
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"icons 1 0 1 0 1", "status_bar_refresh"}));
}

// Only "door.ogg" plays: an empty name is skipped, and so is any sound once window.sounds is 0.
TEST_F(receive_fixture, sounds_only_when_enabled_and_named) {
    dispatch.process_sound("door.ogg");
    dispatch.process_sound("");
    window.sounds = 0;
    dispatch.process_sound("bell.ogg");
    EXPECT_EQ(panels.calls, std::vector<std::string>{"sound door.ogg"});
}

// The channel panel always gets the message and one refresh. The main display gets it too unless
// the channel window is on and duplication is off, which is the only row with in_main 0.
TEST_F(receive_fixture, channel_duplicate_rule) {
    struct row {
        int enable, dupe, in_main;
    } rows[] = {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0}};
    for (const row &r : rows) {
        recording_display main;
        recording_panels p;
        recording_window w;
        w.view.channel_window_enable = r.enable;
        w.view.channel_window_dupe = r.dupe;
        receive_dispatch d(&main, &p, &w);
        d.process_channel_send("gossip", "~Hhello");
        EXPECT_EQ(p.channel_text, "gossip:\ngossip:~Hhello");
        EXPECT_EQ(p.channel_refreshes, 1);
        EXPECT_EQ(main.tilde, r.in_main ? "\n~Hhello" : "") << r.enable << r.dupe;
    }
}

// A null empty block refreshes the main display zero times, but the channel panel once.
TEST_F(receive_fixture, empty_text_block_is_harmless) {
    dispatch.process_tagged_rx_text(nullptr, 0);
    EXPECT_EQ(main_display.refreshes, 0);
    EXPECT_EQ(panels.channel_refreshes, 1);
}

} // namespace
