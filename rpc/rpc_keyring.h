// The client's key objects, loaded once per process: the root public key and
// the client's key pair. Each comes from the file the configuration names
// (`root_key_file`, `client_key_file`) or, for a null or empty name, from the
// built-in material. The root's private key is never part of the client.
#pragma once

#include "rpc/vrk_key.h"

// The root key; loaded on the first call and kept (null when it failed,
// retried on the next call).
const vrk::key *rpc_root_key(const char *root_key_file);
// The client key pair, the same way.
const vrk::key *rpc_client_key(const char *client_key_file);
// Forgets both (tests, and a configuration change of the key files).
void rpc_keyring_reset();
