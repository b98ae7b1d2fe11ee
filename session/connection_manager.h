// The client's single connection to the game server: starting it, sending
// commands and the version, keepalive warnings and closing.
#pragma once

#include <cstdint>
#include <string>

// One RPC connection as the manager drives it. The real one is the client's
// RPC socket; the socket world destroys it after a close, never its users.
class rpc_link {
  public:
    virtual ~rpc_link() = default;
    virtual int start(const char *dotted_address, int port) = 0;
    // TCP connected and TLS established.
    virtual bool is_transport_connected() = 0;
    virtual int send_text_block(const std::string &text) = 0;
    virtual int send_version_info(const char *version, const char *uuid, const char *protocol) = 0;
    virtual void close_delayed(const char *reason) = 0;
    virtual void transport_failed(const char *reason) = 0;
    // Non-zero when latency data exists.
    virtual int get_latency(int *observed, int *observed_average, int *peer, int *peer_average) = 0;

    int keepalive_miss_count = 0;
    const char *close_reason = nullptr;
};

class connection_manager;

// Builds a link bound to the manager; null when it cannot.
class rpc_link_factory {
  public:
    virtual ~rpc_link_factory() = default;
    virtual rpc_link *create_link(connection_manager *manager) = 0;
};

// IPv4 lookup; address in host order, first octet in the top byte.
class host_resolver {
  public:
    virtual ~host_resolver() = default;
    virtual int resolve(const char *host, uint32_t *address) = 0;
};

// What the manager tells the main window.
class connection_events {
  public:
    virtual ~connection_events() = default;
    virtual void connection_status(int status) = 0;
    virtual void close_with_reason(const char *reason) = 0;
    virtual void show_message(const char *text) = 0;
    virtual void set_ping(int milliseconds) = 0;
};

extern const char *const client_version_text;   // "1.102-w32-rc2"
extern const char *const client_protocol_name;  // "palVent"

class connection_manager {
  public:
    static const int command_limit = 5998; // a 6000-byte buffer holds it and the line end
    static const int keepalive_close_misses = 3;

    connection_manager(rpc_link_factory *factory, host_resolver *resolver, connection_events *events);

    int start_rpc_connect(const char *host, int port);
    // 1 when the command went out (or was queued), 0 when there is no
    // connection or the command is longer than command_limit.
    int send_command(const char *text);
    void send_version_info(const char *uuid);
    void close_connection(const char *reason);
    bool is_connected();
    bool has_socket() const { return socket != nullptr; }
    int get_latency(int *observed, int *observed_average, int *peer, int *peer_average);

    // Hooks of the link.
    void link_closed(rpc_link *link);
    void link_connect_success(rpc_link *link);
    void link_connect_failed(rpc_link *link);
    void link_authenticated(rpc_link *link);
    void keepalive_report(rpc_link *link, bool failed, int observed, int observed_average, int peer,
                          int peer_average);

    rpc_link *current_link() { return socket; }

  private:
    void socket_disconnect(rpc_link *link, const char *reason);

    rpc_link_factory *factory;
    host_resolver *resolver;
    connection_events *events;
    rpc_link *socket = nullptr;
};
