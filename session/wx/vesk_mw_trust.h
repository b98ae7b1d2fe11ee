// The dialog that offers to trust a game server's changed key.
#pragma once

class wxWindow;
class main_window_logic;

// Makes the window show the dialog whenever the session refuses a changed
// server key. "Trust the new key" runs "//trust"; Cancel leaves the key
// refused (the player can still type "//trust").
void install_server_key_dialog(wxWindow *window, main_window_logic *session);
