// The factory of connections the main window's connection manager uses:
// the client's RPC socket over the socket world.
#pragma once

class rpc_link_factory;
class receive_dispatch;
class receive_message_panels;

// Where the packets of every authenticated connection go from now on: the
// main window's dispatch and its panels. A null dispatch drops them.
void session_set_receive_targets(receive_dispatch *dispatch, receive_message_panels *panels);

// The process-wide factory.
rpc_link_factory *session_link_factory();
