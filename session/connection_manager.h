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
    // host is the server's name as the player configured it (the address
    // itself when the player gave one): TLS names and trusts the server by
    // it. 0 when the connection could not even be started; then
    // start_failure tells why.
    virtual int start(const char *host, const char *dotted_address, int port) = 0;
    virtual const char *start_failure() { return nullptr; }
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
    // Given up by the manager before it ever connected; its close is not
    // the player's business.
    bool abandoned = false;
};

class connection_manager;

// Builds a link bound to the manager, and keeps the trusted server keys.
class rpc_link_factory {
  public:
    virtual ~rpc_link_factory() = default;
    // Null with the player's text in *failure when it cannot (a key file
    // that cannot be read).
    virtual rpc_link *create_link(connection_manager *manager, std::string *failure) = 0;
    // The server key refused at the last connect to host:port, and the
    // trusted one it differed from; 1 when there is one.
    virtual int refused_server_key(const char * /*host*/, int /*port*/, std::string * /*pinned*/,
                                   std::string * /*offered*/) {
        return 0;
    }
    // Makes the refused key of host:port the trusted one; 1 on success.
    virtual int trust_refused_server_key(const char * /*host*/, int /*port*/) { return 0; }
};

// IPv4 lookup; address in host order, first octet in the top byte.
class host_resolver {
  public:
    virtual ~host_resolver() = default;
    virtual int resolve(const char *host, uint32_t *address) = 0;
    // After a failed IPv4 lookup: an IPv6 address of host as text (a literal
    // IPv6 address is its own), 1 when there is one.
    virtual int resolve_ipv6(const char * /*host*/, std::string * /*address*/) { return 0; }
};

// The connection status reports to the main window.
enum class connection_report {
    failed = 1,              // transport or channel connect failed
    transport_connected = 2, // TCP and TLS up
    authenticated = 4,       // the channel's handshake succeeded
};

// What the manager tells the main window. reason: the failure text of a
// failed report (null when none is known).
class connection_events {
  public:
    virtual ~connection_events() = default;
    virtual void connection_status(connection_report status, const char *reason) = 0;
    virtual void close_with_reason(const char *reason) = 0;
    virtual void show_message(const char *text) = 0;
    virtual void set_ping(int milliseconds) = 0;
};

extern const char *const client_version_text;  // "1.102-w32-rc2"
extern const char *const client_protocol_name; // "palVent"

class connection_manager {
  public:
    static const int command_limit = 5998; // a 6000-byte buffer holds it and the line end
    static const int keepalive_close_misses = 3;

    connection_manager(rpc_link_factory *factory, host_resolver *resolver, connection_events *events);

    // 1 when the attempt is under way. 0 otherwise: start_failure() is the
    // player's text when the attempt failed for a reason of its own, empty
    // for a refused second connect or a failed name lookup.
    int start_rpc_connect(const char *host, int port);
    const std::string &start_failure() const { return failure_text; }
    // The host and port of the last attempt.
    const std::string &last_host() const { return host_name; }
    int last_port() const { return port_number; }
    // The key the last attempt refused (see rpc_link_factory).
    int refused_server_key(std::string *pinned, std::string *offered);
    int trust_refused_server_key();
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
    void link_connect_failed(rpc_link *link, const char *reason);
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
    std::string failure_text;
    std::string host_name;
    int port_number = 0;
};
