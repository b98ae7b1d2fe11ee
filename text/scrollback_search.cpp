// Scrollback search: candidate scans over the arena and the line checks.
#include "text/scrollback_search.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Folds ASCII A..Z to a..z only; every other byte, including those at 128 and above, maps to
// itself.
struct fold_table {
    unsigned char lower[256];
    fold_table() {
        for (int c = 0; c < 256; c++)
            lower[c] = (unsigned char)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
};
const fold_table fold;

unsigned char upper_of(unsigned char c) { return (unsigned char)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// The needle as the scans use it: folded text and the two spellings of its
// first and last byte.
struct needle_bytes {
    std::string text;
    bool match_case;
    unsigned char first_a, first_b, last_a, last_b;

    // search_equal folds only the arena bytes, so the needle is folded here once; callers must
    // pass non-empty text, which search_store checks.
    needle_bytes(const search_query &q) : text(q.text), match_case(q.match_case) {
        if (!match_case)
            for (char &c : text)
                c = char(fold.lower[(unsigned char)c]);
        const unsigned char f = (unsigned char)text.front(), l = (unsigned char)text.back();
        first_a = f;
        last_a = l;
        // For a needle "Orc" without matching case: text "orc", first 'o'/'O', last 'c'/'C'; for a
        // non-letter both spellings are the same byte.
        first_b = match_case ? f : upper_of(f);
        last_b = match_case ? l : upper_of(l);
    }
    // Reads p[0] and p[n-1]; the caller must keep n bytes readable at p.
    bool candidate(const char *p) const {
        const unsigned char f = (unsigned char)p[0], l = (unsigned char)p[text.size() - 1];
        return (f == first_a || f == first_b) && (l == last_a || l == last_b);
    }
    bool at(const char *p) const { return candidate(p) && search_equal(p, text.data(), text.size(), match_case); }
};

#ifdef __SSE2__
// Bit i set when position p + i is a candidate (first and last byte fit).
unsigned candidate_bits(const char *p, const needle_bytes &nb) {
    // The two loads reach p + n + 14 at most; scan_forward and scan_backward only load blocks
    // whose starts are all below `to`, and find() caps `to` at size - n + 1, so both loads end
    // inside the arena.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + nb.text.size() - 1));
    const __m128i first = _mm_or_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(char(nb.first_a))),
                                       _mm_cmpeq_epi8(a, _mm_set1_epi8(char(nb.first_b))));
    const __m128i last = _mm_or_si128(_mm_cmpeq_epi8(z, _mm_set1_epi8(char(nb.last_a))),
                                      _mm_cmpeq_epi8(z, _mm_set1_epi8(char(nb.last_b))));
    // One bit per byte lane where both the first and the last byte fit.
    return unsigned(_mm_movemask_epi8(_mm_and_si128(first, last)));
}
#endif

// Start offsets are searched in [from, to); every match must end by `end`.
// Returns the first start, or `to` when there is none.
uint64_t scan_forward(const char *text, uint64_t from, uint64_t to, const needle_bytes &nb) {
    uint64_t p = from;
#ifdef __SSE2__
    // Whole blocks of 16 starts while they fit below `to`; the scalar loop takes the rest, or
    // everything without SSE2.
    for (; p + 16 <= to; p += 16) {
        unsigned bits = candidate_bits(text + p, nb);
        while (bits) {
            // The lowest set bit is the earliest start in the block; a failed full compare clears
            // it and tries the next.
            const int i = __builtin_ctz(bits);
            if (search_equal(text + p + i, nb.text.data(), nb.text.size(), nb.match_case))
                return p + uint64_t(i);
            bits &= bits - 1;
        }
    }
#endif
    for (; p < to; p++)
        if (nb.at(text + p))
            return p;
    return to;
}

// The last start in [from, to), or `to` when there is none.
uint64_t scan_backward(const char *text, uint64_t from, uint64_t to, const needle_bytes &nb) {
    uint64_t p = to;
#ifdef __SSE2__
    for (; p >= from + 16; p -= 16) {
        unsigned bits = candidate_bits(text + p - 16, nb);
        while (bits) {
            // The highest set bit is the latest start in the block [p - 16, p), which an
            // older-going search wants first.
            const int i = 31 - __builtin_clz(bits);
            if (search_equal(text + p - 16 + i, nb.text.data(), nb.text.size(), nb.match_case))
                return p - 16 + uint64_t(i);
            bits &= ~(1u << i);
        }
    }
#endif
    // Starts left between `from` and the last whole block, taken one by one going down.
    while (p > from) {
        p--;
        if (nb.at(text + p))
            return p;
    }
    return to;
}

