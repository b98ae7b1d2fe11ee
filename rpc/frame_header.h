// The 10-byte frame header: payload length, payload CRC-32 and the low 16
// bits of the CRC-32 of the first 8 header bytes, all little-endian.
#pragma once

#include <cstdint>

const int frame_header_size = 10;

struct frame_header {
    uint32_t length;
    uint32_t payload_crc;
};

void frame_header_encode(uint32_t length, uint32_t payload_crc, unsigned char out[frame_header_size]);
// The header checksum that bytes 0 to 7 call for (bytes 8 and 9 on the wire).
uint16_t frame_header_checksum(const unsigned char in[frame_header_size]);
uint16_t frame_header_received_checksum(const unsigned char in[frame_header_size]);
frame_header frame_header_decode(const unsigned char in[frame_header_size]);
