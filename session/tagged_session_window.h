// tagged_window over the session's own ports: the title and menus of the host
// window, the command line's history and keep-last-command, the main window
// logic's login state, relayout and configuration commands. The toolkit shell
// adds the two things the ports lack (beep, password mode) as functions.
#pragma once

#include "session/tagged_pconfig_window.h"

class main_window_logic;
class session_host_port;
class command_line_port;

struct tagged_shell_functions {
    void (*beep)(void *user) = nullptr;
    void (*set_password_mode)(void *user, int on) = nullptr;
    void *user = nullptr;
};

class tagged_session_window : public tagged_pconfig_window {
  public:
    tagged_session_window(main_window_logic *logic, session_host_port *host, command_line_port *command_line,
                          const tagged_shell_functions &shell, PConfig *config = nullptr,
                          vesk_client_system_config *system = nullptr);

    void system_beep() override;
    void set_password_mode(int on) override;
    void set_title(const char *title) override;
    void set_history_set(const char *set_name) override;
    void set_keep_last_command(int on) override;
    void refresh_map_menu() override;
    void request_layout() override;
    void config_cmd_process(const char *value) override;
    void login_state_changed(int value) override;

  private:
    main_window_logic *logic;
    session_host_port *host;
    command_line_port *command_line;
    tagged_shell_functions shell;
};
