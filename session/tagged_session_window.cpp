// The events' window operations on the session ports.
#include "session/tagged_session_window.h"

#include "session/main_window_logic.h"
#include "session/session_ports.h"

// The shell functions are copied by value, so later changes to the caller's struct do not reach
// this window. The three port pointers are stored as given and used below without a null check.
tagged_session_window::tagged_session_window(main_window_logic *logic_in, session_host_port *host_in,
                                             command_line_port *command_line_in, const tagged_shell_functions &shell_in,
                                             PConfig *config, vesk_client_system_config *system)
    : tagged_pconfig_window(config, system), logic(logic_in), host(host_in), command_line(command_line_in),
      shell(shell_in) {}

void tagged_session_window::system_beep() {
    // Each shell function defaults to null; when the shell supplies none, the beep is dropped
    // silently.
    if (shell.beep)
        shell.beep(shell.user);
}

void tagged_session_window::set_password_mode(int on) {
    // `on` is passed through unchanged. With no shell function the request is ignored and typed
    // text stays as it was.
    if (shell.set_password_mode)
        shell.set_password_mode(shell.user, on);
}

void tagged_session_window::set_title(const char *title) { host->set_title(title); }

void tagged_session_window::set_history_set(const char *set_name) { command_line->switch_history(set_name); }

// Any nonzero value counts as on.
void tagged_session_window::set_keep_last_command(int on) { command_line->apply_keep_last_command(on != 0); }

void tagged_session_window::refresh_map_menu() { host->refresh_map_menu(); }

void tagged_session_window::request_layout() { logic->request_relayout(); }

void tagged_session_window::config_cmd_process(const char *value) { logic->config_cmd_process(value); }

// The window logic keeps the login state its menus and exit dialogs read.
void tagged_session_window::login_state_changed(int value) { logic->set_login_state(value); }
