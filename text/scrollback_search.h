// The scrollback search without the toolkit: finds a text in the line store's
// arena, older or newer than the current match, wrapping round at either end,
// with or without matching case. A match lies inside one source line. Every
// match is named by the line's number (text/vesk_line_store.h), so it stays
// valid across new text, rewrapping and clearing.
//
// Scans run over the arena in one pass: candidates are found sixteen bytes
// at a time by their first and last byte (both cases when case does not
// matter), then compared whole through a folding table. A miss over a
// million lines costs one read of the text.
#pragma once

#include "text/command_line_keys.h"
#include "text/vesk_line_store.h"

#include <cstdint>
#include <string>

struct search_query {
    std::string text;
    bool match_case = false;
};

// "Next" goes up the scrollback, to older text, as the player reads it from
// the bottom; "previous" comes back down to newer text.
enum class search_direction { older, newer };

struct search_hit {
    bool found = false;
    bool wrapped = false; // the search went round an end of the scrollback
    uint64_t line = 0;    // source line number
    uint32_t offset = 0;  // first character in the line
    uint32_t length = 0;
};

// The match in `direction` from `from` (a previous hit; null or not found:
// from the newest end going older, from the oldest end going newer).
search_hit search_store(const vesk_line_store &store, const search_query &query, search_direction direction,
                        const search_hit *from);

// What a key does in the search bar: Enter finds the next (older) match,
// Shift+Enter the previous (newer) one, Escape closes the bar.
enum class search_bar_action { none, find_older, find_newer, close };
search_bar_action search_bar_key(const command_key_press &press);

// Calls f(offset, length) for every match inside one line's text, in order,
// without overlaps.
template <class F> void for_each_match_in(const char *text, uint32_t length, const search_query &query, F f);

// The comparison under the fold: true when `a` matches the needle at `n`
// bytes (the needle already folded).
bool search_equal(const char *a, const char *needle, size_t n, bool match_case);

template <class F> void for_each_match_in(const char *text, uint32_t length, const search_query &query, F f) {
    const size_t n = query.text.size();
    if (!n || !text || length < n)
        return;
    std::string needle = query.text;
    if (!query.match_case)
        for (char &c : needle)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    for (uint32_t i = 0; i + n <= length;) {
        if (search_equal(text + i, needle.data(), n, query.match_case)) {
            f(i, uint32_t(n));
            i += uint32_t(n);
        } else {
            i++;
        }
    }
}
