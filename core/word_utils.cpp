// Word utilities.
#include "core/word_utils.h"

#include "core/library_code_notify.h"
#include "core/string_buffer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
// This caps how many characters any word comparison looks at.
const int max_compare = 400;

// Only space, tab and newline separate words, so a carriage return counts as part of a word.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool word_end(char c) { return c == 0 || is_space(c); }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

const char *skip_space(const char *p) {
    while (is_space(*p))
        p++;
    return p;
}
const char *skip_word(const char *p) {
    while (!word_end(*p))
        p++;
    return p;
}
} // namespace

// Case is ignored and each side ends at its first space or terminator, so "Look here" equals
// "LOOK". Two words that agree for all 400 characters count as equal.
int word_equal(const char *a, const char *b) {
    if (!a || !b)
        return 0;
    for (int i = 0; i < max_compare; i++) {
        bool end_a = word_end(a[i]), end_b = word_end(b[i]);
        if (end_a || end_b)
            return end_a && end_b;
        if (lower(a[i]) != lower(b[i]))
            return 0;
    }
    return 1;
}

// Returns how many characters of input's first word match the start of word. It gives 0 when input
// is longer, differs, or starts with a space or terminator. For example, "qu" against "quit" gives
// 2.
int word_prefix(const char *input, const char *word) {
    if (!input || !word)
        return 0;
    int n = 0;
    while (!word_end(input[n])) {
        if (n >= max_compare || word[n] == 0 || lower(input[n]) != lower(word[n]))
            return 0;
        n++;
    }
    return n;
}

int word_abbrev(const char *input, const char *command, int minimum) {
    int n = word_prefix(input, command);
    if (n == 0)
        return 0;
    // Below the minimum, only an exact match of the whole command is accepted. With minimum 3,
    // "qu" against "quit" gives 0, while "q" against "q" gives 1.
    if (minimum > 0 && n < minimum && !word_end(command[n]))
        return 0;
    return n;
}

int word_list_abbrev(const char *input, const char *list, int minimum) {
    if (!input || !list)
        return 0;
    // Each entry of the list is tried in turn. Input is not stripped of leading spaces, so such
    // input matches nothing.
    for (const char *p = skip_space(list); *p; p = skip_space(skip_word(p))) {
        // word_abbrev reads the command up to its own word end.
        if (word_abbrev(input, p, minimum))
            return 1;
    }
    return 0;
}

int word_list_contains(const char *input, const char *list) {
    if (!input || !list)
        return 0;
    const char *word = skip_space(input);
    // Empty input, or input of only spaces, gives 0 rather than matching anything.
    if (word_end(*word))
        return 0;
    for (const char *p = skip_space(list); *p; p = skip_space(skip_word(p)))
        if (word_equal(word, p))
            return 1;
    return 0;
}

const char *next_arg(const char *text) {
    if (!text) {
        library_code_notify("Error in next_arg(), NULL pointer passed in.", NOTIFY_SANITY, SOURCE_VESK_CORE);
        return nullptr;
    }
    // For example, "say  hello there" gives "hello there". A single word, or empty text, gives
    // null.
    const char *p = skip_space(skip_word(skip_space(text)));
    return *p ? p : nullptr;
}

const char *last_arg(const char *text) {
    if (!text) {
        library_code_notify("Error in last_arg(), NULL pointer passed in.", NOTIFY_SANITY, SOURCE_VESK_CORE);
        return nullptr;
    }
    // For empty or all-space text the result is text itself. Otherwise it is the start of the
    // final word, so "a b c" gives "c".
    const char *last = text;
    const char *p = skip_space(text);
    while (*p) {
        last = p;
        p = skip_space(skip_word(p));
    }
    return last;
}

const char *next_line(const char *text) {
    if (!text) {
        library_code_notify("Error in next_line(), NULL pointer passed in.", NOTIFY_SANITY, SOURCE_VESK_CORE);
        return nullptr;
    }
    const char *p = text;
    while (*p && *p != '\n' && *p != '\r')
        p++;
    if (!*p)
        return nullptr;
    // A CR LF or LF CR pair counts as one line break, as does a lone CR or LF. The result is null
    // when there is no break or nothing follows it.
    if ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r'))
        p += 2;
    else
        p += 1;
    return *p ? p : nullptr;
}

int parse_int(const char *text, int *out) {
    if (!text)
        return 0;
    // At most one sign, then at least one digit. Trailing characters are ignored, so "12abc"
    // stores 12 and returns 1, while "+" or " 5" returns 0.
    const char *digits = (text[0] == '+' || text[0] == '-') ? text + 1 : text;
    if (!std::isdigit(static_cast<unsigned char>(digits[0])))
        return 0;
    // out may be null just to test the text. "3000000000" stores 2147483647.
    if (out) {
        // atoi's value without its overflow behaviour: clamp to the int range.
        long long v = std::strtoll(text, nullptr, 10);
        *out = v > 2147483647LL    ? 2147483647
               : v < -2147483648LL ? static_cast<int>(-2147483647 - 1)
                                   : static_cast<int>(v);
    }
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
    size_t n = std::strlen(src);
    // The text fits when its length is less than size: size 6 holds "hello" and its terminator.
    if (n < static_cast<size_t>(size)) {
        std::memcpy(dest, src, n + 1);
        return 1;
    }
    // Longer text is cut to size - 1 characters and still terminated, and the report quotes the
    // whole source text.
    std::memcpy(dest, src, size - 1);
    dest[size - 1] = 0;
    string_buffer report;
    report.append("Error in safe_strcpy(), overflow of dest, size ");
    report.append_int(size);
    report.append(". String was: ->");
    report.append(src);
    report.append("<-");
    library_code_notify(report.text, NOTIFY_SANITY, SOURCE_VESK_CORE);
    return 0;
}
