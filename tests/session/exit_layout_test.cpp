// The exit-decision table and the layout geometry of the three layouts.
#include "session/exit_decision.h"
#include "session/layout_geometry.h"
#include "session_fakes.h"

#include <gtest/gtest.h>

namespace {

// One row of the exit table: the request, whether the transport is connected, the login state, and
// the outcome decide_exit must return for that combination.
struct exit_case {
    exit_request request;
    bool connected;
    int login_state;
    exit_outcome expected;
};

// The table pins the rule: close_window and save_and_quit shut down at once unless the link is up
// and a character is new or logged in, logging_off always shuts down, and file_disconnect without
// a connection only reports it.
TEST(ExitDecision, EveryRequestStateAndConnection) {
    const exit_case cases[] = {
        {exit_request::close_window, false, login_state_not_logged_in, exit_outcome::shutdown},
        {exit_request::close_window, false, login_state_logged_in, exit_outcome::shutdown},
        {exit_request::close_window, true, login_state_not_logged_in, exit_outcome::shutdown},
        {exit_request::close_window, true, login_state_new_character, exit_outcome::newbie_quit_dialog},
        {exit_request::close_window, true, login_state_logged_in, exit_outcome::logoff_warning_dialog},
        {exit_request::close_window, true, login_state_logging_off, exit_outcome::shutdown},
        {exit_request::save_and_quit, false, login_state_logged_in, exit_outcome::shutdown},
        {exit_request::save_and_quit, true, login_state_not_logged_in, exit_outcome::shutdown},
        {exit_request::save_and_quit, true, login_state_new_character, exit_outcome::newbie_quit_dialog},
        {exit_request::save_and_quit, true, login_state_logged_in, exit_outcome::save_quit_dialog},
        {exit_request::save_and_quit, true, login_state_logging_off, exit_outcome::shutdown},
        {exit_request::file_disconnect, false, login_state_not_logged_in, exit_outcome::not_connected_message},
        {exit_request::file_disconnect, true, login_state_not_logged_in, exit_outcome::run_disconnect},
        {exit_request::file_disconnect, true, login_state_new_character, exit_outcome::newbie_disconnect_dialog},
        {exit_request::file_disconnect, true, login_state_logged_in, exit_outcome::disconnect_dialog},
        {exit_request::file_disconnect, true, login_state_logging_off, exit_outcome::run_disconnect},
        {exit_request::file_connect, true, login_state_logged_in, exit_outcome::already_connected_message},
        {exit_request::file_connect, false, login_state_not_logged_in, exit_outcome::run_connect},
    };
    // The streamed message names the failing row; the request is cast to int so gtest can print
    // it.
    for (const exit_case &c : cases)
        EXPECT_EQ(decide_exit(c.request, c.connected, c.login_state), c.expected)
            << (int)c.request << " connected=" << c.connected << " state=" << c.login_state;
}

// Joins gtest's fixture with session_fixture_base, which supplies the window, links, ui and
// connect_and_authenticate used below.
class ExitWindowTest : public ::testing::Test, public session_fixture_base {};

TEST_F(ExitWindowTest, CloseWhileLoggedInSendsQuitCheckAndWaitsForTheDialog) {
    fake_link *link = connect_and_authenticate();
    window->set_login_state(login_state_logged_in);
    // On the warning path the window sends "quit -check" and leaves the shutdown countdown at 0,
    // so nothing closes until the dialog is answered.
    EXPECT_EQ(window->verify_program_exit(), exit_outcome::logoff_warning_dialog);
    ASSERT_FALSE(link->text_blocks.empty());
    EXPECT_EQ(link->text_blocks.back(), "quit -check\n");
    EXPECT_EQ(window->shutdown_countdown(), 0);
    // Declining the warning runs the forced logoff: a blank line, then "recall" and "quit -f"
    // twice.
    window->run_logoff_sequence(false);
    // Only the last five blocks are compared, so earlier login traffic does not matter, but at
    // least five must have been sent.
    std::vector<std::string> tail(link->text_blocks.end() - 5, link->text_blocks.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"\n", "recall\n", "quit -f\n", "recall\n", "quit -f\n"}));
}

TEST_F(ExitWindowTest, CloseWhileDisconnectedStartsShutdownAtOnce) {
    EXPECT_EQ(window->verify_program_exit(), exit_outcome::shutdown);
    // With no connection the countdown starts at once at 20.
    EXPECT_EQ(window->shutdown_countdown(), 20);
}

TEST_F(ExitWindowTest, FileMenuConnectAndDisconnect) {
    // No link exists yet, so disconnect only prints the not-connected message.
    window->menu_file_disconnect();
    EXPECT_NE(ui.screen.find("\nYou are not connected to the server.\n"), std::string::npos);
    window->menu_file_connect();
    // Connect asks the factory for exactly one link.
    ASSERT_EQ(links.links.size(), 1u);
    fake_link *link = links.last();
    link->transport_connected = true;
    // Clears the recorded screen so the next find sees only the new message.
    ui.forget();
    window->menu_file_connect();
    EXPECT_NE(ui.screen.find("\nYou are already connected to the server.\n"), std::string::npos);
    // Connected but never logged in: the disconnect runs directly and closes the link.
    EXPECT_EQ(window->menu_file_disconnect(), exit_outcome::run_disconnect);
    EXPECT_FALSE(link->closes.empty());
}

