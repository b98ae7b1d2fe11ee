// Conversion of the toolkit's text (as UTF-8) into the client's printable
// 8-bit text: printable ASCII plus tab and line ends, everything else
// transliterated, replaced by '.' or dropped.
#pragma once

struct string_buffer;

// Decodes one code point at *p and advances *p past it; 0 at the end.
// Broken sequences yield the bits gathered so far; lead bytes 0xF8..0xFF give '.'.
int utf8_next_code_point(const char **p);

// Appends to the buffer, stopping at its capacity; returns the new length.
int to_client_text(const char *utf8, string_buffer &out);
// Writes at most size - 1 bytes and a terminator; returns the length.
int to_client_text(const char *utf8, char *dest, int size);
