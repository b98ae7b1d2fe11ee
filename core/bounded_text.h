// Appends into a fixed-capacity, zero-terminated text: the one copy loop
// behind string_buffer and vesk_secure_string. Stops silently at the capacity.
#pragma once

inline int bounded_append(char *text, int &length, int capacity, const char *s) {
    if (!s)
        s = "(null)";
    while (*s && length < capacity)
        text[length++] = *s++;
    text[length] = 0;
    return length;
}

inline int bounded_append_bytes(char *text, int &length, int capacity, const char *s, int n) {
    for (int i = 0; i < n && length < capacity; i++)
        text[length++] = s[i];
    text[length] = 0;
    return length;
}

inline int bounded_append_char(char *text, int &length, int capacity, char c) {
    if (length < capacity)
        text[length++] = c;
    text[length] = 0;
    return length;
}
