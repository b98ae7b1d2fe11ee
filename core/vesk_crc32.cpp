// CRC-32 through zlib.
#include "core/vesk_crc32.h"

#include <zlib.h>

uint32_t vesk_crc32_update(uint32_t crc, const void *data, size_t length) {
    const Bytef *bytes = static_cast<const Bytef *>(data);
    uLong value = crc;
    // zlib takes lengths as uInt, so long inputs go in slices.
    while (length > 0) {
        uInt step = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        value = crc32(value, bytes, step);
        bytes += step;
        length -= step;
    }
    return static_cast<uint32_t>(value);
}

uint32_t vesk_crc32(const void *data, size_t length) { return vesk_crc32_update(0, data, length); }
