// Fuzz target: an arbitrary peer line (and whatever follows) into the
// negotiation layer in both modes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/log.h"
#include "rpc/vesk_rpc_channel_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    // The client's opening output is drained first, so the fuzzed bytes arrive as the peer's reply
    // to it.
    char out[31996];
    vesk_rpc_channel_base client(vesk_rpc_channel_base::mode_client);
    client.tx_get_bytes(out, sizeof out);
    client.rx_store_bytes(reinterpret_cast<const char *>(data), size);
    client.failure_string();
    rpc_block b;
    // Drains any blocks the bytes produced, so the block path runs too.
    while (client.rx_get_block(b)) {
    }
    vesk_rpc_channel_base server(vesk_rpc_channel_base::mode_server);
    server.rx_store_bytes(reinterpret_cast<const char *>(data), size);
    size_t n = server.tx_get_bytes(out, sizeof out);
    // The server's output, if any, must end in a newline unless it has reached the framing state,
    // after which binary frames follow.
    if (n && out[n - 1] != '\n' && server.get_state() != vesk_rpc_channel_base::st_framing)
        __builtin_trap();
    server.failure_string();
    return 0;
}
