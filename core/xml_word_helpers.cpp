// Word and line helpers used by the XML reader and the configuration files.
#include "core/xml_word_helpers.h"

#include "core/library_code_notify.h"
#include "core/string_buffer.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace xml_words {

namespace {

// is_word_end treats the terminator and '\r' as word ends, so "look\r\n" ends its word at 'k'.
// is_blank is the same set without the terminator, so the skip loops in next_arg stop at the end
// of the text.
int is_word_end(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
int is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

int word_equal(const char *a, const char *b) {
    if (!a || !b)
        return 0;
    // The first position where either side ends decides the result: both ending means equal, and
    // only one ending means a prefix, so "look" against "looks" gives 0. After 400 equal
    // characters the result is 1 without reading further.
    for (int i = 0; i < 400; i++) {
        char ca = a[i], cb = b[i];
        int end_a = is_word_end(ca), end_b = is_word_end(cb);
        if (end_a || end_b)
            return end_a && end_b;
        if (std::tolower(static_cast<unsigned char>(ca)) != std::tolower(static_cast<unsigned char>(cb)))
            return 0;
    }
    return 1;
}

const char *next_arg(const char *text) {
    if (!text) {
        library_code_notify("Error in next_arg(), NULL pointer passed in.", NOTIFY_SANITY, SOURCE_VESK_CORE);
        return nullptr;
    }
    // Skips leading blanks, then the first word, then the blanks after it. For "  get  sword" the
    // result points at "sword"; for "get " the scan reaches the terminator and the result is null.
    while (is_blank(*text))
        text++;
    while (!is_word_end(*text))
        text++;
    while (is_blank(*text))
        text++;
    return *text ? text : nullptr;
}

int parse_int(const char *text, int *out) {
    if (!text)
        return 0;
    const char *p = text;
    int negative = 0;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return 0;
    long long value = 0;
    // Digits stop at the first non-digit, so "12abc" gives 12. The value is held at INT_MAX + 1 so
    // that negation can still reach INT_MIN: "-2147483648" gives INT_MIN, while "99999999999" is
    // clamped to INT_MAX below.
    for (; std::isdigit(static_cast<unsigned char>(*p)); p++) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (out)
        *out = static_cast<int>(value);
    return 1;
}

int safe_strcpy(char *dest, const char *src, int size) {
    if (!dest) {
        library_code_notify("Error in safe_strcpy(), NULL dest.", NOTIFY_SANITY, SOURCE_VESK_CORE);
        return 0;
    }
    if (size <= 0) {
        library_code_notify("Error in safe_strcpy(), dest too short.", NOTIFY_SANITY, SOURCE_VESK_CORE);
        return 0;
    }
    if (!src) {
        dest[0] = 0;
        library_code_notify("Error in safe_strcpy(), NULL src.", NOTIFY_SANITY, SOURCE_VESK_CORE);
        return 0;
    }
    // A source that fits with its terminator is copied whole. For example, "abc" fits size 4; at
    // size 3 dest becomes "ab" and the report quotes the whole source.
    size_t length = std::strlen(src);
    if (length < static_cast<size_t>(size)) {
        std::memcpy(dest, src, length + 1);
        return 1;
    }
    std::memcpy(dest, src, size - 1);
    dest[size - 1] = 0;
    string_buffer report;
    report.printf("Error in safe_strcpy(), overflow of dest, size %d. String was: ->", size);
    report.append(src);
    report.append("<-");
    library_code_notify(report.text, NOTIFY_SANITY, SOURCE_VESK_CORE);
    return 0;
}

int fget_line(FILE *file, char *buffer, int size) {
    if (!file || !buffer || size <= 0)
        return 0;
    // Reading one character before the loop tells the end of the file (0) apart from an empty line
    // (1).
    int c = std::fgetc(file);
    if (c == EOF)
        return 0;
    int stored = 0;
    // Characters beyond size - 1 are still read and dropped, so the next call starts on the
    // following line. A "\r\n" pair ends this line at '\r' and leaves '\n' to end an empty line on
    // the next call.
    while (c != EOF && c != '\n' && c != '\r' && c != 0) {
        if (stored < size - 1)
            buffer[stored++] = static_cast<char>(c);
        c = std::fgetc(file);
    }
    buffer[stored] = 0;
    // The warning is given whenever size - 1 bytes were stored, whether or not more characters
    // followed.
    if (stored == size - 1 && size > 1) {
        library_code_notify("Warning in fget_line(), string overflow.  String was:", NOTIFY_SOFTFAIL, SOURCE_VESK_CORE);
        library_code_notify(buffer, NOTIFY_SOFTFAIL, SOURCE_VESK_CORE);
    }
    return stored + 1;
}

} // namespace xml_words
