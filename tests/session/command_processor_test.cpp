// The command processor: echo, the effects of the "//" commands, the
// disconnected words, password lines and lines from server buttons.
#include "session_fakes.h"
#include "text/vesk_ansi_palette.h"

#include "core/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// Fixture that joins gtest with session_fixture_base, which supplies ui, window, links, ids and
// the connect helpers used below; TearDown puts the global log_level back to 1 because some tests
// raise it, and the debug level test expects to start from 1.
class ProcessorTest : public ::testing::Test, public session_fixture_base {
  protected:
    void TearDown() override { log_level = 1; }
};

// The 73-dash rule drawn under an echoed command; the expected echo strings below are built from
// it.
const std::string dashes = std::string(73, '-');

TEST_F(ProcessorTest, EchoWithSeparatorAndColours) {
    window->process_command_line("look", true);
    // painted keeps colour switches as braced letters such as {Y} and {N}, while screen holds only
    // the plain text, so this one check pins both the colours and the layout of the echo.
    EXPECT_EQ(ui.painted, "{N}\n\n{Y}>{N}look{Y}<{W}\n" + dashes + "{N}");
}

// The window state carries across the steps, and ui.forget clears what the fake recorded between
// them; an echo flag of false prints nothing whatever the two settings say.
TEST_F(ProcessorTest, EchoVariantsFollowTheSettings) {
    ui.settings[ck_local_echo] = 0;
    window->process_command_line("look", true);
    EXPECT_EQ(ui.screen, "\n" + dashes) << "only the separator shows";
    ui.forget();
    ui.settings[ck_local_echo] = 1;
    ui.settings[ck_cmd_separator] = 0;
    window->process_command_line("look", true);
    EXPECT_EQ(ui.screen, "\n>look<");
    ui.forget();
    ui.settings[ck_cmd_separator] = 1;
    window->process_command_line("", true);
    EXPECT_EQ(ui.screen, "\n><") << "an empty line has no separator";
    ui.forget();
    window->process_command_line("look", false);
    EXPECT_EQ(ui.screen, "");
}

TEST_F(ProcessorTest, PasswordLineIsNeitherEchoedNorLogged) {
    // mkstemp makes a unique file, and its descriptor is closed at once so open_logfile can reopen
    // it by name.
    char log_name[] = "/tmp/palvent_session_log_XXXXXX";
    int fd = mkstemp(log_name);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(open_logfile(log_name));
    // Level 3 makes the logger write as much as it can, so the password's absence from the file
    // means it was kept out on purpose.
    log_level = 3;
    fake_link *link = connect_and_authenticate();
    ui.forget();
    ui.password = true;
    // With ui.password set, the line must still reach the server unchanged, as exactly one block
    // with a newline appended, while staying off the screen and out of the log.
    window->process_command_line("SeCrEt-Pa55", true);
    // Closing the log before reading it makes sure everything written has reached the file.
    close_logfile();
    EXPECT_EQ(ui.screen.find("SeCrEt"), std::string::npos);
    ASSERT_EQ(link->text_blocks.size(), 1u);
    EXPECT_EQ(link->text_blocks[0], "SeCrEt-Pa55\n");
    std::ifstream in(log_name);
    std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged.find("SeCrEt"), std::string::npos);
    std::remove(log_name);
}

TEST_F(ProcessorTest, DisconnectedWordsConnectQuitAndIgnore) {
    window->process_command_line("con 4000", true);
    ASSERT_NE(links.last(), nullptr);
    EXPECT_EQ(links.last()->started_port, 4000);
    // Closing the first link frees the session, so the next word is judged on its own and not
    // refused because a link is already open.
    window->connection().link_closed(links.last());
    // "con" is accepted as connect but "co" is not, so no second link appears and the line is
    // echoed as ordinary input.
    window->process_command_line("co 4000", true);
    EXPECT_EQ(links.links.size(), 1u);
    EXPECT_NE(ui.screen.find(">co 4000<"), std::string::npos) << "any other word is echoed";
    window->process_command_line("ex", true);
    // "ex" starts the shutdown countdown at 20 ticks.
    EXPECT_EQ(window->shutdown_countdown(), 20);
}

