// What the window does when the player asks to exit or to change the
// connection, given the connection and login state.
#pragma once

enum class exit_request {
    close_window,    // close box and menu id 5
    save_and_quit,   // "Save and &Quit"
    file_disconnect, // File / Disconnect
    file_connect,    // File / Connect
};

enum class exit_outcome {
    shutdown,                  // start the shutdown countdown
    newbie_quit_dialog,        // "Quit Sable Rune?"
    logoff_warning_dialog,     // send "quit -check", then "Logoff Warning"
    save_quit_dialog,          // "Save and Leave Sable Rune?"
    not_connected_message,     // "\nYou are not connected to the server.\n"
    disconnect_dialog,         // "Disconnect Warning"
    newbie_disconnect_dialog,  // "Disconnect Warning", new-character text
    run_disconnect,            // run "//disconnect"
    already_connected_message, // "\nYou are already connected to the server.\n"
    run_connect,               // run "connect"
};

exit_outcome decide_exit(exit_request request, bool connected, int login_state);
