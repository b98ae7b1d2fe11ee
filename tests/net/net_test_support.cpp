// Network test helpers.
#include "net_test_support.h"

#include "net/ssl_context.h"
#include "net/vesk_server_socket.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawnp so the openssl child inherits the test's environment.
extern char **environ;

void tick_world() {
    read_sockets();
    process_sockets();
    pulse_sockets();
    write_sockets();
}

// done() is checked before every tick and once after the last, so at most max_ticks ticks run.
// With the defaults that is 5000 ticks and roughly 5 s of pauses.
bool tick_until(const std::function<bool()> &done, int max_ticks, int pause_ms) {
    for (int i = 0; i < max_ticks; ++i) {
        if (done())
            return true;
        tick_world();
        if (pause_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
    return done();
}

void recording_socket::read_connected() {
    // Takes at most read_limit bytes per call into a scratch buffer; a smaller read_limit leaves
    // the rest for later readable moments.
    std::vector<char> buffer(read_limit);
    int n = read_fd_raw(buffer.data(), read_limit);
    received.append(buffer.data(), n);
}

// Every call is counted, including the final one that gives nullptr to mean nothing is left.
// Queued bytes go out in consecutive buffers: 40000 bytes give 31996, then 4004, then nullptr.
vesk_socket_buffer *recording_socket::next_outgoing_buffer() {
    buffers_asked++;
    if (taken >= outgoing.size())
        return nullptr;
    vesk_socket_buffer *b = socket_buffer_get();
    size_t n = std::min(outgoing.size() - taken, (size_t)31996);
    std::memcpy(b->data, outgoing.data() + taken, n);
    // n is at most 31996, so the cast to uint16_t keeps the whole length.
    b->length = (uint16_t)n;
    taken += n;
    return b;
}

// The reason is stored ("(null)" when absent) before transport_failed tears the socket down.
void recording_socket::start_connection_failed(const char *reason) {
    connect_failures.push_back(reason ? reason : "(null)");
    transport_failed(reason);
}

// Records the reason, then lets the base class close as usual.
void recording_socket::do_transport_failed_close(const char *reason) {
    transport_failures.push_back(reason ? reason : "(null)");
    vesk_server_socket_writeable::do_transport_failed_close(reason);
}

// Records the reason, then lets the base class close as usual.
void recording_socket::do_delayed_close(const char *reason) {
    delayed_closes.push_back(reason ? reason : "(null)");
    vesk_server_socket_writeable::do_delayed_close(reason);
}

namespace {

// Accept callback of the listener: user is the test_server given at construction. The new socket
// is remembered in accepted, and the test_server never deletes it.
vesk_server_socket_writeable *make_accepted(int accept_port, void *user) {
    test_server *server = static_cast<test_server *>(user);
    recording_socket *s = new recording_socket(accept_port, 0);
    server->accepted.push_back(s);
    return s;
}

// Output and errors of the command are discarded; the exit status goes back to the caller.
int run_quiet(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

} // namespace

test_server::test_server(SSL_CTX *ctx, int port) : context(ctx) {
    listener = new vesk_listen_socket(make_accepted, this, ctx);
    listener->listen_on("127.0.0.1", port);
}

// Each pointer is checked with socket_world_contains before use, because a socket that has already
// closed may no longer be in the socket world.
test_server::~test_server() {
    if (socket_world_contains(listener))
        listener->close();
    for (recording_socket *s : accepted)
        if (socket_world_contains(s))
            s->transport_failed("test end");
}

test_certificate::test_certificate(const char *common_name) {
    // mkdtemp fills in the XXXXXX of templ in place; dir copies the result before templ goes out
    // of scope.
    char templ[] = "/tmp/palvent_net_cert_XXXXXX";
    dir = mkdtemp(templ);
    cert = dir + "/cert.pem";
    key = dir + "/key.pem";
    std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=" +
                          std::string(common_name) + " -addext subjectAltName=DNS:" + common_name +
                          ",IP:127.0.0.1 -keyout " + key + " -out " + cert;
    run_quiet(command);
}

// Makes a new key and certificate request, then signs the request with the authority's certificate
// and key. The extension file supplies the subjectAltName to the signing step.
test_certificate::test_certificate(const char *common_name, const test_certificate &authority) {
    char templ[] = "/tmp/palvent_net_cert_XXXXXX";
    dir = mkdtemp(templ);
    cert = dir + "/cert.pem";
    key = dir + "/key.pem";
    std::string request = dir + "/request.pem", extensions = dir + "/ext.cnf";
    run_quiet("printf 'subjectAltName=DNS:" + std::string(common_name) + ",IP:127.0.0.1\\n' > " + extensions);
    run_quiet("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=" +
              std::string(common_name) + " -keyout " + key + " -out " + request);
    run_quiet("openssl x509 -req -in " + request + " -CA " + authority.cert + " -CAkey " + authority.key +
              " -CAcreateserial -days 2 -extfile " + extensions + " -out " + cert);
}

// Runs after the base constructor has made a leaf in the same folder, and overwrites cert.pem and
// key.pem, so that first key pair is thrown away.
test_authority::test_authority() : test_certificate("palvent-test-ca") {
    // The default certificate is a leaf; an authority needs the CA flag.
    run_quiet("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
              "-subj /CN=palvent-test-ca -addext basicConstraints=critical,CA:TRUE "
              "-addext keyUsage=critical,keyCertSign,cRLSign -keyout " +
              key + " -out " + cert);
}

// Removes the whole temporary folder, including any extra files made in it.
test_certificate::~test_certificate() { run_quiet("rm -rf " + dir); }

// Extracts the certificate's public key, converts it to DER and hashes it with SHA-256. The -r
// output begins with the hex digest, and the first 64 characters are that digest.
std::string openssl_key_fingerprint(const std::string &cert_file) {
    std::string command = "openssl x509 -in " + cert_file +
                          " -pubkey -noout | openssl pkey -pubin -outform DER | "
                          "openssl dgst -sha256 -r";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    char line[256] = {};
    bool read = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return read ? std::string(line).substr(0, 64) : "";
}

// Binding to port 0 lets the kernel choose a free port, which getsockname reports. The socket is
// closed before returning, so the port is not reserved and another process could take it.
int free_loopback_port() {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

namespace {

// true once something listens on 127.0.0.1:port (read from /proc, so that no
// probe connection disturbs the server).
// A connect to [::1]:port succeeds (the server takes it as a client that
// left without a handshake).
bool ipv6_port_answers(int port) {
    // /proc/net/tcp lists only IPv4 sockets, so for [::1] a real connect serves as the probe.
    // Gives false if no socket can be made.
    int s = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons((uint16_t)port);
    a.sin6_addr = in6addr_loopback;
    bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    if (s >= 0)
        close(s);
    return ok;
}

bool port_listening(int port) {
    std::ifstream f("/proc/net/tcp");
    std::string line;
    char wanted[32];
    snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    while (std::getline(f, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, st;
        fields >> slot >> local >> remote >> st;
        // State 0A in /proc/net/tcp is a listening socket.
        if (local == wanted && st == "0A")
            return true;
    }
    return false;
}

} // namespace

// Sets up a temporary file for the child's output and a pipe for its input, spawns openssl
// s_server, then polls for up to about 5 s (500 × 10 ms). port is set only once the server
// listens, so ready() stays false if any step fails.
openssl_server::openssl_server(const test_certificate &cert, const char *tls_version_flag, int wanted_port,
                               bool ipv6) {
    char templ[] = "/tmp/palvent_s_server_XXXXXX";
    int out_fd = mkstemp(templ);
    out_file = templ;
    int in_pipe[2];
    // O_CLOEXEC keeps the child from inheriting the write end. Its stdin is a dup2 copy of the
    // read end, which does not carry the flag.
    if (out_fd < 0 || pipe2(in_pipe, O_CLOEXEC) != 0)
        return;
    // The free port is found on IPv4 loopback even when the server will listen on [::1].
    int candidate = wanted_port ? wanted_port : free_loopback_port();
    std::string accept = (ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(candidate);
    const char *argv[] = {"openssl", "s_server",       "-accept", accept.c_str(),   "-cert", cert.cert.c_str(),
                          "-key",    cert.key.c_str(), "-quiet",  tls_version_flag, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads the pipe as stdin, writes its output to the temporary file, and has its
    // errors sent to /dev/null.
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child;
    if (posix_spawnp(&child, "openssl", &actions, nullptr, const_cast<char **>(argv), environ) == 0)
        pid = child;
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only the write end of the pipe; its copies of the child's ends are closed.
    close(in_pipe[0]);
    close(out_fd);
    stdin_fd = in_pipe[1];
    for (int i = 0; i < 500 && pid > 0; ++i) {
        if (ipv6 ? ipv6_port_answers(candidate) : port_listening(candidate)) {
            port = candidate;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The child is killed and reaped before its stdin closes and its output file is removed.
openssl_server::~openssl_server() {
    kill_now();
    if (stdin_fd >= 0)
        close(stdin_fd);
    unlink(out_file.c_str());
}

// Loops over partial writes and stops quietly on the first error or zero-byte write.
void openssl_server::send(const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(stdin_fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += n;
    }
}

std::string openssl_server::output() const {
    std::ifstream f(out_file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Rereads the whole file on each poll. After about 5 s it returns whatever was read, even if
// shorter than n.
std::string openssl_server::wait_output(size_t n) const {
    std::string text;
    for (int i = 0; i < 500; ++i) {
        text = output();
        if (text.size() >= n)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
}

// waitpid reaps the killed child. Setting pid to -1 makes any later call, such as the
// destructor's, do nothing.
void openssl_server::kill_now() {
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// The seed is mixed by a multiplication so nearby seeds give unrelated streams. Each byte is the
// top 8 bits of a 32-bit linear congruential state, so the same n and seed always give the same
// bytes.
std::string pattern_bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = (char)(x >> 24);
    }
    return s;
}

#include "core/log.h"

// Each network test stops at once if TLS cannot be initialised.
void NetTest::SetUp() { ASSERT_EQ(init_ssl(), 1); }

// Sockets are destroyed before the contexts are freed, so no socket is left holding a freed
// SSL_CTX.
void NetTest::TearDown() {
    destroy_all_sockets();
    for (SSL_CTX *c : contexts)
        SSL_CTX_free(c);
    contexts.clear();
}

// Null file names are passed through unchanged. Only contexts that were made are kept, to be freed
// in TearDown.
SSL_CTX *NetTest::server_context(const char *cert_file, const char *key_file) {
    SSL_CTX *c = make_server_ssl_context(cert_file, key_file);
    if (c)
        contexts.push_back(c);
    return c;
}

// If start_connection fails at once, the client is returned without ticking. Either way the caller
// inspects its counters.
recording_socket *NetTest::connect_client(int port, int use_ssl) {
    recording_socket *client = new recording_socket(0, use_ssl);
    if (!client->start_connection("127.0.0.1", port))
        return client;
    // Waits until either connected_count or connect_failures changes.
    tick_until([&] { return client->connected_count > 0 || !client->connect_failures.empty(); });
    return client;
}

// mkstemp creates the file, which is closed at once, so change_logfile is given a path that
// already exists.
log_capture::log_capture() {
    char templ[] = "/tmp/palvent_net_log_XXXXXX";
    int fd = mkstemp(templ);
    if (fd >= 0)
        close(fd);
    file = templ;
    change_logfile(file.c_str());
}

// The log file is closed before it is unlinked.
log_capture::~log_capture() {
    close_logfile();
    unlink(file.c_str());
}

std::string log_capture::text() const {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
