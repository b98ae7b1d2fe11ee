// Without an RPC layer there is no connection to make.
#include "session/rpc_link/session_links.h"

void session_set_receive_dispatch(receive_dispatch *) {}

rpc_link_factory *session_link_factory() { return nullptr; }
