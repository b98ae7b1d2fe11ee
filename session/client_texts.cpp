// The texts the client prints about itself: control commands, keyboard
// help, version, debug status and the in-game help fallback.
#include "session/main_window_logic.h"

#include "core/log.h"

#include <cstdio>

namespace {

// Printed in bright yellow above and below every framed block.
const char *const frame_line = "\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=";

// Each entry starts with a newline, so joining them end to end gives one line per entry.
const char *const control_commands[] = {
    "\nPalVent Control Commands -------------------------------",
    "\n//commands               - this help screen",
    "\n//help                   - show keyboard shortcuts",
    "\n//version                - show client/server versions",
    "\n//break                  - send TTY *break*",
    "\n//history                - show recent client history",
    "\n//lag                    - check recent connection lag",
    "\n//linewrap               - toggle main window linewrap",
    "\n//suspend                - toggle main window suspend/resume",
    "\n//debug                  - display/change debug level",
    "\n//debugfile              - change name of debug file",
    "\n//cclear                 - quick clear of channel windows",
    "\n//clear                  - quick clear of all backscroll",
    "\n//quit                   - quick program exit",
    "\n//disconnect             - quick disconnect",
    "\n//trust                  - trust a server's changed key and connect",
    "\n",
    "\nCommands Used While Disconnected -----------------------",
    "\nconnect <port>           - connect on a specified port",
    "\nquit                     - quick program exit",
};

// Static part of the keyboard help; show_keyboard_help appends further lines after these.
const char *const keyboard_help[] = {
    "\nKeyboard controls you can use with this client:",
    "\n",
    "\nPgUp/PgDn         - lock and scroll the screen (any other key to unlock)",
    "\nEscape            - erase current line",
    "\nControl D         - (break) erase current line and stop all aliases",
    "\nControl \\         - (abort) erase current line and stop all aliases",
    "\nControl K         - erase/kill current line",
    "\nControl M         - toggle automap window",
    "\nControl P         - toggle hitpoint display bar",
    "\nControl S         - freeze screen scrolling",
    "\nControl Z         - freeze screen scrolling",
    "\nControl Q         - unfreeze screen scrolling",
    "\nControl -         - decrease font size",
    "\nControl +         - increase font size",
    "\nControl [         - decrease automap size",
    "\nControl ]         - increase automap size",
    "\nControl {         - decrease input window size",
    "\nControl }         - increase input window size",
    "\nControl 1-9       - quick open/close of popup windows",
    "\nControl-Shift 1-9 - quick enable/disable of various features",
    "\nAlt Up/Down       - speak the previous/next line (Self-Voicing)",
    "\nAlt Home          - speak the last line again",
    "\nAlt End           - silence speech",
    "\nAlt S             - speak health, mana, movement and enemy",
    "\nAlt C             - high contrast on/off",
};

} // namespace

// Starts fresh output and draws the frame, body and frame in turn, resetting colour to normal
// after each coloured part. The body should begin with a newline so it starts below the top frame.
// Flushes at the end.
void main_window_logic::framed_text(const std::string &body) {
    start_of_output();
    print("\n");
    colour(display_colour::bright_yellow);
    print(frame_line);
    colour(display_colour::normal);
    print(body.c_str());
    colour(display_colour::bright_yellow);
    print(frame_line);
    colour(display_colour::normal);
    print("\n");
    ports.display->flush();
}

// Joins the table into one string so it prints inside a single frame.
void main_window_logic::show_control_commands() {
    std::string body;
    for (const char *line : control_commands)
        body += line;
    framed_text(body);
}

// The F1-F12 alias line is added only when logged in. The history and "//trust" lines are always
// appended after the table.
void main_window_logic::show_keyboard_help() {
    std::string body;
    for (const char *line : keyboard_help)
        body += line;
    if (state == login_state_logged_in)
        body += "\nF1-F12            - trigger aliases 'f01' through 'f12'";
    body += "\nUp/Down           - look through previous commands";
    body += "\n//trust           - trust a server's changed key and connect";
    framed_text(body);
}

// The launcher line is omitted when its text is empty. After the local block is framed, the server
// is asked for its version only when connected and logged in; any reply arrives as ordinary server
// output.
void main_window_logic::show_version() {
    std::string body = "\nSable Rune Client Version: ";
    body += client_version_text;
    if (!ids.launcher_version.empty()) {
        body += "\nLauncher Version:          ";
        body += ids.launcher_version;
    }
    body += "\nClient config directory:   ";
    body += ids.config_directory;
    body += "\n";
    framed_text(body);
    if (is_connected() && state == login_state_logged_in)
        manager.send_command("version -server");
    else
        print("\nUnable to retrieve server version.");
    ports.display->flush();
}

// Reports the level and file name when the log is open, or the failed file name when it is not; a
// null name prints as empty. Nothing is flushed here, so callers flush after adding their own
// text.
void main_window_logic::show_debug_status() {
    print("\n");
    const char *name = get_logfile_name();
    if (logfile_is_open()) {
        char line[64];
        std::snprintf(line, sizeof line, "The current debug level is:     %d\n", (int)log_level);
        print(line);
        print("The current debug filename is:  ");
        print(name ? name : "");
        print("\n");
    } else {
        print("\n");
        print("Debug logging is currently DISABLED - unable to open debug file.\n");
        print("The failed filename is:  ");
        print(name ? name : "");
        print("\n");
        print("\n");
    }
    print("\n");
}

// When logged in, the request goes to the server as "help me" or "help", depending on more.
// Otherwise a framed notice is chosen by whether a connection exists at all.
void main_window_logic::show_ingame_help(bool more) {
    if (is_connected() && state == login_state_logged_in) {
        manager.send_command(more ? "help me" : "help");
        return;
    }
    std::string body = "\n";
    body += is_connected() ? "\nSorry, but in-game help isn't available until after you have logged in."
                           : "\nYou must be connected to the server to view the in-game help.";
    body += "\n(The on-line help is the same, you could try there instead.)";
    body += "\n";
    framed_text(body);
}
