// The packet handlers of the server's services: each turns a received packet
// into its typed message and hands it to the receive dispatch or a panel.
// They are registered on a channel once it is authenticated.
#pragma once

#include "core/string_buffer.h"
#include "rpc/proto/palvent_rpc.pb.h"
#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/proto/vesk_soundpack_rpc.pb.h"
#include "rpc/rpc_channel_stack.h"
#include "rpc/vesk_rpc_channel_interface.h"
#include "session/tagged/receive_dispatch.h"

// Panels that take a whole message. Every operation defaults to nothing.
class receive_message_panels {
  public:
    virtual ~receive_message_panels() = default;
    virtual void set_sky_and_time(const palvent_rpc::sky_and_time &) {}
    virtual void create_popup_window(const palvent_rpc::popup_window &) {}
    virtual void set_terrain_table(const palvent_rpc::room_terrain_metadata &) {}
    // 1 on success; on failure the reason is in the buffer.
    virtual int control_music_playout(const vesk_soundpack_rpc::music_playout_data &, string_buffer &) { return 1; }
};

// Where the handlers deliver.
struct receive_targets {
    receive_dispatch *dispatch = nullptr;
    receive_message_panels *panels = nullptr;
};

template <class T> class pv_rpc_receive_handler : public vesk_rpc_channel_packet_handler<T> {
  public:
    pv_rpc_receive_handler(const char *service, const receive_targets &targets_in)
        : vesk_rpc_channel_packet_handler<T>(service), targets(targets_in) {}
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &, T &message) override {
        deliver(message);
    }
    virtual void deliver(const T &message) = 0;

  protected:
    receive_targets targets;
};

// Registers a handler for every service the service table lists from the
// server as a packet. Returns 1 when every one was registered; a service
// without a handler for its message type is logged and gives 0.
int register_receive_handlers(vesk_rpc_channel_interface &channel, const receive_targets &targets);
// The full type name of the message the client's handler of a service
// decodes; empty when the client has no handler for it.
std::string receive_handler_message_type(const char *service);

// What the connection (the client's RPC socket) is told by the callback.
class receive_connect_reports {
  public:
    virtual ~receive_connect_reports() = default;
    // Status 4 of the connection: the version is sent next.
    virtual void channel_authenticated() = 0;
    // The socket's start_connection_failed: status 1, then the transport
    // fails with the reason.
    virtual void connect_failed(const char *reason) = 0;
};

// The user pointer of rpc_channel_connected_callback.
struct receive_connect_context {
    receive_targets targets;
    receive_connect_reports *reports = nullptr;
};

// What a client channel does when its connection attempt ends: on failure
// the socket is failed with the channel's reason (a refused login is told
// apart from a network failure by it); on success the status is reported
// and the handlers are registered on the stack's interface.
void receive_channel_connected(receive_connect_context *context, rpc_channel_stack *stack,
                               const char *server_user_name, const char *failure_reason);

// The connect callback given to every client RPC socket; it works on the
// context set here (the main window's, one per process).
class vesk_server_rpc_socket;
void set_receive_connect_context(receive_connect_context *context);
void rpc_channel_connected_callback(vesk_server_rpc_socket *socket, const char *server_user_name,
                                    const char *failure_reason);
