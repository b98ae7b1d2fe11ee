// The process-wide client TLS context, the server contexts of the accepting
// side, and the text of the TLS library's first queued error.
#pragma once

#include <openssl/ssl.h>

extern const char *const vesk_ssl_cipher_list;

// Creates the client context once; 1 on success (at once on later calls).
int init_ssl();
// The client context, or null before a successful init_ssl.
SSL_CTX *vesk_ssl_client_context();

// A context for accepting TLS connections with the certificate and key in
// the given PEM files; with null names a fresh self-signed certificate and
// key are made in memory. The caller frees it with SSL_CTX_free. Null on
// failure (reported).
SSL_CTX *make_server_ssl_context(const char *cert_file, const char *key_file);

// Takes the first queued TLS library error as text (at most 255 characters)
// and empties the queue. Returns out.
char *ssl_error_text(char *out, int size);
