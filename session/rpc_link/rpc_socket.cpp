// The client's RPC socket.
#include "session/rpc_link/rpc_socket.h"

#include "core/log.h"
#include "net/peer_trust.h"
#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/rpc_keyring.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

rpc_socket::rpc_socket(connection_manager *manager, const vrk::key *own, const vrk::key *root,
                       const receive_targets *targets)
    : vesk_server_rpc_socket(0, own, root, 1, &rpc_socket::channel_connected), manager(manager), targets(targets) {}

int rpc_socket::start(const char *host, const char *dotted_address, int port) {
    clear_status_reported();
    set_server_name(host);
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

// The failure goes through the channel stack, which reports a connection's
// outcome exactly once, to the connect callback.
void rpc_socket::start_connection_failed(const char *reason) {
    if (!transport_failure)
        transport_failure = reason;
    vesk_server_rpc_socket::start_connection_failed(reason);
}

// The client counts missed rounds itself: two warnings, then the close.
void rpc_socket::keepalive_report(int failed, int my_latency, int my_latency_avg, int peer_latency,
                                  int peer_latency_avg) {
    manager->keepalive_report(this, failed != 0, my_latency, my_latency_avg, peer_latency, peer_latency_avg);
}

void rpc_socket::channel_authenticated() { manager->link_authenticated(this); }

void rpc_socket::connect_failed(const char *reason) {
    manager->link_connect_failed(this, transport_failure ? transport_failure : reason);
}

void rpc_socket::channel_connected(vesk_server_rpc_socket *socket, const char *peer, const char *failure) {
    rpc_socket *self = static_cast<rpc_socket *>(socket);
    receive_connect_context context;
    if (self->targets)
        context.targets = *self->targets;
    context.reports = self;
    receive_channel_connected(&context, &self->channel_stack(), peer, failure);
}

rpc_socket_factory::rpc_socket_factory(std::string root_key_file, std::string client_key_file,
                                       const receive_targets *targets)
    : root_file(std::move(root_key_file)), client_file(std::move(client_key_file)), targets(targets) {}

std::string key_file_problem(const char *what, const std::string &path) {
    if (path.empty())
        return "";
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string("Unable to read the ") + what + " '" + path + "': " + std::strerror(errno) + ".";
    std::fclose(file);
    return "";
}

rpc_link *rpc_socket_factory::create_link(connection_manager *manager, std::string *failure) {
    // A configured key file that cannot be used stops the connect with a
    // text naming it; the built-in keys (empty setting) are always there.
    const vrk::key *own = rpc_client_key(client_file.c_str());
    const vrk::key *root = rpc_root_key(root_file.c_str());
    std::string problem;
    if (!own)
        problem = key_file_problem("client key file", client_file);
    if (problem.empty() && !root)
        problem = key_file_problem("root key file", root_file);
    if (problem.empty() && (!own || !root)) {
        const std::string &bad = !own ? client_file : root_file;
        problem = bad.empty() ? std::string("Unable to load the built-in keys.")
                              : std::string("The ") + (!own ? "client key file" : "root key file") + " '" + bad +
                                    "' does not hold a valid key.";
    }
    if (!problem.empty()) {
        if (log_level > 0)
            log_printf("Error in create_link(), %s\n", problem.c_str());
        if (failure)
            *failure = problem;
        return nullptr;
    }
    // The socket belongs to the socket world from here on; it destroys it
    // after it closes.
    return new rpc_socket(manager, own, root, targets);
}

int rpc_socket_factory::refused_server_key(const char *host, int port, std::string *pinned, std::string *offered) {
    return peer_trust_refused_key(host, port, pinned, offered);
}

int rpc_socket_factory::trust_refused_server_key(const char *host, int port) {
    return peer_trust_accept_offered_key(host, port);
}
