// The socket world's own state: the world list and the destruct chain.
// Touched only by the GUI thread.
#pragma once

class vesk_server_socket;

struct socket_world_state {
    vesk_server_socket *world_head = nullptr;
    vesk_server_socket *destruct_head = nullptr;
    int destruct_in_lock = 0;

    void add(vesk_server_socket *socket);
    // Unlinks from the world list; 1 when it was there.
    int unlink(vesk_server_socket *socket);
    // Runs the destructor with destruct_in_lock set.
    void destroy(vesk_server_socket *socket);
    // Unlinked socket: to the destruct chain while referenced, else destroyed.
    void destroy_socket_already_removed(vesk_server_socket *socket);
};

socket_world_state &socket_world();