TEST_F(ProcessorTest, PortsOutsideTheRangeAreRefusedNotWrapped) {
    // 69639 is 65536 plus 4103, so a parser that kept only the low 16 bits would accept it as port
    // 4103; the last entry overflows even a 64-bit integer, and "4000x" checks that trailing
    // characters are refused.
    const char *refused[] = {"connect 0",  "connect 65536", "connect 69639",
                             "connect -5", "connect 4000x", "connect 99999999999999999999"};
    for (const char *line : refused) {
        ui.forget();
        window->process_command_line(line, false);
        EXPECT_TRUE(links.links.empty()) << line;
        EXPECT_NE(ui.screen.find("The port must be a number from 1 to 65535.\n"), std::string::npos) << line;
    }
    // The two bounds, 65535 and 1, are accepted, with the link closed between them so the second
    // connect can start.
    window->process_command_line("connect 65535", false);
    ASSERT_EQ(links.links.size(), 1u);
    EXPECT_EQ(links.last()->started_port, 65535);
    window->connection().link_closed(links.last());
    window->process_command_line("connect 1", false);
    EXPECT_EQ(links.last()->started_port, 1);
}

TEST_F(ProcessorTest, ServerButtonsCannotMoveTheLogOrChangeItsLevel) {
    log_level = 1;
    // Lines from server buttons may not move the log file or change its level: log_level stays 1,
    // no file is created, and a message says the command must be typed.
    window->process_command_line("//debugfilename /tmp/evil.txt", false, command_origin::server_button);
    window->process_command_line("//debuglevel 3", false, command_origin::server_button);
    EXPECT_EQ(log_level, 1);
    EXPECT_NE(ui.screen.find("That client command can only be typed.\n"), std::string::npos);
    EXPECT_EQ(access("/tmp/evil.txt", F_OK), -1);
    ui.forget();
    // Other client commands, such as //echo, still run from a server button.
    window->process_command_line("//echo fine", false, command_origin::server_button);
    EXPECT_EQ(ui.screen, "\nfine");
}

TEST_F(ProcessorTest, DebugLevelChangesWithoutRangeCheck) {
    // A level of 7 is stored and reported as it is, even though the message for a missing number
    // asks for 0 to 3.
    window->process_command_line("//debuglevel 7", true);
    EXPECT_EQ(log_level, 7);
    EXPECT_NE(ui.screen.find("\nDebug level changed from 1 to 7.\n\n"), std::string::npos);
    ui.forget();
    window->process_command_line("//deb", false);
    EXPECT_NE(ui.screen.find("To change the debug level, you must give a number between 0 and 3.\n"),
              std::string::npos);
}

TEST_F(ProcessorTest, DebugFilenameSwitchesAndFallsBack) {
    char first[] = "/tmp/palvent_first_log_XXXXXX";
    int fd = mkstemp(first);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(open_logfile(first));
    // A path in a directory that does not exist cannot be opened, so the old file name must still
    // be in use afterwards.
    window->process_command_line("//debugfilename /nonexistent-dir/x/log.txt", false);
    EXPECT_NE(ui.screen.find("Unable to open new logfile, old logfile not changed.\n"), std::string::npos);
    EXPECT_STREQ(get_logfile_name(), first);
    // Adding "-2" to the first name keeps the second log in the same temporary directory, and both
    // files are removed at the end.
    std::string second = std::string(first) + "-2";
    ui.forget();
    window->process_command_line(("//debugfilename " + second).c_str(), false);
    EXPECT_NE(ui.screen.find("Debug logfile changed.\n"), std::string::npos);
    EXPECT_EQ(second, get_logfile_name());
    close_logfile();
    std::remove(first);
    std::remove(second.c_str());
}

TEST_F(ProcessorTest, SimpleCommandEffects) {
    struct effect_case {
        const char *line;
        const char *call;
        const char *text;
    };
    // Each case gives the typed line, the fake ui call it must cause and the plain text it must
    // print. State carries across rows: "//linewrap" turns wrapping off, so the abbreviated
    // "//lin" that follows turns it back on. The double space in "//echo  two words" checks that
    // leading blanks are dropped before the text is printed.
    const effect_case effects[] = {
        {"//suspend", "suspend_updates", "\n\nUpdates suspended.\n"},
        {"//resume", "resume_updates", "\n\nUpdates resumed.\n"},
        {"//linewrap", "linewrap_off", "\n\nLine wrap disabled.\n"},
        {"//lin", "linewrap_on", "\n\nLine wrap enabled.\n"},
        {"//clear", "clear", ""},
        {"//cclear", "channel_clear", ""},
        {"//echo", "flush", "\n"},
        {"//echo  two words", "flush", "\ntwo words"},
        {"//debugfill", "debug_fill", ""},
        {"//icons a b", "tagged:icons:a b", ""},
        {"//soundtest bell", "soundtest:bell", ""},
        {"//colorflash ff0000 00ff00 40", "colorflash:ff0000 00ff00 40", ""},
    };
    for (const effect_case &e : effects) {
        ui.forget();
        window->process_command_line(e.line, false);
        EXPECT_TRUE(ui.called(e.call)) << e.line;
        EXPECT_EQ(ui.screen, e.text) << e.line;
    }
}