struct arena_scan {
    const vesk_line_store &store;
    const needle_bytes &nb;
    const char *text;
    uint64_t size;

    // Line index and offset of a match at arena offset `pos`, when it lies
    // inside one line.
    bool inside_one_line(uint64_t pos, search_hit &hit) const {
        // The arena offset picks the source line; a line the store can no longer give out cannot
        // hold the match.
        const size_t index = store.source_at(pos);
        vesk_line_store::line_view v;
        if (!store.numbered_line(store.first_line_number() + index, v))
            return false;
        const uint64_t start = store.source_pos(index);
        // The match must start at or after the line's start and end within its text; one running
        // over a line end is refused.
        if (pos < start || pos + nb.text.size() > start + v.length)
            return false;
        hit.found = true;
        hit.line = store.first_line_number() + index;
        hit.offset = uint32_t(pos - start);
        hit.length = uint32_t(nb.text.size());
        return true;
    }
    // Matches starting in [from, to): the first, or the last when `older`.
    search_hit find(uint64_t from, uint64_t to, bool older) const {
        search_hit hit;
        const uint64_t n = nb.text.size();
        // A needle longer than the whole arena can match nowhere.
        if (size < n)
            return hit;
        // Every start must leave n bytes: with size 10 and n 3, starts run 0..7 and `to` becomes
        // at most 8.
        to = std::min(to, size - n + 1);
        while (from < to) {
            const uint64_t at = older ? scan_backward(text, from, to, nb) : scan_forward(text, from, to, nb);
            if (at == to)
                break;
            if (inside_one_line(at, hit))
                return hit;
            // A match across a line end: look on past it.
            if (older)
                to = at;
            else
                from = at + 1;
        }
        return search_hit();
    }
};

} // namespace

search_bar_action search_bar_key(const command_key_press &press) {
    switch (press.key) {
    case command_key::enter:
    case command_key::pad_enter:
        return press.shift ? search_bar_action::find_newer : search_bar_action::find_older;
    case command_key::escape:
        return search_bar_action::close;
    default:
        return search_bar_action::none;
    }
}

// With case ignored only `a` is folded: arena "ORC" matches needle "orc", but an unfolded needle
// "Orc" never matches at its 'O'.
bool search_equal(const char *a, const char *needle, size_t n, bool match_case) {
    if (match_case)
        return std::memcmp(a, needle, n) == 0;
    for (size_t i = 0; i < n; i++)
        if (fold.lower[(unsigned char)a[i]] != (unsigned char)needle[i])
            return false;
    return true;
}

search_hit search_store(const vesk_line_store &store, const search_query &query, search_direction direction,
                        const search_hit *from) {
    if (query.text.empty() || !store.arena_text())
        return search_hit();
    const needle_bytes nb(query);
    const arena_scan scan{store, nb, store.arena_text(), store.arena_size()};
    const bool older = direction == search_direction::older;
    // A previous hit counts only while its line is still in the store; otherwise the search starts
    // from the far end as if there were none.
    bool have_from = from && from->found && from->line >= store.first_line_number() &&
                     from->line < store.end_line_number();
    uint64_t at = 0;
    if (have_from) {
        // The arena offset of the previous match's first character.
        at = store.source_pos(size_t(from->line - store.first_line_number())) + from->offset;
        // Older looks only at starts before the previous one, newer only at starts after it, so
        // the same match is not returned at once.
        search_hit hit = older ? scan.find(0, at, true) : scan.find(at + 1, scan.size, false);
        if (hit.found)
            return hit;
    }
    // The second pass covers the whole arena: going older it yields the last match, going newer
    // the first.
    search_hit hit = older ? scan.find(0, scan.size, true) : scan.find(0, scan.size, false);
    // With one match in the arena, both passes end on it: the first finds nothing, the second
    // returns the same match with wrapped set.
    hit.wrapped = hit.found && have_from;
    return hit;
}
