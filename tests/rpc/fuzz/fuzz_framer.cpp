// Fuzz target: arbitrary bytes into the proto framer, split at a point the
// input chooses; every message that comes out must be whole.
#include <cstddef>
#include <cstdint>

#include "core/log.h"
#include "rpc/vesk_proto_framer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    if (size < 1)
        return 0;
    size_t split = data[0] % (size);
    vesk_proto_framer f;
    f.rx_store_framed_bytes(data + 1, (uint32_t)(split > 0 ? split - 0 : 0));
    rpc_block b;
    while (f.take_block(b))
        if (b.length && !b.payload)
            __builtin_trap();
    if (split + 1 < size)
        f.rx_store_framed_bytes(data + 1 + split, (uint32_t)(size - 1 - split));
    while (f.take_block(b))
        if (b.length && !b.payload)
            __builtin_trap();
    f.failure_text();
    return 0;
}
