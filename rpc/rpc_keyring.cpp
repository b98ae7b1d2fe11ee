// Process-wide key objects of the client.
#include "rpc/rpc_keyring.h"

#include <memory>

namespace {
std::unique_ptr<vrk::key> root_key, client_key;

// A filled slot is returned without reading path, so a different file name takes effect only after
// rpc_keyring_reset.
const vrk::key *load_once(std::unique_ptr<vrk::key> &slot, const char *path, int want_private) {
    if (slot)
        return slot.get();
    std::unique_ptr<vrk::key> k(new vrk::key);
    // On failure the slot stays empty and the partly loaded key is freed, so the next call tries
    // again.
    if (!(want_private ? vrk::load_private_key(*k, path) : vrk::load_public_key(*k, path)))
        return nullptr;
    slot = std::move(k);
    return slot.get();
}
} // namespace

const vrk::key *rpc_root_key(const char *root_key_file) { return load_once(root_key, root_key_file, 0); }
const vrk::key *rpc_client_key(const char *client_key_file) { return load_once(client_key, client_key_file, 1); }

void rpc_keyring_reset() {
    root_key.reset();
    client_key.reset();
}
