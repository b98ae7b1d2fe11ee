// The factory of connections the main window's connection manager uses:
// the client's RPC socket over the socket world.
#pragma once

class rpc_link_factory;
class vesk_rpc_channel_interface;

// Registers the received-message handlers of the main window on a channel
// that has just authenticated; set once the window exists.
void session_set_handler_registration(void (*registration)(vesk_rpc_channel_interface &, void *), void *user);

// The process-wide factory; null when the program has no RPC layer.
rpc_link_factory *session_link_factory();
