// TLS contexts, loopback sockets and the non-blocking stream.
#include "tls_stream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Shared by the server and client contexts.
static const char *const cipher_list = "HIGH:@STRENGTH:!aNULL";

// Reports only the earliest error in OpenSSL's queue, which is why callers clear the queue before
// each TLS call.
static std::string ssl_error_text() {
    char buf[256];
    unsigned long e = ERR_get_error();
    if (!e)
        return "no TLS library error";
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

// Writes certificate and key to one PEM file: a temporary name first, then
// a rename, so a concurrent reader sees a whole pair or none.
static void save_pem(const char *path, X509 *cert, EVP_PKEY *pkey) {
    // If the PEM text cannot be built, nothing is written and any existing file stays as it was.
    BIO *mem = BIO_new(BIO_s_mem());
    if (!mem || !PEM_write_bio_X509(mem, cert) ||
        !PEM_write_bio_PrivateKey(mem, pkey, nullptr, nullptr, 0, nullptr, nullptr)) {
        BIO_free(mem);
        return;
    }
    char *data = nullptr;
    long n = BIO_get_mem_data(mem, &data);
    // The process id in the temporary name keeps two processes from writing the same temporary
    // file.
    std::string tmp = std::string(path) + ".tmp" + std::to_string(getpid());
    // Mode 0600, since the file holds the private key.
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Counts as written only when write() took every byte; a failed close also fails the save.
    bool ok = fd >= 0 && write(fd, data, (size_t)n) == n;
    if (fd >= 0)
        ok = close(fd) == 0 && ok;
    // On any failure the temporary file is removed and path is left untouched.
    if (!ok || rename(tmp.c_str(), path) != 0)
        unlink(tmp.c_str());
    BIO_free(mem);
}

// A self-signed certificate for "localhost", valid for ten years.
static bool self_signed(SSL_CTX *ctx, const char *cache_file) {
    // A 2048-bit RSA key; any null from creation skips straight to the frees, which accept null.
    EVP_PKEY *pkey = EVP_RSA_gen(2048);
    X509 *cert = X509_new();
    bool ok = pkey && cert;
    if (ok) {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        // notBefore is now and notAfter is 3650 days later, 3650 × 86400 = 315360000 seconds.
        X509_gmtime_adj(X509_getm_notAfter(cert), 3650L * 24 * 3600);
        X509_set_pubkey(cert, pkey);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1,
                                   -1, 0);
        // Issuer set to the subject, so the certificate signs itself with its own key.
        X509_set_issuer_name(cert, name);
        ok = X509_sign(cert, pkey, EVP_sha256()) > 0 && SSL_CTX_use_certificate(ctx, cert) == 1 &&
             SSL_CTX_use_PrivateKey(ctx, pkey) == 1;
        // The cache is written only after the context accepted the pair; a failed save is not
        // reported and the context keeps using the pair.
        if (ok && cache_file)
            save_pem(cache_file, cert, pkey);
    }
    // The context holds its own references to the certificate and key, so these frees release only
    // the local ones.
    X509_free(cert);
    EVP_PKEY_free(pkey);
    return ok;
}

// A null key_file reads the key from the certificate file, as in the combined file save_pem
// writes; the final check rejects a key that does not match the certificate.
static bool load_pair(SSL_CTX *ctx, const char *cert_file, const char *key_file) {
    return SSL_CTX_use_certificate_chain_file(ctx, cert_file) == 1 &&
           SSL_CTX_use_PrivateKey_file(ctx, key_file ? key_file : cert_file, SSL_FILETYPE_PEM) == 1 &&
           SSL_CTX_check_private_key(ctx) == 1;
}

SSL_CTX *tls_server_context(const char *cert_file, const char *key_file, std::string &error, const char *cache_file) {
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) {
        error = ssl_error_text();
        return nullptr;
    }
    bool ok = SSL_CTX_set_cipher_list(ctx, cipher_list) == 1;
    // Order: an explicit cert_file, else a readable cache file, else a fresh self-signed pair; a
    // failed explicit load is not followed by generation.
    if (ok && cert_file)
        ok = load_pair(ctx, cert_file, key_file);
    else if (ok && !(cache_file && access(cache_file, R_OK) == 0 && load_pair(ctx, cache_file, cache_file))) {
        // Drops errors from a failed cache load, so a later ssl_error_text() shows the generation
        // error instead.
        ERR_clear_error();
        ok = self_signed(ctx, cache_file);
    }
    if (!ok) {
        error = ssl_error_text();
        SSL_CTX_free(ctx);
        return nullptr;
    }
    // Partial writes let SSL_write return after sending part of a chunk. A moving write buffer
    // allows a retry with a different pointer, which flush() may pass after queue() appends.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return ctx;
}

