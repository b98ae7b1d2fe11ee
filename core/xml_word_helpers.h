// Small text helpers the XML reader and the configuration files need: word
// comparison, argument skipping, integer parsing and bounded copies.
// Kept private to the configuration code until the shared word utilities of
// the core take their place.
#pragma once

#include <cstddef>
#include <cstdio>

namespace xml_words {

// 1 when the first words of a and b are equal ignoring ASCII case (a word ends
// at a blank, tab, line end or the end of the text; 400 characters at most).
int word_equal(const char *a, const char *b);

// Start of the next word after the first one, or null when there is none.
const char *next_arg(const char *text);

// 1 when text starts with a digit or a sign and a digit; the value (clamped
// to the int range) goes to out when out is not null.
int parse_int(const char *text, int *out);

// Copies src into dest of size bytes; 0 with a report when it had to be cut.
int safe_strcpy(char *dest, const char *src, int size);

// One line of at most size - 1 bytes up to '\n', '\r' or a zero byte (consumed,
// not stored); returns the number stored + 1, or 0 at the end of the file.
int fget_line(FILE *file, char *buffer, int size);

} // namespace xml_words
