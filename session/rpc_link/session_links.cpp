// The RPC socket factory with the key files of the system configuration.
#include "session/rpc_link/session_links.h"

#include "core/system_config.h"
#include "session/rpc_link/rpc_socket.h"

namespace {

void (*handler_registration)(vesk_rpc_channel_interface &, void *) = nullptr;
void *handler_user = nullptr;

void register_handlers(vesk_rpc_channel_interface &iface, void *) {
    if (handler_registration)
        handler_registration(iface, handler_user);
}

} // namespace

void session_set_handler_registration(void (*registration)(vesk_rpc_channel_interface &, void *), void *user) {
    handler_registration = registration;
    handler_user = user;
}

rpc_link_factory *session_link_factory() {
    vesk_client_system_config &system = vesk_system_config();
    static rpc_socket_factory factory(system.resolve_path(system.root_key_file()),
                                      system.resolve_path(system.client_key_file()), register_handlers, nullptr);
    return &factory;
}