TEST_F(ProcessorTest, ColorflashWithoutArgumentShowsSyntax) {
    window->process_command_line("//colorflash", false);
    EXPECT_NE(ui.screen.find("\nSyntax\n//colorflash <startcolor> <endcolor> <duration> [<color> <duration>] ..."),
              std::string::npos);
}

TEST_F(ProcessorTest, BreakSendsTheBreakByteAndQuitStartsShutdown) {
    fake_link *link = connect_and_authenticate();
    // //break sends byte 0x03 followed by a newline as a single block to the server.
    window->process_command_line("//break", true);
    ASSERT_EQ(link->text_blocks.size(), 1u);
    EXPECT_EQ(link->text_blocks[0], "\x03\n");
    // "//q" is not the client's quit: the countdown stays 0 and the line is sent to the server as
    // typed, while the full "//quit" starts the countdown at 20.
    window->process_command_line("//q", true);
    EXPECT_EQ(window->shutdown_countdown(), 0);
    EXPECT_EQ(link->text_blocks.back(), "//q\n");
    window->process_command_line("//quit", true);
    EXPECT_EQ(window->shutdown_countdown(), 20);
}

TEST_F(ProcessorTest, FramedTextsAndVersion) {
    ids.launcher_version = "2.5";
    // The window is rebuilt so it picks up the changed launcher version from ids.
    window = std::make_unique<main_window_logic>(ui.ports(), ids, &links, &resolver);
    window->process_command_line("//version", false);
    const std::string frame = "\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=";
    // While not connected, the version frame is followed by a note that the server version is
    // unavailable; once logged in, "//v" sends "version -server" instead.
    EXPECT_EQ(ui.screen, "\n\n" + frame +
                             "\nSable Rune Client Version: 1.102-w32-rc2"
                             "\nLauncher Version:          2.5"
                             "\nClient config directory:   /home/player/.config/SableRune\n" +
                             frame + "\n\nUnable to retrieve server version.");
    fake_link *link = connect_and_authenticate();
    window->set_login_state(login_state_logged_in);
    window->process_command_line("//v", false);
    EXPECT_EQ(link->text_blocks.back(), "version -server\n");
}

TEST_F(ProcessorTest, KeyboardHelpNamesFunctionKeysOnlyWhenLoggedIn) {
    window->process_command_line("//help", false);
    // Before login the keyboard help leaves out the function key line; after login,
    // show_keyboard_help includes it.
    EXPECT_EQ(ui.screen.find("F1-F12"), std::string::npos);
    EXPECT_NE(ui.screen.find("\nControl \\         - (abort) erase current line and stop all aliases"),
              std::string::npos);
    connect_and_authenticate();
    window->set_login_state(login_state_logged_in);
    ui.forget();
    window->show_keyboard_help();
    EXPECT_NE(ui.screen.find("\nF1-F12            - trigger aliases 'f01' through 'f12'"
                             "\nUp/Down           - look through previous commands"),
              std::string::npos);
}

TEST_F(ProcessorTest, InGameHelpFallsBackWhenNotLoggedIn) {
    // Three states give three results: not connected prints a notice, connected but not logged in
    // says the help must wait, and logged in sends "help me" to the server.
    window->show_ingame_help(false);
    EXPECT_NE(ui.screen.find("\nYou must be connected to the server to view the in-game help."), std::string::npos);
    fake_link *link = connect_and_authenticate();
    ui.forget();
    window->show_ingame_help(true);
    EXPECT_NE(ui.screen.find("isn't available until after you have logged in."), std::string::npos);
    window->set_login_state(login_state_logged_in);
    window->show_ingame_help(true);
    EXPECT_EQ(link->text_blocks.back(), "help me\n");
}

TEST_F(ProcessorTest, ControlCommandsListAndHistoryListing) {
    window->process_command_line("//c", false);
    EXPECT_NE(ui.screen.find("\nconnect <port>           - connect on a specified port"), std::string::npos);
    ui.forget();
    // //history prints whatever listing the ui supplies, with one newline in front of it.
    ui.history_listing = "\nRecent Command History:\n 1 - look\n";
    window->process_command_line("//history", false);
    EXPECT_EQ(ui.screen, "\n\nRecent Command History:\n 1 - look\n");
}

