// What the popup manager asks of the main window: sending its commands to
// the server, the keyboard back to the command line, and the saved positions.
#pragma once

#include "config/popup_geometry.h"

#include <string>

class popup_host_port {
  public:
    virtual ~popup_host_port() = default;
    // "pvlwindow open NAME" and the like: to the server, not echoed.
    virtual void send_popup_command(const char *text) = 0;
    virtual void popup_focus_back() = 0;
    // The player opened a popup window: its title and the text it shows (a
    // reader's lines, each with its line end), for the player to hear.
    virtual void popup_opened(const std::string & /*title*/, const std::string & /*text*/) {}
    virtual popup_geometry load_popup_geometry(const char *name) = 0;
    virtual void store_popup_geometry(const popup_geometry &entry) = 0;
};