SSL_CTX *tls_client_context() {
    SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx)
        return nullptr;
    SSL_CTX_set_cipher_list(ctx, cipher_list);
    // The client accepts any server certificate.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return ctx;
}

// Also turns off Nagle's algorithm; failures of fcntl and setsockopt are ignored.
static void set_nonblocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int tcp_listen_loopback(int port, int &bound_port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    // Lets a test server bind again to a port still in TIME_WAIT from an earlier run.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // getsockname reads back the port actually bound, which the kernel picks when port is 0.
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    bound_port = ntohs(a.sin_port);
    set_nonblocking(fd);
    return fd;
}

int tcp_listen_loopback6(int port, int &bound_port) {
    int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons((uint16_t)port);
    a.sin6_addr = in6addr_loopback;
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    bound_port = ntohs(a.sin6_port);
    set_nonblocking(fd);
    return fd;
}

int tcp_connect_loopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The connect blocks, so the socket is set non-blocking only once it is connected.
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    set_nonblocking(fd);
    return fd;
}

// ssl may be null if SSL_new fails; handshake() then reports it, and the descriptor is still owned
// and closed by this object.
tls_stream::tls_stream(int fd, SSL_CTX *ctx, bool server) : sock(fd), ssl(SSL_new(ctx)), server(server) {
    set_nonblocking(fd);
    if (ssl)
        SSL_set_fd(ssl, fd);
}

tls_stream::~tls_stream() {
    if (ssl) {
        // Shutdown is sent only after a completed handshake; on a non-blocking socket this single
        // call sends the close notice without waiting for the peer's.
        if (done)
            SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    if (sock >= 0)
        close(sock);
}

int tls_stream::handshake() {
    if (done)
        return 1;
    if (!ssl) {
        last_error = "no TLS session";
        return -1;
    }
    // Clears older errors, so SSL_get_error and ssl_error_text see only this call's outcome.
    ERR_clear_error();
    int r = server ? SSL_accept(ssl) : SSL_connect(ssl);
    if (r == 1) {
        done = true;
        return 1;
    }
    int e = SSL_get_error(ssl, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        // Remembered so that wanted_events() also asks for POLLOUT while the handshake waits to
        // write.
        want_write = e == SSL_ERROR_WANT_WRITE;
        return 0;
    }
    last_error = "TLS handshake failed: " + ssl_error_text();
    return -1;
}

long tls_stream::read(char *buffer, size_t size) {
    ERR_clear_error();
    // SSL_read takes an int, so sizes above 2147483647 are capped.
    int r = SSL_read(ssl, buffer, (int)(size > 0x7fffffff ? 0x7fffffff : size));
    if (r > 0)
        return r;
    int e = SSL_get_error(ssl, r);
    // Either wait means no data now; the caller retries on a later poll.
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
        return 0;
    // A clean close from the peer is told apart from a transport or protocol error.
    last_error = e == SSL_ERROR_ZERO_RETURN ? "peer closed" : "read failed: " + ssl_error_text();
    return -1;
}

int tls_stream::flush() {
    // Reset first; set again only if a write blocks below.
    want_write = false;
    while (!out.empty()) {
        ERR_clear_error();
        // Writes at most 64 KiB per call, e.g. 100000 queued bytes go as 65536 then 34464, and any
        // partial write drops only the bytes accepted.
        size_t n = out.size() > 65536 ? 65536 : out.size();
        int r = SSL_write(ssl, out.front(), (int)n);
        if (r > 0) {
            out.drop((size_t)r);
            continue;
        }
        int e = SSL_get_error(ssl, r);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
            want_write = true;
            return 0;
        }
        last_error = "write failed: " + ssl_error_text();
        return -1;
    }
    return 0;
}

// POLLIN is always wanted; POLLOUT only while the handshake waits to write or bytes remain queued.
short tls_stream::wanted_events() const { return (short)(POLLIN | (want_write || !out.empty() ? POLLOUT : 0)); }