TEST_F(ExitWindowTest, DisconnectDialogLogoffEchoesOnlyTheLastQuit) {
    fake_link *link = connect_and_authenticate();
    ui.forget();
    // The dialog's logoff sends plain "quit", not "quit -f".
    window->run_disconnect_logoff();
    std::vector<std::string> sent(link->text_blocks.end() - 5, link->text_blocks.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"\n", "recall\n", "quit\n", "recall\n", "quit\n"}));
    // Local echo is shown as >text<; only the final quit appears, never the recall.
    EXPECT_EQ(ui.screen.find(">recall<"), std::string::npos);
    EXPECT_NE(ui.screen.find(">quit<"), std::string::npos);
}

// Baseline for every geometry test: a 968x670 client, a 180x150 automap, an 80-high group panel
// and a 400-wide preferred F-key row; the panel switches keep their layout_inputs defaults.
layout_inputs base_inputs(int layout) {
    layout_inputs in;
    in.client_width = 968;
    in.client_height = 670;
    in.layout = layout;
    in.automap_width = 180;
    in.automap_height = 150;
    in.group_height = 80;
    in.fkey_preferred_width = 400;
    return in;
}

TEST(LayoutGeometry, LeftBottomDefaultSettings) {
    layout_result r = compute_layout(base_inputs(2));
    // right column: hint buttons only
    EXPECT_FALSE(r.direction_buttons.shown);
    // The right column is 101 wide, a 97-wide button strip with 2 of margin on each side, so x =
    // 968 - 101 + 2 = 869.
    EXPECT_EQ(r.hint_buttons.x, 968 - 101 + 2);
    EXPECT_EQ(r.hint_buttons.y, 2);
    EXPECT_EQ(r.hint_buttons.width, 97);
    // left column: automap bottom-left, group above it
    EXPECT_EQ(r.automap.x, 2);
    // The automap sits 2 above the bottom: 670 - 150 - 2 = 518.
    EXPECT_EQ(r.automap.y, 670 - 150 - 2);
    // The group sits 10 above the automap: 518 - 10 - 80 = 428.
    EXPECT_EQ(r.group.y, r.automap.y - 10 - 80);
    // The left column is 184 wide: the 180-wide automap plus 2 of margin on each side.
    int x0 = 184;
    // bottom row, then the stack upwards
    EXPECT_EQ(r.fkey_buttons.x, x0);
    EXPECT_EQ(r.fkey_buttons.y, 670 - 46);
    EXPECT_EQ(r.popup_buttons.x, x0 + 400);
    // The popup buttons end at 867 = 968 - 101, where the right column begins.
    EXPECT_EQ(r.popup_buttons.x + r.popup_buttons.width, 867);
    // Going upwards from the 46-high bottom row: the status bar (21), the input (48), then two
    // status rows of 21, which is 42.
    EXPECT_EQ(r.status_bar.y, 670 - 46 - 21);
    EXPECT_EQ(r.input.y, r.status_bar.y - 48);
    EXPECT_EQ(r.input.height, 48);
    EXPECT_EQ(r.status_display_rows, 2);
    EXPECT_EQ(r.status_display.y, r.input.y - 42);
    EXPECT_FALSE(r.channel.shown);
    EXPECT_EQ(r.main_display.x, x0);
    EXPECT_EQ(r.main_display.y, 0);
    EXPECT_EQ(r.main_display.width, 867 - x0);
    // The main display fills everything from the top down to the status display.
    EXPECT_EQ(r.main_display.height, r.status_display.y);
}

TEST(LayoutGeometry, LeftTopAndEmbedded) {
    // Layout 1 puts the automap top-left, with the group below it at 2 + 150 + 10 = 162.
    layout_result top = compute_layout(base_inputs(1));
    EXPECT_EQ(top.automap.x, 2);
    EXPECT_EQ(top.automap.y, 2);
    EXPECT_EQ(top.group.y, 2 + 150 + 10);
    EXPECT_EQ(top.main_display.x, 184);

    // Layout 0 has no left column, so the display starts at x = 0.
    layout_result embedded = compute_layout(base_inputs(0));
    EXPECT_FALSE(embedded.automap.shown);
    EXPECT_FALSE(embedded.group.shown);
    EXPECT_EQ(embedded.main_display.x, 0) << "no left column";

    embedded_inputs e;
    e.display_width = 700;
    e.automap_shown = true;
    e.automap_width = 180;
    e.automap_height = 150;
    e.automap_cell_size = 9;
    e.group_shown = true;
    e.group_height = 60;
    embedded_result er = compute_embedded_layout(e);
    // The automap margin in the display is two cells, 2 * 9 = 18, so x = 700 - 180 - 18 = 502.
    EXPECT_EQ(er.automap.x, 700 - 180 - 18);
    EXPECT_EQ(er.automap.y, 18);
    EXPECT_EQ(er.group.x, er.automap.x);
    EXPECT_EQ(er.group.y, 18 + 150 + 10);
    e.automap_shown = false;
    // With no automap the group is 140 wide and sits 10 in from the right and top edges: x = 700 -
    // 140 - 10 = 550.
    er = compute_embedded_layout(e);
    EXPECT_EQ(er.group.width, 140);
    EXPECT_EQ(er.group.x, 700 - 140 - 10);
    EXPECT_EQ(er.group.y, 10);
}

