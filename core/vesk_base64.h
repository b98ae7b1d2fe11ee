// Base64 with the standard alphabet and '=' padding.
#pragma once

struct string_buffer;

// 1 when the whole encoding fit (with its terminator) in dest_size bytes.
int vesk_base64_encode(const void *data, int length, char *dest, int dest_size);
int vesk_base64_encode(const void *data, int length, string_buffer &out);
// Bytes written. Stops at the first '='; characters outside the alphabet
// count as zero bits; 0 when input remains after dest is full.
int vesk_base64_decode(const char *text, void *dest, int dest_size);
