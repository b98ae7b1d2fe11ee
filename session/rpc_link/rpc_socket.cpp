// The client's RPC socket.
#include "session/rpc_link/rpc_socket.h"

#include "core/log.h"
#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/rpc_keyring.h"

rpc_socket::rpc_socket(connection_manager *manager, const vrk::key *own, const vrk::key *root,
                       rpc_handler_registration registration, void *registration_user)
    : vesk_server_rpc_socket(0, own, root, 1, &rpc_socket::channel_connected), manager(manager),
      registration(registration), registration_user(registration_user) {}

int rpc_socket::start(const char *dotted_address, int port) {
    clear_status_reported();
    return start_connection(dotted_address, port);
}

int rpc_socket::send_text_block(const std::string &text) {
    vesk_client_rpc::text_block message;
    message.set_text(text);
    return iface().tx_send_packet("text_block", message);
}

int rpc_socket::send_version_info(const char *version, const char *uuid, const char *protocol) {
    vesk_client_rpc::version_info message;
    message.set_client_version(version);
    message.set_client_uuid(uuid);
    message.set_client_protocol(protocol);
    return iface().tx_send_packet("versioninfo", message);
}

// A delayed close ends in a transport close at the next writable moment;
// the manager hears of the socket's end once.
void rpc_socket::report_closed() {
    if (close_reported)
        return;
    close_reported = true;
    manager->link_closed(this);
}

void rpc_socket::do_delayed_close(const char *reason) {
    vesk_server_rpc_socket::do_delayed_close(reason);
    report_closed();
}

void rpc_socket::do_transport_failed_close(const char *reason) {
    vesk_server_rpc_socket::do_transport_failed_close(reason);
    report_closed();
}

void rpc_socket::start_connection_success() { manager->link_connect_success(this); }

void rpc_socket::start_connection_failed(const char *) { manager->link_connect_failed(this); }

// The client counts missed rounds itself: two warnings, then the close.
void rpc_socket::keepalive_report(int failed, int my_latency, int my_latency_avg, int peer_latency,
                                  int peer_latency_avg) {
    manager->keepalive_report(this, failed != 0, my_latency, my_latency_avg, peer_latency, peer_latency_avg);
}

void rpc_socket::channel_connected(vesk_server_rpc_socket *socket, const char *, const char *failure) {
    rpc_socket *self = static_cast<rpc_socket *>(socket);
    if (failure) {
        self->start_connection_failed("connection failed");
        return;
    }
    if (self->registration)
        self->registration(self->iface(), self->registration_user);
    self->manager->link_authenticated(self);
}

rpc_socket_factory::rpc_socket_factory(std::string root_key_file, std::string client_key_file,
                                       rpc_handler_registration registration, void *registration_user)
    : root_file(std::move(root_key_file)), client_file(std::move(client_key_file)), registration(registration),
      registration_user(registration_user) {}

rpc_link *rpc_socket_factory::create_link(connection_manager *manager) {
    const vrk::key *own = rpc_client_key(client_file.c_str());
    const vrk::key *root = rpc_root_key(root_file.c_str());
    // The socket belongs to the socket world from here on; it destroys it
    // after it closes.
    return new rpc_socket(manager, own, root, registration, registration_user);
}
