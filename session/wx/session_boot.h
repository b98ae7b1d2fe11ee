// Boot step 14: builds the main window with everything it drives (the
// connection to the game server, the character settings, host lookup) from
// the system configuration and the command line.
#pragma once

class vesk_mw;
struct session_identity;

// The identity and addresses the session uses, from the system
// configuration, the launcher flags and the configuration directory.
session_identity session_identity_from_config();

// Creates and shows the main window; the caller makes it the top window.
vesk_mw *session_create_main_window(void (*main_loop_tick)());
