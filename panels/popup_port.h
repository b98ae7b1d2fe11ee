// What the popup manager asks of the main window: sending its commands to
// the server, the keyboard back to the command line, and the saved positions.
#pragma once

#include "config/popup_geometry.h"

class popup_host_port {
  public:
    virtual ~popup_host_port() = default;
    // "pvlwindow open NAME" and the like: to the server, not echoed.
    virtual void send_popup_command(const char *text) = 0;
    virtual void popup_focus_back() = 0;
    virtual popup_geometry load_popup_geometry(const char *name) = 0;
    virtual void store_popup_geometry(const popup_geometry &entry) = 0;
};