TEST(LayoutGeometry, PanelSwitches) {
    struct switch_case {
        const char *name;
        void (*apply)(layout_inputs &);
        // The expected sizes of the left column, status rows, bottom row and right column after
        // the case's switches.
        int left_width, status_rows, bottom_height, right_width;
    };
    const switch_case cases[] = {
        {"defaults", [](layout_inputs &) {}, 184, 2, 46, 101},
        {"no group, no map",
         [](layout_inputs &i) {
             i.group_mode = 0;
             i.automap_display = false;
         },
         0, 2, 46, 101},
        {"group without map", [](layout_inputs &i) { i.automap_display = false; }, 164, 2, 46, 101},
        {"undocked map",
         [](layout_inputs &i) {
             i.automap_docked = false;
             i.group_mode = 0;
         },
         0, 2, 46, 101},
        {"one bar", [](layout_inputs &i) { i.enemy_hpbar = false; }, 184, 1, 46, 101},
        {"exp only",
         [](layout_inputs &i) {
             i.enemy_hpbar = false;
             i.hpbar = false;
         },
         184, 1, 46, 101},
        {"no bars", [](layout_inputs &i) { i.enemy_hpbar = i.hpbar = i.exp_bar = false; }, 184, 0, 46, 101},
        {"no bottom row", [](layout_inputs &i) { i.fkey_buttons = i.popup_buttons = false; }, 184, 2, 0, 101},
        {"no right column", [](layout_inputs &i) { i.hint_buttons = false; }, 184, 2, 46, 0},
        {"directions only",
         [](layout_inputs &i) {
             i.hint_buttons = false;
             i.direction_buttons = true;
         },
         184, 2, 46, 101},
    };
    for (const switch_case &c : cases) {
        layout_inputs in = base_inputs(2);
        c.apply(in);
        layout_result r = compute_layout(in);
        EXPECT_EQ(r.main_display.x, c.left_width) << c.name;
        EXPECT_EQ(r.status_display_rows, c.status_rows) << c.name;
        EXPECT_EQ(r.main_display.x + r.main_display.width, 968 - c.right_width) << c.name;
        // The height below the display. For the defaults this is 21 + 48 + 2 * 21 + 46 = 157, so
        // the display is 670 - 157 = 513 high.
        int below = (in.status_bar ? 21 : 0) + 48 + 21 * c.status_rows + c.bottom_height;
        EXPECT_EQ(r.main_display.height, 670 - below) << c.name;
    }
}

TEST(LayoutGeometry, DirectionAndHintButtonsStack) {
    layout_inputs in = base_inputs(2);
    in.direction_buttons = true;
    layout_result r = compute_layout(in);
    // The direction buttons take the top of the right column and are 130 high; the hint buttons
    // move below them to 2 + 130 + 2 = 134.
    EXPECT_EQ(r.direction_buttons.x, 869);
    EXPECT_EQ(r.direction_buttons.y, 2);
    EXPECT_EQ(r.direction_buttons.width, 97);
    EXPECT_EQ(r.direction_buttons.height, 130);
    EXPECT_EQ(r.hint_buttons.y, 134);
}

TEST(LayoutGeometry, ChannelWindowOnlyWhileLoggedIn) {
    layout_inputs in = base_inputs(2);
    in.channel_window = true;
    // The channel window setting alone is not enough; logged_in must also be set.
    EXPECT_FALSE(compute_layout(in).channel.shown) << "the channel window goes when the player logs out";
    in.logged_in = true;
    layout_result r = compute_layout(in);
    ASSERT_TRUE(r.channel.shown);
    int remaining = r.status_display.y;
    // The channel takes 25% of the space above the status display, rounded down by integer
    // division, and the main display starts below it.
    EXPECT_EQ(r.channel.height, remaining * 25 / 100);
    EXPECT_EQ(r.main_display.y, r.channel.height);
    EXPECT_EQ(r.main_display.height, remaining - r.channel.height);
    // Even with a tiny client and a small channel setting, the channel keeps a height of at least
    // 1.
    in.client_height = 160;
    in.channel_window_height = 10;
    EXPECT_GE(compute_layout(in).channel.height, 1);
}

} // namespace
