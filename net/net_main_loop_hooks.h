// Plugs the socket world and TLS start-up into the main loop tick.
#pragma once

#include "core/main_loop.h"

// The socket world's passes and init_ssl; audio_reap_objects is left for the
// caller to fill before set_main_loop_hooks.
main_loop_hooks net_main_loop_hooks();

// Installs net_main_loop_hooks() with the given audio reaper (may be null).
void register_socket_world_hooks(void (*audio_reap_objects)());
