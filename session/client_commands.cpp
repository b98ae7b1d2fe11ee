// The command processor: echo, the client's own "//" commands and the words
// that work while disconnected; everything else goes to the game server.
#include "session/main_window_logic.h"

#include "session/command_separator.h"

#include "core/log.h"
#include "core/word_utils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Local echo prints a blank line, one more blank line when the separator is on, and then the line
// between a yellow ">" and "<". The separator line, in bright white, is printed even when local
// echo is off. Colour is reset to normal and the display flushed before returning.
void main_window_logic::echo_line(const char *line) {
    // The separator is suppressed for an empty line. line must not be null here;
    // process_command_line returns early on null before calling this.
    bool separator = setting(ck_cmd_separator) && line[0];
    colour(display_colour::normal);
    if (setting(ck_local_echo)) {
        print("\n");
        if (separator)
            print("\n");
        colour(display_colour::bright_yellow);
        print(">");
        colour(display_colour::normal);
        print(line);
        colour(display_colour::bright_yellow);
        print("<");
    }
    if (separator) {
        colour(display_colour::bright_white);
        print((std::string("\n") + command_separator_line).c_str());
    }
    colour(display_colour::normal);
    ports.display->flush();
}

// Steps run in a fixed order: echo, then aliases, then classification, then the typed-only
// refusal, then the command itself. An alias that runs ends processing, so a typed alias is never
// classified or sent.
void main_window_logic::process_command_line(const char *line, bool echo, command_origin origin) {
    if (!line)
        return;
    // A line typed while the server asked for hidden input is never echoed.
    if (echo && !ports.command_line->is_password_mode())
        echo_line(line);
    // Typed aliases stand for their commands (never in hidden input).
    if (origin == command_origin::typed && !ports.command_line->is_password_mode() && run_alias(line))
        return;
    // Classification uses the connection state at this moment, so the same word can be a client
    // command or server text depending on whether the player is connected.
    client_command command = classify_client_command(line, manager.is_connected());
    // The refusal is logged with the command's table name only when log_level is above 0; the
    // player sees the message in either case and nothing is run.
    if (origin == command_origin::server_button && client_command_typed_only(command)) {
        if (log_level > 0)
            log_printf("Warning in vesk_mw::process_command_line(), %s from a server button refused.\n",
                       client_command_name(command));
        start_of_output();
        print("That client command can only be typed.\n");
        ports.display->flush();
        return;
    }
    run_client_command(command, line, origin);
}

// argument is the text after the first word, or null when nothing follows it. The origin parameter
// is not used inside the switch.
void main_window_logic::run_client_command(client_command command, const char *line, command_origin) {
    const char *argument = next_arg(line);
    main_display_port &d = *ports.display;
    switch (command) {
    case client_command::commands:
        show_control_commands();
        break;
    case client_command::suspend_resume:
        // The flag and the display state toggle together, so a second "//suspend" or "//resume"
        // undoes the first. Either word toggles; neither forces a direction.
        suspended_flag = !suspended_flag;
        colour(display_colour::normal);
        print("\n");
        if (suspended_flag) {
            print("\nUpdates suspended.");
            d.suspend_updates();
        } else {
            print("\nUpdates resumed.");
            d.resume_updates();
        }
        print("\n");
        d.flush();
        break;
    case client_command::linewrap:
        // The flag is flipped before being passed to the display, so the message printed below
        // reports the new state.
        linewrap_flag = !linewrap_flag;
        d.set_linewrap(linewrap_flag);
        colour(display_colour::normal);
        print("\n");
        print(linewrap_flag ? "\nLine wrap enabled." : "\nLine wrap disabled.");
        print("\n");
        d.flush();
        break;
    case client_command::help:
        show_keyboard_help();
        break;
    case client_command::version:
        show_version();
        break;
    case client_command::break_send:
        // Sends the single character 0x03 as a command; send_command appends the line end.
        // follow_bottom then scrolls the display to its newest output.
        manager.send_command("\x03");
        d.follow_bottom();
        break;
    case client_command::history:
        start_of_output();
        print(ports.command_line->recent_history_listing().c_str());
        d.flush();
        break;
    case client_command::quit:
    case client_command::exit:
    case client_command::quit_word:
    case client_command::exit_word:
        // All four quit and exit forms, slash or bare, share this shutdown path.
        system_shutdown_handler();
        break;
    case client_command::disconnect:
        // The reconnect event is recorded before the connection is closed.
        reconnect_event_happened(reconnect_event::player_disconnect);
        close_with_reason("Disconnecting.");
        break;
    case client_command::clear:
        d.clear();
        d.flush();
        break;
    case client_command::chanclear:
        ports.panels->clear_channel_window();
        d.flush();
        break;
    case client_command::lag:
        report_latency();
        break;
    case client_command::echo:
        print("\n");
        // With no argument, "//echo" prints only a newline.
        if (argument)
            print(argument);
        d.flush();
        break;
    case client_command::debuglevel:
        change_debug_level(argument);
        break;
    case client_command::debugfilename:
        change_debug_file(argument);
        break;
    case client_command::debugfill:
        d.debug_fill();
        d.flush();
        break;
    case client_command::icons:
        // A missing argument is passed on as an empty string, not as null.
        ports.panels->process_tagged_data("icons", argument ? argument : "");
        d.flush();
        break;
    case client_command::soundtest:
        ports.panels->sound_test(argument ? argument : "");
        d.flush();
        break;
    case client_command::colorflash:
        // With no argument the syntax and an example are printed; otherwise the whole argument
        // text goes to parse_colorflash.
        if (argument) {
            d.parse_colorflash(argument);
        } else {
            colour(display_colour::normal);
            const char *const syntax[] = {
                "\n", "\nSyntax",       "\n//colorflash <startcolor> <endcolor> <duration> [<color> <duration>] ...",
                "\n", "\nFor example:", "\n//colorflash ff0000 ffff00 40 00ff00 40 00ffff 40 0000ff 40 000000 40",
                "\n"};
            for (const char *s : syntax)
                print(s);
        }
        d.flush();
        break;
    case client_command::trust:
        trust_server_key();
        break;
    case client_command::alias:
    case client_command::trigger:
    case client_command::highlight:
    case client_command::gag:
        // The four automation commands share one handler, which tells them apart by the command
        // value.
        automation_command(command, argument);
        break;
    case client_command::send_to_server:
        // The message is printed only when a socket exists, because send_command also returns 0
        // when there is none. The text is cut to fit the 160-byte buffer.
        if (!manager.send_command(line) && manager.has_socket()) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Sorry, that command is too long to send (%zu characters, at most %d).\n",
                          std::strlen(line), connection_manager::command_limit);
            start_of_output();
            print(text);
            d.flush();
        }
        break;
    case client_command::connect:
        connect_word(line);
        break;
    // An unrecognised line while disconnected is dropped without any output.
    case client_command::nothing:
        break;
    }
}

