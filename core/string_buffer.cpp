// Fixed-capacity text buffer.
#include "core/string_buffer.h"

#include "core/bounded_text.h"

#include "core/library_code_notify.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

string_buffer::string_buffer() { init(); }

string_buffer::~string_buffer() {
    if (is_overflowed())
        overflow_report();
    // A pointer kept past the buffer's life reads "(dead)".
    std::memcpy(storage, "(dead)", 7);
}

// One byte of storage is kept back for the terminator; text points into the buffer's own storage.
void string_buffer::init() {
    text = storage;
    capacity = storage_size - 1;
    quiet = 0;
    length = 0;
    storage[0] = 0;
}

int string_buffer::append(const char *s) { return bounded_append(text, length, capacity, s); }

// Copies up to the first newline, which is not copied, or until the capacity is reached, and
// returns the new length.
int string_buffer::append_line(const char *s) {
    if (!s)
        s = "(null)";
    while (*s && *s != '\n' && length < capacity)
        text[length++] = *s++;
    text[length] = 0;
    return length;
}

int string_buffer::append_bytes(const char *s, int n) { return bounded_append_bytes(text, length, capacity, s, n); }

int string_buffer::append_char(char c) { return bounded_append_char(text, length, capacity, c); }

int string_buffer::append_int(int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return append(digits);
}

// The formatted text is cut at 5999 characters before it is appended.
int string_buffer::printf(const char *format, ...) {
    char local[storage_size];
    va_list args;
    va_start(args, format);
    std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    return append(local);
}

// An overflow is reported before the text is dropped, so it is not lost silently.
void string_buffer::reset() {
    if (is_overflowed())
        overflow_report();
    length = 0;
    text[0] = 0;
}

// is_overflowed() is true once length reaches the capacity, so a buffer filled to exactly 5999
// characters is also reported. Up to 100 characters are shown, with bytes outside 32..126 printed
// as '.'.
int string_buffer::overflow_report() {
    if (quiet)
        return 0;
    string_buffer message;
    message.append("String Buffer overflow, first few chars were ->");
    for (int i = 0; i < 100 && i < length; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        message.append_char(c >= 32 && c <= 126 ? static_cast<char>(c) : '.');
    }
    message.append("<-");
    library_code_notify(message.text, NOTIFY_SOFTFAIL, SOURCE_VESK_CORE);
    return message.length;
}
