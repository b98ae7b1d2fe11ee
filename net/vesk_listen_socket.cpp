// Listening socket of the accepting side.
#include "net/vesk_listen_socket.h"

#include "core/library_code_notify.h"
#include "net/net_clock.h"
#include "net/socket_errors.h"

vesk_listen_socket::vesk_listen_socket(factory_type f, void *u, SSL_CTX *ctx)
    : vesk_server_socket(0), factory(f), user(u), server_context(ctx) {}

// This listens on IPv4 only. With port 0 the system picks a port, and local_port reads it back
// into bound_port and accept_port. If binding, listening or the nonblocking switch fails, the new
// descriptor is closed; a failed address parse or create returns 0 without a message.
int vesk_listen_socket::listen_on(const char *dotted_quad, int port) {
    sockaddr_in address;
    if (!make_ipv4_address(dotted_quad, port, &address))
        return 0;
    if (!descriptor.create())
        return 0;
    int r = descriptor.bind_and_listen(address, 64);
    if (r != 1 || !descriptor.set_nonblocking()) {
        library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET,
                             "Error in vesk_listen_socket::listen_on(), cannot listen on %s:%d, %s.", dotted_quad,
                             port, socket_error_name(r));
        descriptor.close();
        return 0;
    }
    peer_address = address;
    set_peer_address_text(dotted_quad);
    bound_port = descriptor.local_port();
    accept_port = bound_port;
    return 1;
}

void vesk_listen_socket::read_fd() {
    // This accepts until accept stops succeeding. An interrupted accept is tried again at once. A
    // retryable code (nothing left waiting) ends the pass quietly, and any other code is logged
    // first.
    for (;;) {
        vesk_network_socket accepted;
        sockaddr_in peer;
        int r = descriptor.accept(&accepted, &peer);
        if (r == SOCKET_ERROR_INTERRUPTED)
            continue;
        if (r != 1) {
            if (!socket_error_is_retryable(r))
                library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET,
                                     "Error in vesk_listen_socket::read_fd(), accept failed, %s.",
                                     socket_error_name(r));
            return;
        }
        vesk_server_socket_writeable *s = factory ? factory(bound_port, user) : nullptr;
        // With no factory, or a factory that returns null, the connection is closed at once and
        // the next one is accepted.
        if (!s) {
            accepted.close();
            continue;
        }
        s->accept_connection(accepted, peer, server_context);
    }
}

// This only sets close_time to now; the descriptor stays open until the world reaps the socket.
void vesk_listen_socket::close() { close_time = net_now_seconds(); }
