// Fuzz target: arbitrary text into both key text parsers; a key that loads
// must write itself out and read back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/log.h"
#include "rpc/vrk_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.c_str(); // key texts end at the first zero
    vrk::key pub;
    if (vrk::import_public_key_text(pub, text.c_str())) {
        std::string again;
        vrk::key back;
        if (!vrk::export_public_key_text(pub, again) || !vrk::import_public_key_text(back, again.c_str()) ||
            !vrk::same_public_key(pub, back))
            __builtin_trap();
    }
    vrk::key priv;
    vrk::import_private_key_text(priv, text.c_str());
    return 0;
}
