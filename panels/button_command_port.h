// What a command button asks of the window around it: run a command line
// through the command processor, and hand the keyboard back afterwards.
#pragma once

// Whose text a button's command is. The server defines hint buttons, so
// their commands may not reach the client commands that only a player may
// type.
enum class button_command_source { client, server };

class button_command_port {
  public:
    virtual ~button_command_port() = default;
    // Echoed, as if typed.
    virtual void run_button_command(const char *command, button_command_source source) = 0;
    // After every click: focus back to the command line, the main display's
    // scroll lock released.
    virtual void button_click_done() = 0;
    // The player is in the game (function keys only act then).
    virtual bool button_playing() = 0;
};
