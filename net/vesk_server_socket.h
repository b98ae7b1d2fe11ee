// Base of every socket in the socket world: registration at construction,
// and destruction only by the world once a close time has come.
#pragma once

#include "net/vesk_network_socket.h"

#include <cstdint>
#include <netinet/in.h>
#include <openssl/ssl.h>

// Kind flag of a writeable stream socket (vesk_server_socket_writeable);
// only such sockets get the per-tick and per-second passes and the write poll.
const int SOCKET_KIND_WRITEABLE = 0x10;

class vesk_server_socket {
  public:
    // Links the socket at the head of the world list (add_to_world).
    explicit vesk_server_socket(int kind_flags);
    vesk_server_socket(const vesk_server_socket &) = delete;
    vesk_server_socket &operator=(const vesk_server_socket &) = delete;

    virtual const char *peer_name();
    virtual const char *kind_name();
    // Only the socket world may run this (see run_destruct_chain).
    virtual ~vesk_server_socket();
    // The descriptor is readable (or TLS holds decrypted bytes).
    virtual void read_fd() = 0;

    // Copies with truncation; null becomes empty.
    void set_peer_address_text(const char *text);

    vesk_server_socket *next = nullptr;
    int kind_flags;
    char peer_address_text[20];
    int64_t close_time = 0;
    int accept_port = 0;
    vesk_network_socket descriptor;
    sockaddr_in peer_address;
    int reference_count = 0;
    int64_t connect_deadline = 0;
    SSL *ssl = nullptr;
};

// World passes, in tick order; pulse_sockets only when the seconds counter
// advanced. write_sockets ends by running the destruct chain.
void read_sockets();
void process_sockets();
void pulse_sockets();
void write_sockets();
void run_destruct_chain();

// Number of sockets in the world list (diagnostics and tests).
int socket_world_count();
// 1 when the socket is still in the world list.
int socket_world_contains(const vesk_server_socket *socket);
// Destroys every socket at once (process end and tests).
void destroy_all_sockets();
