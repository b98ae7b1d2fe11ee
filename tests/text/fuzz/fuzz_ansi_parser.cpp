// Fuzz target: arbitrary game text into the ANSI escape parser.
#include "fuzz_colour_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz_colour_codes::run(parse_ansi_bytes, data, size);
}
