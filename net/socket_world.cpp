// The socket world's passes, polled with poll(2) and a zero timeout so a
// tick never waits on the network; any number of descriptors is polled.
#include "core/library_code_notify.h"
#include "net/net_clock.h"
#include "net/socket_errors.h"
#include "net/socket_world_state.h"
#include "net/socket_world_ticks.h"
#include "net/vesk_server_socket_writeable.h"

#include <poll.h>
#include <vector>

namespace {

// The one socket world; every pass, busy check and count walks its lists.
socket_world_state world;

// Reused between passes so a tick allocates nothing once warmed up.
std::vector<pollfd> poll_set;

// A socket was readable (or had TLS bytes) in the last read pass.
bool read_activity = false;

// Zero-timeout poll of poll_set, retried at once while interrupted. 1 on
// success; on failure reports and returns 0.
int poll_now(const char *failure_text) {
    // With a zero timeout, poll returns at once with whatever is ready. An interrupted poll is
    // retried without limit.
    for (;;) {
        int n = ::poll(poll_set.data(), poll_set.size(), 0);
        if (n >= 0)
            return 1;
        int code = last_socket_error();
        if (code == SOCKET_ERROR_INTERRUPTED)
            continue;
        library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET, "Error in select: %s",
                             socket_error_name(code));
        library_code_notify(failure_text, NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET);
        return 0;
    }
}

// kind_flags decides the cast, not the dynamic type.
vesk_server_socket_writeable *as_writeable(vesk_server_socket *s) {
    return (s->kind_flags & SOCKET_KIND_WRITEABLE) ? static_cast<vesk_server_socket_writeable *>(s) : nullptr;
}

// Index of fd in poll_set (filled in list order), or -1.
short revents_of(int fd, size_t &cursor) {
    // cursor only moves forward. This works because the caller walks the list in the same order
    // and skips the same sockets as when poll_set was filled. A missing fd runs the cursor to the
    // end, and every later lookup then gives 0.
    while (cursor < poll_set.size() && poll_set[cursor].fd != fd)
        ++cursor;
    return cursor < poll_set.size() ? poll_set[cursor].revents : 0;
}

// Bytes OpenSSL has already taken off the socket are invisible to poll, so they are checked
// separately.
bool has_tls_bytes(vesk_server_socket *s) { return s->ssl && (SSL_pending(s->ssl) > 0 || SSL_has_pending(s->ssl)); }

} // namespace

socket_world_state &socket_world() { return world; }

// Prepends, so the list runs newest first.
void socket_world_state::add(vesk_server_socket *socket) {
    socket->next = world_head;
    world_head = socket;
}

// Walks through the links themselves so the head needs no special case. Returns 0 when socket is
// not in the list.
int socket_world_state::unlink(vesk_server_socket *socket) {
    for (vesk_server_socket **p = &world_head; *p; p = &(*p)->next) {
        if (*p == socket) {
            *p = socket->next;
            socket->next = nullptr;
            return 1;
        }
    }
    return 0;
}

// destruct_in_lock is 1 only while the destructor runs.
void socket_world_state::destroy(vesk_server_socket *socket) {
    destruct_in_lock = 1;
    delete socket;
    destruct_in_lock = 0;
}

// A referenced socket waits on destruct_head for run_destruct_chain. The socket must already be
// out of the world list, because its next link is reused.
void socket_world_state::destroy_socket_already_removed(vesk_server_socket *socket) {
    if (socket->reference_count > 0) {
        socket->next = destruct_head;
        destruct_head = socket;
        return;
    }
    destroy(socket);
}

void read_sockets() {
    int64_t now = net_now_seconds();
    read_activity = false;
    poll_set.clear();
    vesk_server_socket *next = nullptr;
    for (vesk_server_socket *s = world.world_head; s; s = next) {
        next = s->next;
        // A closing socket is never polled. It is freed once its close time has come, and next is
        // saved beforehand.
        if (s->close_time) {
            if (s->close_time <= now) {
                world.unlink(s);
                world.destroy_socket_already_removed(s);
            }
            continue;
        }
        if (s->descriptor.fd != -1)
            poll_set.push_back(pollfd{s->descriptor.fd, POLLIN | POLLPRI, 0});
    }
    // With no descriptors or a failed poll, nothing is read this tick.
    if (poll_set.empty() || !poll_now("Error in read_sockets(), select call failed."))
        return;
    size_t cursor = 0;
    for (vesk_server_socket *s = world.world_head; s; s = next) {
        next = s->next;
        if (s->close_time || s->descriptor.fd == -1)
            continue;
        short ev = revents_of(s->descriptor.fd, cursor);
        // An error or hang-up counts as readable: the read itself then finds
        // the exact reason. Urgent data is the exception condition and is
        // left to write_sockets.
        bool exception = ev & POLLPRI;
        bool readable = ev & (POLLIN | POLLERR | POLLHUP);
        // Pending TLS bytes are read even under POLLPRI; POLLPRI without TLS bytes skips the read.
        if (has_tls_bytes(s) || (!exception && readable)) {
            read_activity = true;
            s->read_fd();
        }
    }
}

