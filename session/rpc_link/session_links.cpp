// The RPC socket factory with the key files of the system configuration.
#include "session/rpc_link/session_links.h"

#include "config/system_config.h"
#include "session/tagged/receive_dispatch_handlers.h"
#include "session/rpc_link/rpc_socket.h"

namespace {

// The factory below is given this object's address, so a later session_set_receive_targets changes
// the same object the factory holds.
receive_targets current_targets;
receive_message_panels no_panels;

} // namespace

void session_set_receive_targets(receive_dispatch *dispatch, receive_message_panels *panels) {
    current_targets.dispatch = dispatch;
    // A null panels pointer is replaced by the empty panels object, so after this call `panels` is
    // never null.
    current_targets.panels = panels ? panels : &no_panels;
}

rpc_link_factory *session_link_factory() {
    vesk_client_system_config &system = vesk_system_config();
    // Built on the first call only, with the key paths resolved at that moment; every later call
    // returns this same factory.
    static rpc_socket_factory factory(system.resolve_path(system.root_key_file()),
                                      system.resolve_path(system.client_key_file()), &current_targets);
    return &factory;
}
