// The client's connection to the game server.
#include "session/connection_manager.h"

#include "core/log.h"

#include <cstdio>
#include <cstring>

// Sent to the server by send_version_info, together with the uuid.
const char *const client_version_text = "1.102-w32-rc2";
const char *const client_protocol_name = "palVent";

// Only the pointers are stored. factory and resolver are checked for null where they are used.
connection_manager::connection_manager(rpc_link_factory *factory, host_resolver *resolver, connection_events *events)
    : factory(factory), resolver(resolver), events(events) {}

// Returns 1 once a start is under way and 0 otherwise, clearing failure_text first. It refuses
// while a socket is held. An IPv4 lookup is tried first; only if it fails is the IPv6 lookup
// tried, which writes its own address text.
int connection_manager::start_rpc_connect(const char *host, int port) {
    failure_text.clear();
    if (socket) {
        if (log_level > 0)
            log_printf("Error in start_rpc_connect(), connection already in progress?\n");
        return 0;
    }
    // IPv4 first; a name with IPv6 addresses only (or an IPv6 address)
    // connects over IPv6.
    uint32_t address = 0;
    std::string dotted;
    if (host && resolver && resolver->resolve(host, &address)) {
        char text[32];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 255, (address >> 16) & 255,
                      (address >> 8) & 255, address & 255);
        dotted = text;
    } else if (!host || !resolver || !resolver->resolve_ipv6(host, &dotted)) {
        if (log_level > 1)
            log_printf("Error in socket_helper_do_dns_lookup(), dns lookup failed.\n");
        return 0;
    }
    // Host and port are kept even if link creation fails; the two server-key calls use them later.
    host_name = host;
    port_number = port;
    rpc_link *link = factory ? factory->create_link(this, &failure_text) : nullptr;
    if (!link)
        return 0;
    socket = link;
    link->keepalive_miss_count = 0;
    link->close_reason = nullptr;
    if (link->start(host, dotted.c_str(), port))
        return 1;
    // Failed before any network work was under way (no descriptor, network
    // unreachable): nothing stays held, so the next connect can start, and
    // the socket's later close is not reported again.
    const char *why = link->start_failure();
    failure_text = std::string("Unable to connect to remote server (") + (why ? why : "connection start failed") +
                   ").";
    if (log_level > 0)
        log_printf("Error in start_rpc_connect(), connection start failed: %s\n", why ? why : "(unknown)");
    // The socket is cleared and the link marked abandoned before transport_failed runs, so
    // link_closed ignores that link's close.
    socket = nullptr;
    link->abandoned = true;
    link->transport_failed("connection start failed");
    return 0;
}

// Both key calls use the host and port of the last connect attempt, and return 0 before any
// attempt has been made.
int connection_manager::refused_server_key(std::string *pinned, std::string *offered) {
    if (!factory || host_name.empty())
        return 0;
    return factory->refused_server_key(host_name.c_str(), port_number, pinned, offered);
}

int connection_manager::trust_refused_server_key() {
    if (!factory || host_name.empty())
        return 0;
    return factory->trust_refused_server_key(host_name.c_str(), port_number);
}

// Returns 0 when there is no socket, when text is null, or when the text is longer than
// command_limit characters. A text of exactly command_limit characters is sent, with the newline
// added.
int connection_manager::send_command(const char *text) {
    if (!socket) {
        if (log_level > 0)
            log_printf("Error in send_command(), no connection available?\n");
        return 0;
    }
    if (!text)
        return 0;
    // A command that does not fit with its line end is refused whole: sent
    // cut and without "\n" it would run glued to the next command.
    size_t length = std::strlen(text);
    if (length > (size_t)command_limit) {
        if (log_level > 0)
            log_printf("Error in send_command(), command of %zu characters is too long, not sent.\n", length);
        return 0;
    }
    std::string line(text, length);
    line += '\n';
    return socket->send_text_block(line);
}

void connection_manager::send_version_info(const char *uuid) {
    if (!socket) {
        if (log_level > 0)
            log_printf("Error in send_command(), no connection available?\n");
        return;
    }
    socket->send_version_info(client_version_text, uuid ? uuid : "", client_protocol_name);
}

// The socket is cleared before the delayed close, so is_connected turns false at once and a new
// connect may start. The reason parameter is unused.
void connection_manager::close_connection(const char * /*reason*/) {
    if (!socket)
        return;
    rpc_link *link = socket;
    socket = nullptr;
    link->close_delayed("close_connection");
}

// True only when a socket is held and its transport reports connected; a link still starting does
// not count.
bool connection_manager::is_connected() { return socket && socket->is_transport_connected(); }

// Returns 0 when not connected or when the link supplies no figures; otherwise the four outputs
// are filled by the link.
int connection_manager::get_latency(int *observed, int *observed_average, int *peer, int *peer_average) {
    if (!is_connected())
        return 0;
    return socket->get_latency(observed, observed_average, peer, peer_average) ? 1 : 0;
}

// Closes of abandoned links are ignored. The stored reason is taken and cleared before being
// passed to socket_disconnect.
void connection_manager::link_closed(rpc_link *link) {
    if (link->abandoned) {
        if (log_level > 1)
            log_printf("socket_disconnect() - a connection that never started closed.\n");
        return;
    }
    const char *reason = link->close_reason;
    link->close_reason = nullptr;
    socket_disconnect(link, reason);
}

// The close is reported through events using the given reason or a default text. After that, any
// socket still held is cleared and closed.
void connection_manager::socket_disconnect(rpc_link *link, const char *reason) {
    // A socket closed long after it was given up must not tear down a newer
    // connection that the player started meanwhile.
    if (socket && link != socket) {
        if (log_level > 1)
            log_printf("socket_disconnect() - an old connection closed, current one kept.\n");
        return;
    }
    events->close_with_reason(reason ? reason : "Connection to server closed.\n");
    if (socket) {
        rpc_link *closing = socket;
        socket = nullptr;
        closing->close_delayed("socket_disconnect");
    } else if (log_level > 0) {
        log_printf("Error in socket_disconnect(), no connection available?\n");
    }
}

// Status events go out only for the current socket, so a replaced link reports nothing.
void connection_manager::link_connect_success(rpc_link *link) {
    if (link == socket)
        events->connection_status(connection_report::transport_connected, nullptr);
}

void connection_manager::link_connect_failed(rpc_link *link, const char *reason) {
    if (link == socket)
        events->connection_status(connection_report::failed, reason);
    // The failed link is always told of the failure, even when it is no longer the current socket.
    link->transport_failed(nullptr);
}

void connection_manager::link_authenticated(rpc_link *link) {
    if (link == socket)
        events->connection_status(connection_report::authenticated, nullptr);
}

// A success reports the observed ping and resets the miss count. Each failure adds one miss and
// warns until the count reaches keepalive_close_misses; at that point the close reason is set and
// the transport is failed. For example, with a limit of 3, the first two misses warn and the third
// closes.
void connection_manager::keepalive_report(rpc_link *link, bool failed, int observed, int, int, int) {
    if (!failed) {
        events->set_ping(observed);
        link->keepalive_miss_count = 0;
        return;
    }
    link->keepalive_miss_count++;
    if (link->keepalive_miss_count < keepalive_close_misses) {
        events->show_message("Warning - network lag, unable contact server.  Retrying.");
        return;
    }
    link->close_reason = "Network connection timed out.";
    link->transport_failed("rpc keepalive timeout");
}
