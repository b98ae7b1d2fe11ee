// Exit and disconnect decisions.
#include "session/exit_decision.h"

#include "session/tagged/login_state.h"

// The dialogs only appear while connected, and only when a character is being made or is logged
// in. Any other login state falls through to the plain action. For example, connected with some
// third login state gives shutdown for the close box.
exit_outcome decide_exit(exit_request request, bool connected, int login_state) {
    switch (request) {
    case exit_request::close_window:
        // While a character is logged in or being made, the close box never
        // closes the client without a dialog.
        if (connected && login_state == login_state_new_character)
            return exit_outcome::newbie_quit_dialog;
        if (connected && login_state == login_state_logged_in)
            return exit_outcome::logoff_warning_dialog;
        return exit_outcome::shutdown;
    // Save and Quit checks the connection first. When disconnected it shuts down at once, whatever
    // the login state; logged in but not connected also gives shutdown.
    case exit_request::save_and_quit:
        if (!connected)
            return exit_outcome::shutdown;
        if (login_state == login_state_new_character)
            return exit_outcome::newbie_quit_dialog;
        if (login_state == login_state_logged_in)
            return exit_outcome::save_quit_dialog;
        return exit_outcome::shutdown;
    case exit_request::file_disconnect:
        if (!connected)
            return exit_outcome::not_connected_message;
        if (login_state == login_state_new_character)
            return exit_outcome::newbie_disconnect_dialog;
        if (login_state == login_state_logged_in)
            return exit_outcome::disconnect_dialog;
        return exit_outcome::run_disconnect;
    case exit_request::file_connect:
        return connected ? exit_outcome::already_connected_message : exit_outcome::run_connect;
    }
    // Reached only for a request value outside the enumerators, which then shuts down.
    return exit_outcome::shutdown;
}