// A socket still connecting is only checked for completion, and its input is not processed in this
// pass.
void process_sockets() {
    for (vesk_server_socket *s = world.world_head; s; s = s->next) {
        vesk_server_socket_writeable *w = as_writeable(s);
        if (!w)
            continue;
        if (w->state == SOCKET_STATE_TCP_CONNECTING)
            w->check_connection();
        else
            w->process_input();
    }
}

void pulse_sockets() {
    for (vesk_server_socket *s = world.world_head; s; s = s->next) {
        vesk_server_socket_writeable *w = as_writeable(s);
        if (w)
            w->pulse();
    }
}

void write_sockets() {
    poll_set.clear();
    for (vesk_server_socket *s = world.world_head; s; s = s->next)
        if (as_writeable(s) && s->descriptor.fd != -1)
            poll_set.push_back(pollfd{s->descriptor.fd, POLLOUT | POLLPRI, 0});
    // A failed poll ends the pass before the destruct chain runs.
    if (!poll_set.empty() && !poll_now("Error in write_sockets(), select call failed."))
        return;
    size_t cursor = 0;
    vesk_server_socket *next = nullptr;
    for (vesk_server_socket *s = world.world_head; s; s = next) {
        next = s->next;
        vesk_server_socket_writeable *w = as_writeable(s);
        if (!w || s->descriptor.fd == -1)
            continue;
        short ev = revents_of(s->descriptor.fd, cursor);
        // A pending connect that failed shows as an error: finishing the
        // connect reports it with its own reason.
        if (w->state == SOCKET_STATE_TCP_CONNECTING && (ev & (POLLERR | POLLHUP | POLLOUT)))
            w->check_connection();
        else if (ev & (POLLERR | POLLPRI))
            w->transport_failed("write select exception");
        else if (ev & POLLOUT)
            w->write_fd();
    }
    // Runs after the write pass, so sockets released during the passes can be freed in the same
    // tick.
    run_destruct_chain();
}

// Referenced sockets stay in the chain. A negative count is reported, but the socket is still
// destroyed.
void run_destruct_chain() {
    vesk_server_socket **p = &world.destruct_head;
    while (*p) {
        vesk_server_socket *s = *p;
        if (s->reference_count > 0) {
            p = &s->next;
            continue;
        }
        *p = s->next;
        if (s->reference_count < 0)
            library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_SERVER_SOCKET,
                                 "Error in vesk_server_socket::run_destruct_chain(), got ref count of %d.",
                                 s->reference_count);
        world.destroy(s);
    }
}

namespace {

// A socket is busy while closing. A writeable one with a descriptor is also busy when it is
// neither connected nor idle, when it is requeued, or when TLS bytes wait; any other socket is
// idle.
bool socket_busy(vesk_server_socket *s) {
    if (s->close_time)
        return true;
    vesk_server_socket_writeable *w = as_writeable(s);
    if (!w || s->descriptor.fd == -1)
        return false;
    bool settling = w->state != SOCKET_STATE_CONNECTED && w->state != SOCKET_STATE_IDLE;
    return settling || w->requeued || has_tls_bytes(s);
}

bool world_busy(void *) {
    // read_activity comes from the last read pass, and pending destructs also keep the world busy.
    if (read_activity || world.destruct_head)
        return true;
    for (vesk_server_socket *s = world.world_head; s; s = s->next)
        if (socket_busy(s))
            return true;
    return false;
}

// Appends to descriptors without clearing it.
void world_descriptors(void *, std::vector<int> &descriptors) {
    for (vesk_server_socket *s = world.world_head; s; s = s->next)
        if (s->descriptor.fd != -1)
            descriptors.push_back(s->descriptor.fd);
}

} // namespace

// world_busy and world_descriptors ignore their context pointer, so no state is passed.
tick_source socket_world_tick_source() { return tick_source{world_busy, nullptr, world_descriptors, nullptr}; }

int socket_world_count() {
    int n = 0;
    for (vesk_server_socket *s = world.world_head; s; s = s->next)
        ++n;
    return n;
}

int socket_world_contains(const vesk_server_socket *socket) {
    for (vesk_server_socket *s = world.world_head; s; s = s->next)
        if (s == socket)
            return 1;
    return 0;
}

// Frees every socket at once, ignoring reference counts: first the world list, then the destruct
// chain.
void destroy_all_sockets() {
    while (world.world_head) {
        vesk_server_socket *s = world.world_head;
        world.world_head = s->next;
        world.destroy(s);
    }
    while (world.destruct_head) {
        vesk_server_socket *s = world.destruct_head;
        world.destruct_head = s->next;
        world.destroy(s);
    }
}
