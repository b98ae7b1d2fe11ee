// Rows of the code point to ASCII transliteration, sorted by code point.
#pragma once

struct transliteration_row {
    int code_point;
    const char *ascii;
};

extern const transliteration_row transliteration_rows[];
extern const int transliteration_row_count;

// The row's text for a code point, or null when it has none.
const char *transliteration_lookup(int code_point);
