// Fixed-capacity text buffer used to build every message, name and path.
// Appends stop silently at the capacity; an overflow is reported when the
// buffer is reset or ends its life.
#pragma once

struct string_buffer {
    static const int storage_size = 6000;

    char *text;
    int capacity;
    int quiet;
    int length;
    char storage[storage_size];

    string_buffer();
    ~string_buffer();
    string_buffer(const string_buffer &) = delete;
    string_buffer &operator=(const string_buffer &) = delete;

    void init();
    int append(const char *s);
    int append_line(const char *s);
    int append_bytes(const char *s, int n);
    int append_char(char c);
    int append_int(int value);
    int printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void reset();
    int is_overflowed() const { return length >= capacity; }
    const char *c_str() const { return text; }

    // Builds and reports "String Buffer overflow, ..." unless quiet;
    // returns the length of that message.
    int overflow_report();
};