// "connect [port]": a port outside 1..65535 is refused instead of being
// wrapped into some other port.
void main_window_logic::connect_word(const char *line) {
    // The reconnect event is recorded before the port is checked, so it happens even when the port
    // is then refused.
    reconnect_event_happened(reconnect_event::player_connect);
    const char *argument = next_arg(line);
    if (!argument) {
        // With no port given, 0 is passed to connect_to_server.
        connect_to_server(0);
        return;
    }
    char *end = nullptr;
    errno = 0;
    long port = std::strtol(argument, &end, 10);
    // Parsing must consume at least one character and stop at the end of the string or a blank.
    // For example, "4000" is accepted, "40x" fails here, and "70000" parses but fails the range
    // check below.
    bool digits = end != argument && (*end == 0 || *end == ' ' || *end == '\t' || *end == '\n');
    if (!digits || errno == ERANGE || port < 1 || port > 65535) {
        start_of_output();
        print("The port must be a number from 1 to 65535.\n");
        ports.display->flush();
        return;
    }
    connect_to_server((int)port);
}

// atoi gives 0 for text that does not begin with a number, so "//debuglevel x" sets level 0. The
// old level is read first so that both values appear in the message.
void main_window_logic::change_debug_level(const char *argument) {
    if (!argument) {
        show_debug_status();
        print("\n");
        print("To change the debug level, you must give a number between 0 and 3.\n");
        print("\n");
        ports.display->flush();
        return;
    }
    int old_level = log_level;
    int new_level = std::atoi(argument);
    log_level = new_level;
    char text[96];
    std::snprintf(text, sizeof text, "Debug level changed from %d to %d.\n", old_level, new_level);
    print("\n");
    print(text);
    print("\n");
    ports.display->flush();
}

// The current log is closed before the new name is tried. If the open fails, the previous name,
// when there was one, is reopened, giving four possible outcome messages.
void main_window_logic::change_debug_file(const char *argument) {
    if (!argument) {
        show_debug_status();
        print("\n");
        print("You must give a filename to change the debug file.\n");
        print("\n");
        ports.display->flush();
        return;
    }
    // The old name is copied before the log is closed, so it is still available for the reopen
    // attempt below.
    std::string previous;
    if (get_logfile_name() && *get_logfile_name())
        previous = get_logfile_name();
    if (logfile_is_open())
        close_logfile();
    print("\n");
    if (open_logfile(argument)) {
        print("Debug logfile changed.\n");
    } else if (previous.empty()) {
        print("Unable to open logfile.  Please try again with a different name/path.\n");
    } else if (open_logfile(previous.c_str())) {
        print("Unable to open new logfile, old logfile not changed.\n");
    } else {
        print("Unable to open new logfile, and could not re-open old logfile.  No logfile currently set.\n");
    }
    print("\n");
    ports.display->flush();
}
