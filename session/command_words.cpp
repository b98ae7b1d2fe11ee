// First-word matching for typed commands.
#include "session/command_words.h"

#include <cctype>
#include <cstring>

namespace {

// Space, tab, newline and carriage return end the first word.
bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A word longer than the keyword fails. A word shorter than minimum fails unless it is the whole
// keyword. An empty word fails. Otherwise the characters are compared ignoring case. For example,
// with keyword "//quit" and minimum 3, "//q" matches and "//" fails; with minimum 6, "//qui"
// fails.
bool prefix_matches(const char *word, int word_length, const char *keyword, int keyword_length,
                    int minimum) {
    if (word_length > keyword_length)
        return false;
    if (word_length < minimum && word_length != keyword_length)
        return false;
    if (word_length == 0)
        return false;
    for (int i = 0; i < word_length; i++)
        if (std::tolower((unsigned char)word[i]) != std::tolower((unsigned char)keyword[i]))
            return false;
    return true;
}

} // namespace

// Counts characters up to the first separator; a null line gives 0.
int command_first_word_length(const char *line) {
    if (!line)
        return 0;
    int n = 0;
    while (line[n] && !is_separator(line[n]))
        n++;
    return n;
}

bool command_word_abbrev(const char *line, const char *keyword, int minimum) {
    if (!line || !keyword)
        return false;
    return prefix_matches(line, command_first_word_length(line), keyword, (int)std::strlen(keyword),
                          minimum);
}

// Keywords are split on spaces only, and each one is tested in turn. For example, with the list
// "connect restart start" and minimum 3, "sta" fails against the first two keywords and matches
// "start".
bool command_word_list_abbrev(const char *line, const char *list, int minimum) {
    if (!line || !list)
        return false;
    int word_length = command_first_word_length(line);
    const char *p = list;
    while (*p) {
        while (*p == ' ')
            p++;
        int n = 0;
        while (p[n] && p[n] != ' ')
            n++;
        if (n && prefix_matches(line, word_length, p, n, minimum))
            return true;
        p += n;
    }
    return false;
}

// Same length and a case-blind match, with no abbreviation allowed; an empty first word never
// matches.
bool command_word_equal(const char *line, const char *keyword) {
    if (!line || !keyword)
        return false;
    int n = command_first_word_length(line);
    if (n != (int)std::strlen(keyword) || n == 0)
        return false;
    for (int i = 0; i < n; i++)
        if (std::tolower((unsigned char)line[i]) != std::tolower((unsigned char)keyword[i]))
            return false;
    return true;
}

// Skips the first word and then every separator after it. When only separators remain, the result
// is null, not an empty string.
const char *command_next_arg(const char *line) {
    if (!line)
        return nullptr;
    const char *p = line + command_first_word_length(line);
    while (*p && is_separator(*p))
        p++;
    return *p ? p : nullptr;
}
