// The client's RPC socket: the socket world's RPC socket with the client's
// hooks, reporting to the connection manager; and the factory the manager
// uses to build one.
#pragma once

#include "rpc/vesk_server_rpc_socket.h"
#include "session/connection_manager.h"
#include "session/tagged/receive_dispatch_handlers.h"

class rpc_socket : public vesk_server_rpc_socket, public rpc_link, public receive_connect_reports {
  public:
    // targets: where the packets of the authenticated channel go; read when
    // the channel connects.
    rpc_socket(connection_manager *manager, const vrk::key *own, const vrk::key *root,
               const receive_targets *targets);

    // rpc_link
    int start(const char *host, const char *dotted_address, int port) override;
    const char *start_failure() override { return start_failure_reason(); }
    bool is_transport_connected() override { return state == SOCKET_STATE_CONNECTED; }
    int send_text_block(const std::string &text) override;
    int send_version_info(const char *version, const char *uuid, const char *protocol) override;
    void close_delayed(const char *reason) override { vesk_server_rpc_socket::close_delayed(reason); }
    void transport_failed(const char *reason) override { vesk_server_rpc_socket::transport_failed(reason); }
    int get_latency(int *observed, int *observed_average, int *peer, int *peer_average) override {
        return vesk_server_rpc_socket::get_latency(observed, observed_average, peer, peer_average);
    }

    // Hooks of the socket.
    void do_delayed_close(const char *reason) override;
    void do_transport_failed_close(const char *reason) override;
    void start_connection_success() override;
    void start_connection_failed(const char *reason) override;
    void keepalive_report(int failed, int my_latency, int my_latency_avg, int peer_latency,
                          int peer_latency_avg) override;

    // receive_connect_reports: what the connect callback tells this socket.
    void channel_authenticated() override;
    void connect_failed(const char *reason) override;

  private:
    static void channel_connected(vesk_server_rpc_socket *socket, const char *peer, const char *failure);

    void report_closed();

    connection_manager *manager;
    bool close_reported = false;
    const receive_targets *targets;
    // The transport's own failure text (a refused server key among them),
    // kept for the manager: the connect callback reports only that the
    // connection failed.
    const char *transport_failure = nullptr;
};

class rpc_socket_factory : public rpc_link_factory {
  public:
    // Key files from the system configuration; empty means the built-in keys.
    rpc_socket_factory(std::string root_key_file, std::string client_key_file, const receive_targets *targets);
    rpc_link *create_link(connection_manager *manager, std::string *failure) override;
    int refused_server_key(const char *host, int port, std::string *pinned, std::string *offered) override;
    int trust_refused_server_key(const char *host, int port) override;

  private:
    std::string root_file, client_file;
    const receive_targets *targets;
};

// The player's text for a key file that cannot be used: names the file and
// says why (missing, unreadable, not a key). Empty when the file reads.
std::string key_file_problem(const char *what, const std::string &path);
