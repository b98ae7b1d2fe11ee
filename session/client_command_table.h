// Which client command a line is: the "//" commands, the words that work
// while disconnected, or a line for the game server. The first match in table
// order wins, so short forms belong to the earlier command.
#pragma once

enum class client_command {
    commands,
    suspend_resume,
    linewrap,
    help,
    version,
    break_send,
    history,
    quit,
    exit,
    disconnect,
    clear,
    chanclear,
    lag,
    echo,
    debuglevel,
    debugfilename,
    debugfill,
    icons,
    soundtest,
    colorflash,
    trust,
    alias,
    trigger,
    highlight,
    gag,
    send_to_server, // anything else while connected
    connect,        // disconnected words
    quit_word,
    exit_word,
    nothing, // anything else while disconnected
};

// Where a line comes from. Server-defined buttons run server text, so they
// may not reach commands that write files or move the log.
enum class command_origin { typed, program, server_button };

client_command classify_client_command(const char *line, bool connected);

// Commands that open or change files (the log target, the log volume).
bool client_command_touches_files(client_command command);
// "//alias", "//trigger", "//highlight" and "//gag": they edit the player's
// automation, which the server may not do.
bool client_command_edits_automation(client_command command);
// Commands a server-defined button may never run: those that touch files and
// "//trust", which decides which server key the player trusts, and those that
// edit the player's automation.
bool client_command_typed_only(client_command command);

const char *client_command_name(client_command command);
