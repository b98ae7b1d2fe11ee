// Socket registration and destruction.
#include "net/vesk_server_socket.h"

#include "core/library_code_notify.h"
#include "net/socket_world_state.h"

#include <cstring>

vesk_server_socket::vesk_server_socket(int kind) : kind_flags(kind) {
    peer_address_text[0] = 0;
    std::memset(&peer_address, 0, sizeof peer_address);
    socket_world().add(this);
}

vesk_server_socket::~vesk_server_socket() {
    if (ssl)
        SSL_free(ssl);
    ssl = nullptr;
    next = nullptr;
    if (!socket_world().destruct_in_lock)
        library_code_notify("CRITICAL ERROR - SOCKET DESTRUCT OUT OF LOCK.", NOTIFY_SOFTFAIL,
                            SOURCE_VESK_SERVER_SOCKET);
    // Closing with unread input makes the system reset the connection, and a
    // reset can destroy what the peer has not read yet of our last output.
    descriptor.discard_pending_input();
    descriptor.close();
}

const char *vesk_server_socket::peer_name() { return peer_address_text; }

const char *vesk_server_socket::kind_name() { return "socket"; }

void vesk_server_socket::set_peer_address_text(const char *text) {
    if (!text)
        text = "";
    std::strncpy(peer_address_text, text, sizeof peer_address_text - 1);
    peer_address_text[sizeof peer_address_text - 1] = 0;
}
