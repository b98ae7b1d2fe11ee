// Stream socket of the socket world: construction, the base notifications
// and the two ways of closing.
#include "net/vesk_server_socket_writeable.h"

#include "core/library_code_notify.h"
#include "core/log.h"
#include "net/net_clock.h"
#include "net/ssl_context.h"

#include <cstdio>
#include <initializer_list>

// Registers with the writeable kind flag, so the world's per-tick and per-second passes and the
// write poll include this socket. A make_ssl_capable failure is only notified: construction still
// completes, and ssl stays null.
vesk_server_socket_writeable::vesk_server_socket_writeable(int port, int use_ssl)
    : vesk_server_socket(SOCKET_KIND_WRITEABLE) {
    accept_port = port;
    reason_text[0] = 0;
    if (use_ssl)
        make_ssl_capable();
}

// The base destructor runs after this one and frees the TLS object and closes the descriptor. Here
// only the buffer held back after a partial write is returned to the pool; socket_buffer_put
// ignores null, so a socket with nothing requeued is fine.
vesk_server_socket_writeable::~vesk_server_socket_writeable() {
    socket_buffer_put(requeued);
    requeued = nullptr;
}

// Only makes the TLS connection object from the client context; it attaches no descriptor and sets
// no side. An existing object is kept and counts as success (1), after a notification. Returns 0
// when no object could be made.
int vesk_server_socket_writeable::make_ssl_capable() {
    if (ssl) {
        library_code_notify("Error in vesk_server_socket_writeable::make_ssl_capable(), socket already SSL enabled.",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
        return 1;
    }
    // A failed init_ssl and a missing client context both end in the same hard-fail path as a
    // failed SSL_new.
    SSL_CTX *ctx = init_ssl() ? vesk_ssl_client_context() : nullptr;
    ssl = ctx ? SSL_new(ctx) : nullptr;
    if (!ssl) {
        library_code_notify("Unable to allocate SSL struct in vesk_server_socket_writeable::make_ssl_capable()!",
                            NOTIFY_HARDFAIL, SOURCE_VESK_SERVER_SOCKET);
        return 0;
    }
    return 1;
}

void vesk_server_socket_writeable::set_server_name(const char *host) {
    // snprintf truncates to 127 characters and always terminates. Null becomes the empty name.
    std::snprintf(server_name, sizeof server_name, "%s", host ? host : "");
}

// The base class takes no text and reports 0.
int vesk_server_socket_writeable::write(const char *) { return 0; }

void vesk_server_socket_writeable::report_connection_accepted() {
    if (log_level > 2)
        library_code_notifyf(NOTIFY_DEBUG, SOURCE_VESK_SERVER_SOCKET, "Connection accepted from '%s' on port %d.",
                             peer_address_text, accept_port);
}

void vesk_server_socket_writeable::start_connection_success() {
    library_code_notify("Error in vesk_server_socket_writeable::start_connection_success(), no handler defined.",
                        NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
}

void vesk_server_socket_writeable::start_connection_failed(const char *) {
    library_code_notify("Error in vesk_server_socket_writeable::start_connection_failed(), no handler defined.",
                        NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
}

// The base class has no latency figures: each non-null output is set to 0 and null pointers are
// skipped.
int vesk_server_socket_writeable::get_latency(int *a, int *b, int *c, int *d) {
    for (int *p : {a, b, c, d})
        if (p)
            *p = 0;
    return 0;
}

void vesk_server_socket_writeable::report_ssl_error_line(int flags, int kind) {
    char text[256];
    library_code_notifyf(flags, SOURCE_VESK_SSL, "%s - from ip '%s', accept port %d, err code %d.",
                         ssl_error_text(text, sizeof text), peer_address_text, accept_port, kind);
}

// close_guard is shared with transport_failed. A nested call made from inside an overridden close
// handler returns at once, so it is dropped rather than queued.
void vesk_server_socket_writeable::close_delayed(const char *reason) {
    if (close_guard)
        return;
    close_guard = 1;
    do_delayed_close(reason);
    close_guard = 0;
}

void vesk_server_socket_writeable::transport_failed(const char *reason) {
    // Logged before the guard check, so a failure swallowed by the guard still appears at log
    // level 3 and above.
    if (log_level > 2)
        library_code_notifyf(NOTIFY_DEBUG, SOURCE_VESK_SERVER_SOCKET, "transport_failed('%s') on '%s'.",
                             reason ? reason : "", peer_address_text);
    if (close_guard)
        return;
    close_guard = 1;
    do_transport_failed_close(reason);
    close_guard = 0;
}

void vesk_server_socket_writeable::do_delayed_close(const char *) {
    // Never postpones an earlier close. For example, with now at 100, later is 110: a pending
    // close_time of 105 is kept, while 0 or 120 becomes 110.
    int64_t later = net_now_seconds() + socket_close_flush_seconds;
    if (!(close_time && close_time < later))
        close_time = later;
    state = SOCKET_STATE_IDLE;
}

void vesk_server_socket_writeable::do_transport_failed_close(const char *) {
    // Closes at once without the flush period, overriding any later close time already set.
    close_time = net_now_seconds();
    state = SOCKET_STATE_IDLE;
}
