// URL detection around a click, on plain bytes of one screen line.
#include "text/vesk_url_detect.h"

#include <cstring>

namespace {

bool is_url_char(unsigned char c) {
    // Control bytes, space, '!', '"' and every byte from 127 up end a URL, as do the five listed
    // below.
    if (c <= 34 || c >= 127)
        return false;
    return c != '\'' && c != '*' && c != '<' && c != '>' && c != '`';
}

bool starts_with(const char *s, int length, const char *prefix) {
    const int n = int(std::strlen(prefix));
    return length >= n && std::memcmp(s, prefix, size_t(n)) == 0;
}

// Length of a recognised, case-sensitive scheme prefix, or 0 when there is none.
int scheme_length(const char *s, int length) {
    for (const char *scheme : {"http://", "https://", "ftp://"})
        if (starts_with(s, length, scheme))
            return int(std::strlen(scheme));
    return 0;
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit19(char c) { return c >= '1' && c <= '9'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A "." followed by 2-4 lowercase letters, then the end, a "/", or a port
// (":" with a non-zero digit and digits) up to the end or a "/".
bool has_host_ending(const std::string &u) {
    // For example, "x.org/a" and "a.com:8080" pass, while "a.c" (one letter) and "a.comics" (six
    // letters) do not.
    const size_t n = u.size();
    for (size_t i = 0; i < n; i++) {
        if (u[i] != '.')
            continue;
        size_t j = i + 1;
        while (j < n && is_lower(u[j]))
            j++;
        const size_t letters = j - i - 1;
        if (letters < 2 || letters > 4)
            continue;
        if (j == n || u[j] == '/')
            return true;
        if (u[j] == ':' && j + 1 < n && is_digit19(u[j + 1])) {
            size_t k = j + 2;
            while (k < n && is_digit(u[k]))
                k++;
            if (k == n || u[k] == '/')
                return true;
        }
    }
    return false;
}

bool passes_url_test(const std::string &u) {
    if (u.find('.') == std::string::npos)
        return false;
    if (scheme_length(u.data(), int(u.size())) || u.compare(0, 4, "www.") == 0)
        return true;
    if (u.find("..") != std::string::npos)
        return false;
    for (size_t i = 0; i < u.size(); i++)
        if (u[i] == ':' && !(i + 1 < u.size() && is_digit19(u[i + 1])))
            return false;
    const size_t slash = u.find('/');
    if (slash != std::string::npos && slash < u.find('.'))
        return false;
    return has_host_ending(u);
}

// Ends the URL before a closing bracket that closes more than was opened.
int balance_brackets(const char *s, int from, int end) {
    int round = 0, curly = 0, square = 0;
    for (int i = from; i < end; i++) {
        switch (s[i]) {
        case '(':
            round++;
            break;
        case '{':
            curly++;
            break;
        case '[':
            square++;
            break;
        case ')':
            if (--round < 0)
                return i;
            break;
        case '}':
            if (--curly < 0)
                return i;
            break;
        case ']':
            if (--square < 0)
                return i;
            break;
        default:
            break;
        }
    }
    return end;
}

} // namespace

bool find_url_at(const char *line, int length, int offset, url_match &out) {
    if (!line || offset < 0 || offset >= length || !is_url_char((unsigned char)line[offset]))
        return false;
    int start = offset;
    while (!scheme_length(line + start, length - start) && start > 0 && is_url_char((unsigned char)line[start - 1]))
        start--;
    int end = offset;
    while (end < length && is_url_char((unsigned char)line[end]))
        end++;
    // Leading brackets and punctuation, and trailing ",.?", are sentence text rather than URL.
    while (end - start > 1 && std::strchr("(),.?[]{}", line[start]))
        start++;
    while (end - start > 1 && std::strchr(",.?", line[end - 1]))
        end--;
    const int scheme = scheme_length(line + start, end - start);
    int from = start + scheme;
    if (!scheme) {
        const void *slash = std::memchr(line + start, '/', size_t(end - start));
        from = slash ? int(static_cast<const char *>(slash) - line) + 1 : start;
    }
    end = balance_brackets(line, from, end);
    // Trimming may leave the clicked byte outside the URL, which then counts as no match.
    if (offset < start || offset >= end)
        return false;
    std::string url(line + start, size_t(end - start));
    // Without a scheme, an '@' means something like a mail address, which is not taken.
    if (!scheme && url.find('@') != std::string::npos)
        return false;
    if (!passes_url_test(url))
        return false;
    out.start = start;
    out.end = end;
    out.text = url;
    return true;
}

std::string url_for_browser(const std::string &url) {
    // A URL holding any byte that could not be part of a URL is refused whole.
    for (unsigned char c : url)
        if (!is_url_char(c))
            return "";
    if (scheme_length(url.data(), int(url.size())))
        return url;
    // Anything with its own scheme is not ours to open.
    const size_t colon = url.find(':'), dot = url.find('.');
    if (colon != std::string::npos && (dot == std::string::npos || colon < dot))
        return "";
    if (url.empty())
        return "";
    return "http://" + url;
}
