// Main loop hooks of the network layer.
#include "net/net_main_loop_hooks.h"

#include "net/socket_world_ticks.h"
#include "net/ssl_context.h"
#include "net/vesk_server_socket.h"

main_loop_hooks net_main_loop_hooks() {
    main_loop_hooks hooks{};
    hooks.read_sockets = read_sockets;
    hooks.process_sockets = process_sockets;
    hooks.pulse_sockets = pulse_sockets;
    hooks.write_sockets = write_sockets;
    // Stays null until register_socket_world_hooks supplies the reaper.
    hooks.audio_reap_objects = nullptr;
    hooks.init_ssl = init_ssl;
    return hooks;
}

void register_socket_world_hooks(void (*audio_reap_objects)()) {
    main_loop_hooks hooks = net_main_loop_hooks();
    hooks.audio_reap_objects = audio_reap_objects;
    set_main_loop_hooks(hooks);
    // The hooks may be installed again, but the tick source is added only on the first call, so it
    // is never registered twice.
    static bool source_added = false;
    if (!source_added) {
        main_tick_scheduler().add_source(socket_world_tick_source());
        source_added = true;
    }
}
