// Boot step 14: builds the main window with everything it drives (the
// connection to the game server, the character settings, host lookup) from
// the system configuration and the command line.
#pragma once

class vesk_mw;
class soundpack_updater_port;
struct session_identity;

// The identity and addresses the session uses, from the system
// configuration and the configuration directory; the launcher's version comes
// from the program's command line, which the boot reads.
session_identity session_identity_from_config(const char *launcher_version);

// Creates and shows the main window; the caller makes it the top window.
// The soundpack updater, if any, is started by the window once the soundpack
// knows its folder.
vesk_mw *session_create_main_window(void (*main_loop_tick)(), const char *launcher_version,
                                    soundpack_updater_port *soundpack_updater = nullptr);
