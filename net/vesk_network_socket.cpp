// Stream socket descriptor wrapper over POSIX sockets.
#include "net/vesk_network_socket.h"

#include "core/library_code_notify.h"
#include "net/dns_cache.h"
#include "net/socket_errors.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// call_once installs the handler exactly once, even if several threads construct wrappers at the
// same time. The function always returns 1.
int check_socket_stack_startup() {
    static std::once_flag once;
    // A peer that resets the connection must never end the process: sends use
    // MSG_NOSIGNAL, and the TLS library writes through write(2), so SIGPIPE
    // is ignored process-wide as well.
    std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
    return 1;
}

// Every construction runs the startup check, so SIGPIPE is ignored before any descriptor exists.
// An fd of -1 means the wrapper holds no descriptor.
vesk_network_socket::vesk_network_socket() {
    check_socket_stack_startup();
    fd = -1;
}

int vesk_network_socket::create(int family) {
    // SOCK_CLOEXEC keeps the descriptor out of programs started through exec.
    int s = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    fd = s;
    return 1;
}

// Returns 0 on success, otherwise the program's error code from last_socket_error, which callers
// compare against the SOCKET_ERROR_ constants.
int vesk_network_socket::connect(const sockaddr_in &address) {
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return 0;
    return last_socket_error();
}

int vesk_network_socket::connect(const sockaddr_in6 &address) {
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return 0;
    return last_socket_error();
}

// Returns the byte count, 0 on the peer's orderly close, or the program's error code. read_step
// treats only values above 0 as bytes.
int vesk_network_socket::receive(void *buffer, int size) {
    ssize_t n = ::recv(fd, buffer, size, 0);
    if (n >= 0)
        return (int)n;
    return last_socket_error();
}

int vesk_network_socket::send(const void *data, int length) {
    // MSG_NOSIGNAL turns a send to a reset peer into an error code instead of a signal.
    ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
    if (n >= 0)
        return (int)n;
    return last_socket_error();
}

void vesk_network_socket::close() {
    if (fd != -1)
        ::close(fd);
    fd = -1;
}

void vesk_network_socket::discard_pending_input() {
    // Reads and throws away at most 64 × 16384 = 1,048,576 bytes without blocking. It stops at the
    // first empty, closed or failed read.
    char scrap[16384];
    for (int i = 0; i < 64 && fd != -1; ++i)
        if (::recv(fd, scrap, sizeof scrap, MSG_DONTWAIT) <= 0)
            break;
}

namespace {

int set_flag(int fd, bool nonblocking) {
    // The flags are read, changed and written back, so every other file status flag is kept.
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return 0;
    flags = nonblocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

} // namespace

int vesk_network_socket::set_blocking() {
    if (set_flag(fd, false))
        return 1;
    library_code_notify("Error in vesk_network_socket::set_blocking(), setting blocking mode failed.",
                        NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
    return 0;
}

int vesk_network_socket::set_nonblocking() {
    if (set_flag(fd, true))
        return 1;
    library_code_notify("Error in vesk_network_socket::set_nonblocking(), setting nonblocking mode failed.",
                        NOTIFY_SOFTFAIL, SOURCE_VESK_SOCKET);
    return 0;
}

// Returns 1 or an error code, unlike set_blocking and set_nonblocking, which return 0 on failure.
int vesk_network_socket::set_nodelay() {
    int one = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0)
        return 1;
    return last_socket_error();
}

int vesk_network_socket::bind_and_listen(const sockaddr_in &address, int backlog) {
    int one = 1;
    // The result of SO_REUSEADDR is not checked; the function returns 1 on success or the error
    // code of bind or listen.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return last_socket_error();
    if (::listen(fd, backlog) != 0)
        return last_socket_error();
    return 1;
}

// Returns 0 when there is no descriptor or getsockname fails. Otherwise it converts the bound port
// back to host order.
int vesk_network_socket::local_port() const {
    sockaddr_in a;
    socklen_t len = sizeof a;
    if (fd == -1 || getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

int vesk_network_socket::accept(vesk_network_socket *accepted, sockaddr_in *peer) {
    socklen_t len = sizeof *peer;
    // accept4 makes the new descriptor nonblocking and close-on-exec in one call. Any descriptor
    // the target wrapper already held is closed first.
    int s = ::accept4(fd, reinterpret_cast<sockaddr *>(peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s < 0)
        return last_socket_error();
    accepted->close();
    accepted->fd = s;
    return 1;
}

// After release the wrapper holds no descriptor, so its close no longer touches the one handed
// out.
int vesk_network_socket::release() {
    int s = fd;
    fd = -1;
    return s;
}

void vesk_network_socket::adopt(int descriptor) {
    close();
    fd = descriptor;
}

// A negative timeout waits without limit. Returns 1 when the descriptor is ready, 0 on timeout, or
// an error code; revents is written only when a pointer is given.
int socket_poll_one(int fd, short events, int timeout_ms, short *revents) {
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, timeout_ms < 0 ? -1 : timeout_ms);
    if (n < 0)
        return last_socket_error();
    if (revents)
        *revents = p.revents;
    return n > 0 ? 1 : 0;
}

int make_ipv4_address(const char *dotted_quad, int port, sockaddr_in *out) {
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons((uint16_t)port);
    uint32_t host_order = 0;
    if (!parse_dotted_quad(dotted_quad, &host_order))
        return 0;
    out->sin_addr.s_addr = htonl(host_order);
    return 1;
}
