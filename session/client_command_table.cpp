// The client command table.
#include "session/client_command_table.h"

#include "core/word_utils.h"

namespace {

// How a row's keywords are tested against the first word of a line. abbrev runs word_abbrev on one
// keyword with the row's minimum. list runs word_list_abbrev over blank-separated keywords. word
// needs the whole word through word_equal, and the minimum is not used.
enum class match_kind { abbrev, list, word };

// One table entry. The keywords text and minimum go to the matcher selected by kind, command is
// the result when the row matches, and name is what client_command_name returns for that command.
struct command_row {
    client_command command;
    const char *keywords;
    match_kind kind;
    int minimum;
    const char *name;
};

// Checked in this order while connected or not; the first match wins.
const command_row slash_commands[] = {
    {client_command::commands, "//commands", match_kind::abbrev, 3, "//commands"},
    {client_command::suspend_resume, "//suspend //resume", match_kind::list, 3, "//suspend"},
    {client_command::linewrap, "//linewrap", match_kind::abbrev, 3, "//linewrap"},
    {client_command::help, "//help", match_kind::abbrev, 3, "//help"},
    {client_command::version, "//version", match_kind::abbrev, 3, "//version"},
    {client_command::break_send, "//break", match_kind::abbrev, 3, "//break"},
    {client_command::history, "//history", match_kind::abbrev, 3, "//history"},
    {client_command::quit, "//quit", match_kind::abbrev, 6, "//quit"},
    {client_command::exit, "//exit", match_kind::abbrev, 6, "//exit"},
    {client_command::disconnect, "//disconnect", match_kind::abbrev, 6, "//disconnect"},
    {client_command::clear, "//clear", match_kind::abbrev, 4, "//clear"},
    {client_command::chanclear, "//chanclear //cclear", match_kind::list, 4, "//chanclear"},
    {client_command::lag, "//lag //ping", match_kind::list, 3, "//lag"},
    {client_command::echo, "//echo", match_kind::abbrev, 3, "//echo"},
    {client_command::debuglevel, "//debuglevel", match_kind::abbrev, 5, "//debuglevel"},
    {client_command::debugfilename, "//debugfilename", match_kind::abbrev, 8, "//debugfilename"},
    {client_command::debugfill, "//debugfill", match_kind::word, 0, "//debugfill"},
    {client_command::icons, "//icons", match_kind::word, 0, "//icons"},
    {client_command::soundtest, "//soundtest", match_kind::word, 0, "//soundtest"},
    {client_command::colorflash, "//colorflash", match_kind::word, 0, "//colorflash"},
    // Whole word only: trusting a server key is never an accident of an
    // abbreviation.
    {client_command::trust, "//trust", match_kind::word, 0, "//trust"},
    {client_command::alias, "//alias", match_kind::word, 0, "//alias"},
    {client_command::trigger, "//trigger", match_kind::word, 0, "//trigger"},
    {client_command::highlight, "//highlight", match_kind::word, 0, "//highlight"},
    {client_command::gag, "//gag", match_kind::word, 0, "//gag"},
};

// Checked only while disconnected and only after every slash row has failed. While connected, a
// line such as "quit" or "connect" never reaches these rows and goes to the server.
const command_row disconnected_words[] = {
    {client_command::connect, "connect restart start login rpcconnect", match_kind::list, 3, "connect"},
    {client_command::quit_word, "quit", match_kind::abbrev, 3, "quit"},
    {client_command::exit_word, "exit", match_kind::abbrev, 2, "exit"},
};

// Dispatches on the row's kind to one of the three word_utils tests. The minimum is handed on only
// for the two abbreviation kinds.
bool row_matches(const command_row &row, const char *line) {
    switch (row.kind) {
    case match_kind::abbrev:
        return word_abbrev(line, row.keywords, row.minimum);
    case match_kind::list:
        return word_list_abbrev(line, row.keywords, row.minimum);
    case match_kind::word:
        return word_equal(line, row.keywords);
    }
    // Reached only when kind holds a value outside the three enumerators; such a row never
    // matches.
    return false;
}

} // namespace

// A null line classifies as send_to_server when connected and as nothing when not. Otherwise the
// slash rows are tried in both states, so "//trust" gives trust whether or not a connection
// exists.
client_command classify_client_command(const char *line, bool connected) {
    if (!line)
        return connected ? client_command::send_to_server : client_command::nothing;
    for (const command_row &row : slash_commands)
        if (row_matches(row, line))
            return row.command;
    // While connected, any line that no slash row took goes to the server, including words such as
    // "connect" that only act while disconnected.
    if (connected)
        return client_command::send_to_server;
    for (const command_row &row : disconnected_words)
        if (row_matches(row, line))
            return row.command;
    return client_command::nothing;
}

// debugfilename moves the log target and debuglevel changes the log volume; both count as
// file-touching for the typed-only check.
bool client_command_touches_files(client_command command) {
    return command == client_command::debugfilename || command == client_command::debuglevel;
}

// The four automation editors; together with the file commands and trust they make up the
// typed-only set.
bool client_command_edits_automation(client_command command) {
    return command == client_command::alias || command == client_command::trigger ||
           command == client_command::highlight || command == client_command::gag;
}

// The union that process_command_line checks against server_button origin. For example, "//alias"
// from a server button classifies as alias, this returns true, and the command is refused before
// it runs.
bool client_command_typed_only(client_command command) {
    return client_command_touches_files(command) || command == client_command::trust ||
           client_command_edits_automation(command);
}

// Linear search of the slash table, then the disconnected words; the first row carrying the
// command gives the name. send_to_server and nothing appear in neither table, so they fall through
// to the switch.
const char *client_command_name(client_command command) {
    for (const command_row &row : slash_commands)
        if (row.command == command)
            return row.name;
    for (const command_row &row : disconnected_words)
        if (row.command == command)
            return row.name;
    switch (command) {
    case client_command::send_to_server:
        return "(server)";
    default:
        return "(nothing)";
    }
}
