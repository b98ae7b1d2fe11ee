// Accepting side of the socket world: a listening descriptor whose readable
// moments accept every waiting connection into a new stream socket, made by
// the owner's factory and, with a server context, put through a non-blocking
// TLS accept.
#pragma once

#include "net/vesk_server_socket_writeable.h"

class vesk_listen_socket : public vesk_server_socket {
  public:
    // Makes the socket for one accepted connection (constructed without TLS;
    // accept_connection attaches the server context's TLS object).
    typedef vesk_server_socket_writeable *(*factory_type)(int accept_port, void *user);

    // server_context null: plain TCP. The context stays the caller's and
    // must outlive the accepted sockets.
    vesk_listen_socket(factory_type factory, void *user, SSL_CTX *server_context);

    // Binds to a dotted quad and port (0 picks a free one); 1 on success.
    int listen_on(const char *dotted_quad, int port);
    int port() const { return bound_port; }
    const char *kind_name() override { return "listen"; }
    void read_fd() override;
    // Stops listening; the world reaps the socket at its next read pass.
    void close();

  private:
    factory_type factory;
    void *user;
    SSL_CTX *server_context;
    int bound_port = 0;
};