TEST_F(ProcessorTest, WebPagesUseTheConfiguredHosts) {
    // open_web_page returns 1 when the browser starts. The main and maps pages get "?pv" added,
    // while the changes page uses the help host with its port.
    EXPECT_EQ(window->open_web_page(menu_web_main), 1);
    EXPECT_TRUE(ui.called("browser:http://www.game.test/?pv"));
    EXPECT_NE(ui.screen.find("Opening the main Sable Rune web page in your browser..."), std::string::npos);
    window->open_web_page(menu_web_changes);
    EXPECT_TRUE(ui.called("browser:http://help.game.test:8080/changes"));
    ui.browser_works = false;
    ui.forget();
    // When the browser fails, the call returns 0 and the apology is only queued; it appears on the
    // first timer tick after construction_finished. A menu item that is not a web page also
    // returns 0.
    EXPECT_EQ(window->open_web_page(menu_web_maps), 0);
    EXPECT_EQ(ui.screen, "");
    EXPECT_TRUE(window->has_pending_messages());
    window->construction_finished();
    window->on_timer();
    EXPECT_EQ(ui.screen, "\n\n\nSorry, but I can't seem open your browser.\n\nhttp://www.game.test/maps?pv\n\n");
    EXPECT_EQ(window->open_web_page(menu_change_button_font), 0);
}

TEST_F(ProcessorTest, OpenUrlOnlyHandsWebLinksToTheBrowser) {
    window->construction_finished();
    // A javascript: link and a link containing a space never reach the browser, while an https
    // link does.
    window->open_url("javascript:alert(1)");
    window->open_url("http://a b");
    window->on_timer();
    EXPECT_EQ(ui.count("browser:javascript:alert(1)"), 0);
    EXPECT_FALSE(ui.called("browser:http://a b"));
    window->open_url("https://www.game.test/x?y=1");
    window->on_timer();
    EXPECT_TRUE(ui.called("browser:https://www.game.test/x?y=1"));
    // Links without a scheme, as the display finds them, open as http.
    ui.forget();
    window->open_url("www.game.test/news");
    EXPECT_EQ(ui.count("browser:http://www.game.test/news"), 0) << "the browser starts at the next tick";
    window->on_timer();
    EXPECT_EQ(ui.count("browser:http://www.game.test/news"), 1);
    window->on_timer();
    EXPECT_EQ(ui.count("browser:http://www.game.test/news"), 1) << "once";
}

TEST_F(ProcessorTest, OpenUrlReportsABrowserThatCannotStart) {
    window->construction_finished();
    ui.browser_works = false;
    window->open_url("http://www.game.test/news");
    // The browser is tried on the first tick, and the failure message with the link appears on the
    // following tick.
    window->on_timer();
    EXPECT_EQ(ui.count("browser:http://www.game.test/news"), 1);
    EXPECT_EQ(ui.screen, "");
    window->on_timer();
    EXPECT_EQ(ui.screen, "\n\n\nSorry, but I can't seem open your browser.\n\nhttp://www.game.test/news\n\n");
}

// A scheme from the menu: stored, announced in the new colours, and a view
// the player scrolled back is not moved to the bottom.
TEST_F(ProcessorTest, ChoosingAColourSchemeStoresItAndSaysSoInPlace) {
    const struct {
        int setting;
        const char *name;
    } schemes[] = {{0, "default"}, {1, "bright"}, {2, "ZMud-style"}, {3, "GMud-style"}};
    // For each of the four schemes, the setting and the current palette must both hold the chosen
    // number, and the notice must be painted starting from the reset colour {N}. The output is
    // flushed but neither follow_bottom nor lay_out is called, so a view the player scrolled back
    // stays where it is.
    for (const auto &scheme : schemes) {
        ui.forget();
        window->choose_colour_scheme(scheme.setting);
        EXPECT_EQ(ui.settings[ck_font_colors_setting], scheme.setting);
        EXPECT_EQ(ansi_palette_current(), scheme.setting);
        EXPECT_EQ(ui.painted, std::string("{N}\n\nFuture text will now use ") + scheme.name + " ansi colors.\n");
        EXPECT_FALSE(ui.called("follow_bottom")) << scheme.name;
        EXPECT_FALSE(ui.called("lay_out")) << scheme.name;
        EXPECT_TRUE(ui.called("flush")) << scheme.name;
    }
}

} // namespace
