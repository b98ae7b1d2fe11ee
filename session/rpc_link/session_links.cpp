// The RPC socket factory with the key files of the system configuration.
#include "session/rpc_link/session_links.h"

#include "core/system_config.h"
#include "session/rpc_link/receive_handlers.h"
#include "session/rpc_link/rpc_socket.h"

namespace {

receive_dispatch *current_dispatch = nullptr;

void register_handlers(vesk_rpc_channel_interface &iface, void *) {
    if (current_dispatch)
        register_receive_handlers(iface, current_dispatch);
}

} // namespace

void session_set_receive_dispatch(receive_dispatch *dispatch) { current_dispatch = dispatch; }

rpc_link_factory *session_link_factory() {
    vesk_client_system_config &system = vesk_system_config();
    static rpc_socket_factory factory(system.resolve_path(system.root_key_file()),
                                      system.resolve_path(system.client_key_file()), register_handlers, nullptr);
    return &factory;
}
