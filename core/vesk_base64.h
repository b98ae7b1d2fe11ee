// Base64 with the standard alphabet and '=' padding.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct string_buffer;

// 1 when the whole encoding fit (with its terminator) in dest_size bytes.
int vesk_base64_encode(const void *data, int length, char *dest, int dest_size);
int vesk_base64_encode(const void *data, int length, string_buffer &out);
// Bytes written. Stops at the first '='; characters outside the alphabet
// count as zero bits; 0 when input remains after dest is full.
int vesk_base64_decode(const char *text, void *dest, int dest_size);

// For texts whose bytes must be exactly what was encoded (keys, signatures).
std::string vesk_base64_encode(const void *data, size_t length);
// 1 with the bytes in out when text is well-formed: a non-empty multiple of
// four characters, all from the alphabet, '=' only as the last one or two.
// 0 with out empty otherwise.
int vesk_base64_decode_strict(const std::string &text, std::vector<unsigned char> &out);
