// The factory of connections the main window's connection manager uses:
// the client's RPC socket over the socket world.
#pragma once

class rpc_link_factory;
class receive_dispatch;

// Where the packets of every authenticated connection go from now on (the
// main window's dispatch); null drops them.
void session_set_receive_dispatch(receive_dispatch *dispatch);

// The process-wide factory; null when the program has no RPC layer.
rpc_link_factory *session_link_factory();
