// Frame header encoding and checks.
#include "rpc/frame_header.h"

#include "rpc/rpc_support.h"

// Writes v little-endian, lowest byte first: 0x01020304 becomes the bytes 04 03 02 01.
static void put32(unsigned char *p, uint32_t v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

// The inverse of put32, reading the four bytes lowest first.
static uint32_t get32(const unsigned char *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void frame_header_encode(uint32_t length, uint32_t payload_crc, unsigned char out[frame_header_size]) {
    put32(out, length);
    put32(out + 4, payload_crc);
    // The checksum covers bytes 0 to 7, so it can only be taken after both words are written.
    uint16_t check = frame_header_checksum(out);
    out[8] = (unsigned char)check;
    out[9] = (unsigned char)(check >> 8);
}

uint16_t frame_header_checksum(const unsigned char in[frame_header_size]) {
    // On a received header this is recomputed and compared with frame_header_received_checksum.
    return (uint16_t)(rpc_util::crc32(in, 8) & 0xffff);
}

uint16_t frame_header_received_checksum(const unsigned char in[frame_header_size]) {
    return (uint16_t)(in[8] | in[9] << 8);
}

frame_header frame_header_decode(const unsigned char in[frame_header_size]) {
    return frame_header{get32(in), get32(in + 4)};
}
