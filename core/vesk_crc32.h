// Standard CRC-32 (ISO-HDLC, as zlib computes it), used by the frame checks.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t vesk_crc32(const void *data, size_t length);
// Continues a running CRC; start with 0.
uint32_t vesk_crc32_update(uint32_t crc, const void *data, size_t length);
