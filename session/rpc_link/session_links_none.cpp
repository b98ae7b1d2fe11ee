// Without an RPC layer there is no connection to make.
#include "session/rpc_link/session_links.h"

void session_set_handler_registration(void (*)(vesk_rpc_channel_interface &, void *), void *) {}

rpc_link_factory *session_link_factory() { return nullptr; }
