// The packet handlers of an authenticated connection: each turns a received
// packet into its message and hands it to the received-message dispatch.
#pragma once

class receive_dispatch;
class vesk_rpc_channel_interface;

// Registers one handler per service the dispatch takes ("text_block", "kvp",
// "hpbar", "enemyhp", "iconbar", "sound", "channelsend"); the channel owns
// them. Services of panels not yet built stay unregistered.
void register_receive_handlers(vesk_rpc_channel_interface &iface, receive_dispatch *dispatch);
