// Fuzz target: arbitrary channel text into the tilde code parser.
#include "fuzz_colour_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz_colour_codes::run(parse_tilde_bytes, data, size);
}
