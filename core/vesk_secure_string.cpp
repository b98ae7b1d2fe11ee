// Heap text buffer that wipes itself.
#include "core/vesk_secure_string.h"

#include "core/bounded_text.h"

#include "core/library_code_notify.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <openssl/crypto.h>

vesk_secure_string::vesk_secure_string(int cap) : capacity(cap > 0 ? cap : 0) {
    text = static_cast<char *>(std::calloc(capacity + 1, 1));
    if (!text) {
        library_code_notify("Error in vesk_secure_string(), allocation failed.", NOTIFY_HARDFAIL, SOURCE_VESK_CORE);
        static char empty[1];
        text = empty;
        capacity = 0;
    }
}

vesk_secure_string::~vesk_secure_string() {
    if (is_overflowed() && capacity > 0)
        overflow_report();
    if (capacity > 0) {
        OPENSSL_cleanse(text, capacity + 1);
        std::free(text);
    }
}

int vesk_secure_string::append(const char *s) { return bounded_append(text, length, capacity, s); }

int vesk_secure_string::append_bytes(const char *s, int n) {
    return bounded_append_bytes(text, length, capacity, s, n);
}

int vesk_secure_string::append_char(char c) { return bounded_append_char(text, length, capacity, c); }

int vesk_secure_string::printf(const char *format, ...) {
    // Formats straight into the remaining storage, so no copy of the secret
    // is left on the stack.
    int room = capacity - length;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text + length, room + 1, format, args);
    va_end(args);
    if (n > 0)
        length += n < room ? n : room;
    text[length] = 0;
    return length;
}

void vesk_secure_string::reset() {
    if (is_overflowed() && capacity > 0)
        overflow_report();
    OPENSSL_cleanse(text, capacity + 1);
    length = 0;
}

// The contents are secret, so unlike string_buffer the report does not quote them.
void vesk_secure_string::overflow_report() {
    if (quiet)
        return;
    library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_CORE, "Secure String overflow, capacity %d.", capacity);
}
