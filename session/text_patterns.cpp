// Plain patterns through one case-folded automaton (Aho-Corasick over byte
// classes), regular expressions through regcomp/regexec with bounded work.
#include "session/text_patterns.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

inline unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Back-references can make matching take exponential time; repeat counts
// multiply the size of the compiled expression.
std::string bounded_regex_problem(const std::string &p) {
    const long most_repeats = 10000;
    long product = 1;
    bool in_bracket = false;
    for (size_t i = 0; i < p.size(); i++) {
        char c = p[i];
        if (in_bracket) {
            if (c == ']')
                in_bracket = false;
            continue;
        }
        if (c == '\\' && i + 1 < p.size()) {
            if (p[i + 1] >= '1' && p[i + 1] <= '9')
                return "back-references such as \\1 are not allowed";
            i++;
        } else if (c == '[') {
            in_bracket = true;
            if (i + 1 < p.size() && p[i + 1] == ']')
                i++;
        } else if (c == '{') {
            long high = 0;
            size_t j = i + 1;
            while (j < p.size() && p[j] != '}') {
                if (p[j] >= '0' && p[j] <= '9') {
                    long n = 0;
                    while (j < p.size() && p[j] >= '0' && p[j] <= '9' && n <= most_repeats)
                        n = n * 10 + (p[j++] - '0');
                    high = std::max(high, n);
                } else {
                    j++;
                }
            }
            product *= std::max(high, 1L);
            if (product > most_repeats)
                return "repeat counts are too large (at most 10000 in all)";
            i = j;
        }
    }
    return std::string();
}

std::string compile_regex(regex_t &re, const std::string &pattern, bool match_case) {
    std::string problem = bounded_regex_problem(pattern);
    if (!problem.empty())
        return problem;
    int flags = REG_EXTENDED | (match_case ? 0 : REG_ICASE);
    int rc = regcomp(&re, pattern.c_str(), flags);
    if (rc != 0) {
        char text[256];
        regerror(rc, &re, text, sizeof text);
        regfree(&re);
        return text;
    }
    return std::string();
}

// The longest run of literal bytes every match must contain, or "" when
// that is not plain to see (alternatives, or nothing of three bytes). Runs
// inside groups, before a quantifier that allows zero, or in brackets do
// not count.
std::string required_literal(const std::string &p) {
    if (p.find('|') != std::string::npos)
        return std::string();
    std::string best, run;
    auto end_run = [&]() {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    int depth = 0;
    for (size_t i = 0; i < p.size(); i++) {
        char c = p[i];
        char next = i + 1 < p.size() ? p[i + 1] : 0;
        bool optional_next = next == '?' || next == '*' || next == '{';
        if (c == '(') {
            end_run();
            depth++;
        } else if (c == ')') {
            end_run();
            depth = depth > 0 ? depth - 1 : 0;
        } else if (c == '[') {
            end_run();
            size_t j = i + 1;
            if (j < p.size() && p[j] == '^')
                j++;
            if (j < p.size() && p[j] == ']')
                j++;
            while (j < p.size() && p[j] != ']')
                j++;
            i = j;
        } else if (c == '\\') {
            end_run();
            i++; // escapes such as \w stand for classes: not literal
        } else if (std::strchr(".^$*+?{}", c)) {
            end_run();
            if (c == '{')
                while (i < p.size() && p[i] != '}')
                    i++;
        } else if (depth > 0 || optional_next) {
            end_run();
        } else {
            run += c;
            if (next == '+')
                end_run();
        }
    }
    end_run();
    return best.size() >= 3 ? best : std::string();
}

} // namespace

text_pattern_set::~text_pattern_set() { clear(); }

void text_pattern_set::clear() {
    for (entry &e : patterns)
        if (e.compiled)
            regfree(&e.re);
    patterns.clear();
    regex_ids.clear();
    timed_out.clear();
    delta.clear();
    jump.clear();
    out_first.clear();
    out_count.clear();
    out_ids.clear();
    plain_length.clear();
    gate_seen.clear();
    scan_number = 0;
    classes = return_class + 1;
    ungated_regex = false;
    walk_jump.clear();
    std::memset(byte_class, 0, sizeof byte_class);
}

std::string text_pattern_set::check(const std::string &pattern, bool regex, bool match_case) {
    if (pattern.empty())
        return "the pattern is empty";
    if (pattern.find('\0') != std::string::npos)
        return "the pattern holds a null byte";
    if (!regex)
        return std::string();
    regex_t re;
    std::string error = compile_regex(re, pattern, match_case);
    if (error.empty())
        regfree(&re);
    return error;
}

int text_pattern_set::add(const std::string &pattern, bool regex, bool match_case, bool all_hits,
                          std::string &error) {
    if (pattern.empty() || pattern.find('\0') != std::string::npos) {
        error = check(pattern, regex, match_case);
        return -1;
    }
    patterns.emplace_back();
    entry &e = patterns.back();
    e.text = pattern;
    e.regex = regex;
    e.match_case = match_case;
    e.all_hits = all_hits;
    if (regex) {
        error = compile_regex(e.re, pattern, match_case);
        if (!error.empty()) {
            patterns.pop_back();
            return -1;
        }
        e.compiled = true;
        regex_ids.push_back(int(patterns.size() - 1));
    }
    return int(patterns.size() - 1);
}

// The trie of the folded plain patterns, then the failure links folded into
// a full transition table, with each state's outputs (its own and those
// of the states its failure chain reaches).
void text_pattern_set::finish() {
    for (int id : regex_ids) {
        std::string literal = required_literal(patterns[size_t(id)].text);
        if (literal.empty() || patterns[size_t(id)].gate >= 0)
            continue;
        patterns.emplace_back();
        entry &g = patterns.back();
        g.text = literal;
        g.gate_for = id;
        patterns[size_t(id)].gate = int(patterns.size() - 1);
    }
    gate_seen.assign(patterns.size(), 0);
    scan_number = 0;
    ungated_regex = false;
    for (int id : regex_ids)
        ungated_regex = ungated_regex || patterns[size_t(id)].gate < 0;
    std::memset(byte_class, 0, sizeof byte_class);
    classes = return_class + 1;
    for (const entry &e : patterns) {
        if (e.regex)
            continue;
        for (unsigned char c : e.text) {
            unsigned char f = fold(c);
            if (!byte_class[f]) {
                byte_class[f] = uint8_t(classes++);
                if (classes > 255)
                    classes = 255; // more than 254 distinct bytes share the last class
            }
        }
    }
    for (int c = 'A'; c <= 'Z'; c++)
        byte_class[c] = byte_class[c + 32];
    // No plain line holds these bytes, so no pattern that does can match.
    byte_class[0x1b] = byte_class[0] = code_class;
    byte_class[int('\n')] = line_feed_class;
    byte_class[int('\r')] = return_class;
    std::vector<std::vector<int32_t>> own_outputs(1);
    delta.assign(size_t(classes), -1);
    plain_length.assign(patterns.size(), 0);
    for (size_t id = 0; id < patterns.size(); id++) {
        const entry &e = patterns[id];
        if (e.regex)
            continue;
        plain_length[id] = uint32_t(e.text.size());
        int32_t s = 0;
        for (unsigned char c : e.text) {
            size_t at = size_t(s) * size_t(classes) + byte_class[fold(c)];
            if (delta[at] < 0) {
                int32_t n = int32_t(own_outputs.size());
                own_outputs.emplace_back();
                delta.resize(delta.size() + size_t(classes), -1);
                delta[at] = n;
            }
            s = delta[at];
        }
        own_outputs[size_t(s)].push_back(int32_t(id));
    }
    size_t states = own_outputs.size();
    std::vector<int32_t> fail(states, 0);
    std::vector<int32_t> order;
    order.reserve(states);
    for (int c = 0; c < classes; c++) {
        int32_t &t = delta[size_t(c)];
        if (t < 0) {
            t = 0;
        } else {
            fail[size_t(t)] = 0;
            order.push_back(t);
        }
    }
    for (size_t i = 0; i < order.size(); i++) {
        int32_t s = order[i];
        for (int c = 0; c < classes; c++) {
            size_t at = size_t(s) * size_t(classes) + size_t(c);
            int32_t t = delta[at];
            int32_t via_fail = delta[size_t(fail[size_t(s)]) * size_t(classes) + size_t(c)];
            if (t < 0) {
                delta[at] = via_fail;
            } else {
                fail[size_t(t)] = via_fail;
                order.push_back(t);
            }
        }
    }
    out_first.assign(states, 0);
    out_count.assign(states, 0);
    out_ids.clear();
    // Breadth-first order: a state's failure target is complete before it.
    std::vector<int32_t> all_states;
    all_states.push_back(0);
    all_states.insert(all_states.end(), order.begin(), order.end());
    std::vector<std::vector<int32_t>> outputs(states);
    for (int32_t s : all_states) {
        outputs[size_t(s)] = own_outputs[size_t(s)];
        if (s != 0) {
            const std::vector<int32_t> &more = outputs[size_t(fail[size_t(s)])];
            outputs[size_t(s)].insert(outputs[size_t(s)].end(), more.begin(), more.end());
        }
    }
    for (size_t s = 0; s < states; s++) {
        out_first[s] = uint32_t(out_ids.size());
        out_count[s] = uint32_t(outputs[s].size());
        out_ids.insert(out_ids.end(), outputs[s].begin(), outputs[s].end());
    }
    // The scan's table holds every entry of delta twice, side by side: the
    // next state's row offset doubled, with the low bit set when that state
    // has outputs. Either copy is the same, so a state value with its bit
    // set still indexes its row: the next entry is jump[v + 2 * class],
    // with no shift or mask on the way.
    jump.resize(delta.size() * 2);
    for (size_t at = 0; at < delta.size(); at++) {
        uint32_t t = uint32_t(delta[at]);
        jump[2 * at] = jump[2 * at + 1] = (t * uint32_t(classes)) << 1 | (out_count[t] ? 1u : 0u);
    }
    // A code byte leaves the state as it is, marked for the scan to look at.
    for (size_t row = 0; row < delta.size(); row += size_t(classes))
        for (size_t c : {code_class, line_feed_class, return_class})
            jump[2 * (row + c)] = jump[2 * (row + c) + 1] = uint32_t(row) << 1 | 1u;
    build_walk_table(states);
    for (int c = 0; c < 256; c++)
        class_step[c] = uint16_t(2 * byte_class[c]);
    row_reciprocal = ((uint64_t(1) << 32) + uint64_t(classes) - 1) / uint64_t(classes);
}

// The walk over whole lines reads a row of 256 entries per state (no byte
// class to look up on the way), starts each line at the root and passes over
// a carriage return without stopping. An escape sequence met at the root (most
// are: at the start of a line, after a word) is passed over by two rows of its
// own and leads back to the root; met elsewhere it is marked, and the walk
// passes over it with the state kept. Too many states for that much memory:
// every line is judged on its own instead.
void text_pattern_set::build_walk_table(size_t states) {
    walk_jump.clear();
    if (states > most_walk_states)
        return;
    const uint32_t after_escape = uint32_t(states) * 256, in_sequence = after_escape + 256;
    walk_jump.resize((states + 2) * 256 + 1); // +1: a marked state read one entry on
    for (size_t st = 0; st < states; st++) {
        for (int c = 0; c < 256; c++) {
            const uint8_t k = byte_class[c];
            uint32_t entry;
            if (k == line_feed_class) {
                entry = 0;
            } else if (k == return_class) {
                entry = uint32_t(st * 256);
            } else if (k == code_class) {
                entry = st == 0 && c == 0x1b ? after_escape : uint32_t(st * 256) | 1u;
            } else {
                const uint32_t t = uint32_t(delta[st * size_t(classes) + k]);
                entry = t * 256 | (out_count[t] ? 1u : 0u);
            }
            walk_jump[st * 256 + size_t(c)] = entry;
        }
    }
    // As escape_end reads a sequence, never past the line end: ESC and one
    // byte, or ESC '[' up to a final byte (0x40..0x7e).
    for (int c = 0; c < 256; c++) {
        walk_jump[after_escape + size_t(c)] = c == '[' ? in_sequence : 0;
        walk_jump[in_sequence + size_t(c)] = c == '\n' || (c >= 0x40 && c <= 0x7e) ? 0 : in_sequence;
    }
}

size_t escape_end(const char *text, size_t at, size_t length) {
    at++;
    if (at < length && text[at] == '[') {
        at++;
        while (at < length && !(text[at] >= 0x40 && text[at] <= 0x7e))
            at++;
    }
    return at < length ? at + 1 : length;
}

namespace {

// The stretches between escape sequences are copied whole; the carriage
// returns and line feeds among them (most often only the line end) are then
// left out and null bytes read as '.'. The plain length is returned.
size_t drop_line_ends(char *text, size_t length) {
    size_t first = length;
    for (char c : {'\r', '\n', '\0'})
        if (const void *at = std::memchr(text, c, first))
            first = size_t(static_cast<const char *>(at) - text);
    size_t count = first;
    for (size_t i = first; i < length; i++) {
        const char c = text[i];
        text[count] = c ? c : '.';
        count += c != '\r' && c != '\n';
    }
    return count;
}

} // namespace

// Skips "ESC [ parameters final" and two-byte escapes; drops CR and LF.
// raw_at[k] is where the k-th plain byte was in raw, and raw_at[plain size]
// is the end of the last one.
// Without raw_at (every line) the bytes between escapes are copied whole;
// raw_at is wanted only for a highlighted line.
void line_plain_text(const char *raw, size_t length, std::string &plain, std::vector<uint32_t> *raw_at) {
    plain.resize(length);
    char *to = &plain[0];
    size_t count = 0;
    size_t i = 0;
    if (!raw_at) {
        while (i < length) {
            const void *esc = std::memchr(raw + i, 0x1b, length - i);
            const size_t stop = esc ? size_t(static_cast<const char *>(esc) - raw) : length;
            std::memcpy(to + count, raw + i, stop - i);
            count += stop - i;
            i = stop < length ? escape_end(raw, stop, length) : length;
        }
        plain.resize(drop_line_ends(to, count));
        return;
    }
    raw_at->resize(length + 1);
    uint32_t *at = raw_at->data();
    uint32_t after_last = 0;
    while (i < length) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == 0x1b) {
            i = escape_end(raw, i, length);
            continue;
        }
        if (c == '\r' || c == '\n') {
            i++;
            continue;
        }
        at[count] = uint32_t(i);
        to[count++] = c ? char(c) : '.';
        after_last = uint32_t(i + 1);
        i++;
    }
    plain.resize(count);
    at[count] = after_last;
    raw_at->resize(count + 1);
}

namespace {

// The codes among the first `at` bytes of a line as received, as a scan
// from the line start passes over them (an escape sequence whole, a
// carriage return): whether there are any, and where the plain text after
// the last of them begins. No null byte is among them (a walk stops at one).
size_t codes_before(const char *text, size_t at, size_t length, bool &any) {
    size_t plain_from = 0;
    size_t i = 0;
    while (i < at) {
        const void *esc = std::memchr(text + i, 0x1b, at - i);
        const size_t stop = esc ? size_t(static_cast<const char *>(esc) - text) : at;
        if (const void *cr = memrchr(text + i, '\r', stop - i)) {
            any = true;
            plain_from = size_t(static_cast<const char *>(cr) - text) + 1;
        }
        if (!esc)
            break;
        any = true;
        i = plain_from = escape_end(text, stop, length);
    }
    return plain_from;
}

} // namespace

template <bool raw>
bool text_pattern_set::scan_plain(const char *text, size_t length, std::vector<pattern_hit> &hits,
                                  const scan_start &from) {
    had_codes = false;
    if (jump.empty())
        return true;
    const uint32_t *table = jump.data();
    const uint16_t *step = class_step;
    const uint32_t *counts = out_count.data();
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
    const size_t hits_before = hits.size();
    bool gate_found = false;
    size_t plain_from = 0; // raw: hits starting before this span a code byte
    size_t v = 0;          // as wide as an index, so the step needs no widening
    size_t i = 0;
    if (raw && from.at) {
        // The walk passed over the bytes before from.at without a pattern
        // ending there; only their codes are wanted.
        i = std::min(from.at, length);
        v = size_t(from.state) * size_t(classes) << 1;
        plain_from = codes_before(text, i, length, had_codes);
    }
    while (i < length) {
        // Four bytes at a time while none of them ends a pattern or is a
        // code byte; otherwise those four again, one at a time.
        if (i + 4 <= length) {
            size_t v1 = table[v + step[bytes[i]]];
            size_t v2 = table[v1 + step[bytes[i + 1]]];
            size_t v3 = table[v2 + step[bytes[i + 2]]];
            size_t v4 = table[v3 + step[bytes[i + 3]]];
            if (!((v1 | v2 | v3 | v4) & 1)) {
                v = v4;
                i += 4;
                continue;
            }
        }
        for (const size_t block_end = std::min(length, i + 4); i < block_end; i++) {
            v = table[v + step[bytes[i]]];
            if (!(v & 1))
                continue;
            if (is_code(byte_class[bytes[i]])) {
                if (!raw) {
                    v = 0;
                    continue;
                }
                // Colour codes, line ends and null bytes, as the plain text
                // leaves them: the state stays; a null byte reads as '.'.
                had_codes = true;
                if (bytes[i] != 0) {
                    v &= ~size_t(1);
                    if (bytes[i] == 0x1b)
                        i = escape_end(text, i, length) - 1;
                    plain_from = i + 1;
                    continue;
                }
                plain_from = i + 1;
                v = table[(v & ~size_t(1)) + step[static_cast<unsigned char>('.')]];
                if (!(v & 1))
                    continue;
            }
            // The state of a row: (v >> 1) / classes, by a multiplication
            // (exact for every multiple of classes below 2^32).
            const size_t s = size_t((uint64_t(v >> 1) * row_reciprocal) >> 32);
            for (uint32_t k = 0; k < counts[s]; k++) {
                int id = out_ids[out_first[size_t(s)] + k];
                uint32_t end = uint32_t(i + 1);
                uint32_t start = end - plain_length[size_t(id)];
                if (raw && start < plain_from) {
                    hits.resize(hits_before);
                    return false;
                }
                const entry &e = patterns[size_t(id)];
                if (e.gate_for >= 0) {
                    gate_found = true;
                    if (gate_seen[size_t(e.gate_for)] != scan_number) {
                        gate_seen[size_t(e.gate_for)] = scan_number;
                        regex_due.push_back(e.gate_for);
                    }
                    continue;
                }
                if (e.match_case && std::memcmp(text + start, e.text.data(), e.text.size()) != 0)
                    continue;
                hits.push_back(pattern_hit{id, start, end});
            }
        }
    }
    // A regular expression is tried on the plain text only.
    if (raw && had_codes && (gate_found || ungated_regex)) {
        hits.resize(hits_before);
        return false;
    }
    return true;
}

namespace {

// Where an escape sequence at bytes[at] ends within its line: as escape_end
// on the line alone, so never past the line end.
size_t escape_end_in_line(const unsigned char *bytes, size_t at, size_t end) {
    at++;
    if (at < end && bytes[at] == '[') {
        at++;
        while (at < end && bytes[at] != '\n' && !(bytes[at] >= 0x40 && bytes[at] <= 0x7e))
            at++;
    }
    return at < end && bytes[at] != '\n' ? at + 1 : at;
}

// Eight steps of a walk: the state after them, and in marks the low bits
// of all the states on the way (set: one of them was marked).
inline size_t eight_steps(const uint32_t *table, size_t state, const unsigned char *b, size_t &marks) {
    size_t s1 = table[state + b[0]];
    size_t s2 = table[s1 + b[1]];
    size_t s3 = table[s2 + b[2]];
    size_t s4 = table[s3 + b[3]];
    size_t s5 = table[s4 + b[4]];
    size_t s6 = table[s5 + b[5]];
    size_t s7 = table[s6 + b[6]];
    size_t s8 = table[s7 + b[7]];
    marks = s1 | s2 | s3 | s4 | s5 | s6 | s7 | s8;
    return s8;
}

} // namespace

// Byte by byte: a marked state is a colour code to pass over, or a line to
// judge, whose rest need not be walked (it is scanned again whole).
void text_pattern_set::walk_slowly(line_walk &w, size_t count, std::vector<marked_line> &marked) const {
    const size_t stop = std::min(w.end, w.at + count);
    while (w.at < stop) {
        const unsigned char c = w.bytes[w.at];
        const size_t before_byte = w.state;
        w.state = walk_jump[w.state + c];
        if (!(w.state & 1)) {
            w.at++;
        } else if (c == 0x1b) {
            w.state &= ~size_t(1);
            w.at = escape_end_in_line(w.bytes, w.at, w.end);
        } else {
            // A scan of the line begins at this byte, in the state before it
            // (never one of the escape rows: they mark nothing).
            const void *before = memrchr(w.bytes + w.begin, '\n', w.at - w.begin);
            const size_t start = before ? size_t(static_cast<const unsigned char *>(before) - w.bytes) + 1 : w.begin;
            marked.push_back(marked_line{start, scan_start{w.at - start, uint32_t(before_byte >> 8)}});
            const void *nl = std::memchr(w.bytes + w.at, '\n', w.end - w.at);
            w.at = nl ? size_t(static_cast<const unsigned char *>(nl) - w.bytes) + 1 : w.end;
            w.state = 0;
        }
    }
}

// Four bytes at a time while no state among them is marked.
void text_pattern_set::walk_fast(line_walk &w, std::vector<marked_line> &marked) const {
    const uint32_t *table = walk_jump.data();
    while (w.at + 4 <= w.end) {
        const unsigned char *b = w.bytes + w.at;
        const size_t v1 = table[w.state + b[0]];
        const size_t v2 = table[v1 + b[1]];
        const size_t v3 = table[v2 + b[2]];
        const size_t v4 = table[v3 + b[3]];
        if ((v1 | v2 | v3 | v4) & 1) {
            walk_slowly(w, 4, marked);
        } else {
            w.state = v4;
            w.at += 4;
        }
    }
    walk_slowly(w, w.end - w.at, marked);
}

// Two walks side by side, eight bytes of each at a time, until either has
// fewer than eight left.
void text_pattern_set::walk_two(line_walk &a, std::vector<marked_line> &a_marked, line_walk &b,
                                std::vector<marked_line> &b_marked) const {
    const uint32_t *table = walk_jump.data();
    while (a.end - a.at >= 8 && b.end - b.at >= 8) {
        size_t a_marks, b_marks;
        const size_t a_after = eight_steps(table, a.state, a.bytes + a.at, a_marks);
        const size_t b_after = eight_steps(table, b.state, b.bytes + b.at, b_marks);
        if (a_marks & 1) {
            walk_slowly(a, 8, a_marked);
        } else {
            a.state = a_after;
            a.at += 8;
        }
        if (b_marks & 1) {
            walk_slowly(b, 8, b_marked);
        } else {
            b.state = b_after;
            b.at += 8;
        }
    }
}

void text_pattern_set::mark_lines(const char *text, size_t length, std::vector<marked_line> &marked) {
    if (jump.empty() || !length)
        return;
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
    if (ungated_regex || walk_jump.empty()) {
        for (size_t at = 0; at < length;) {
            marked.push_back(marked_line{at, scan_start()});
            const void *nl = std::memchr(bytes + at, '\n', length - at);
            at = nl ? size_t(static_cast<const unsigned char *>(nl) - bytes) + 1 : length;
        }
        return;
    }
    // Parts split at line ends, walked side by side: each step of the
    // automaton waits for the one before, so independent walks keep the
    // processor busy while each waits for its table entry.
    line_walk w[walk_parts];
    size_t from = 0;
    for (size_t k = 0; k < walk_parts; k++) {
        size_t to = length;
        if (k + 1 < walk_parts) {
            const size_t aim = std::max(from, length / walk_parts * (k + 1));
            const void *nl = aim < length ? std::memchr(bytes + aim, '\n', length - aim) : nullptr;
            to = nl ? size_t(static_cast<const unsigned char *>(nl) - bytes) + 1 : length;
        }
        w[k] = line_walk{bytes, from, from, to, 0};
        marked_later[k].clear();
        from = to;
    }
    const uint32_t *table = walk_jump.data();
    // Eight bytes of each at a time while no state among them is marked;
    // otherwise those eight again, byte by byte. The parts' states and
    // places stay in registers: the walks go back to memory only for that.
    static_assert(walk_parts == 4, "the loop below walks four parts");
    size_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    const unsigned char *p0 = bytes + w[0].at, *p1 = bytes + w[1].at, *p2 = bytes + w[2].at, *p3 = bytes + w[3].at;
    const unsigned char *const e0 = bytes + w[0].end, *const e1 = bytes + w[1].end, *const e2 = bytes + w[2].end,
                               *const e3 = bytes + w[3].end;
    auto slowly = [&](size_t k, size_t &state, const unsigned char *&p) {
        w[k].at = size_t(p - bytes);
        w[k].state = state;
        walk_slowly(w[k], 8, marked_later[k]);
        p = bytes + w[k].at;
        state = w[k].state;
    };
    while (e0 - p0 >= 8 && e1 - p1 >= 8 && e2 - p2 >= 8 && e3 - p3 >= 8) {
        size_t m0, m1, m2, m3;
        const size_t n0 = eight_steps(table, s0, p0, m0);
        const size_t n1 = eight_steps(table, s1, p1, m1);
        const size_t n2 = eight_steps(table, s2, p2, m2);
        const size_t n3 = eight_steps(table, s3, p3, m3);
        if (m0 & 1)
            slowly(0, s0, p0);
        else
            s0 = n0, p0 += 8;
        if (m1 & 1)
            slowly(1, s1, p1);
        else
            s1 = n1, p1 += 8;
        if (m2 & 1)
            slowly(2, s2, p2);
        else
            s2 = n2, p2 += 8;
        if (m3 & 1)
            slowly(3, s3, p3);
        else
            s3 = n3, p3 += 8;
    }
    const size_t states[walk_parts] = {s0, s1, s2, s3};
    const unsigned char *const places[walk_parts] = {p0, p1, p2, p3};
    for (size_t k = 0; k < walk_parts; k++) {
        w[k].at = size_t(places[k] - bytes);
        w[k].state = states[k];
    }
    // The parts rarely end together (a marked line is left at once): the
    // two with most left go on side by side while they can.
    for (;;) {
        size_t first = walk_parts, second = walk_parts;
        for (size_t k = 0; k < walk_parts; k++) {
            const size_t left = w[k].end - w[k].at;
            if (left < 16)
                continue;
            if (first == walk_parts || left > w[first].end - w[first].at) {
                second = first;
                first = k;
            } else if (second == walk_parts || left > w[second].end - w[second].at) {
                second = k;
            }
        }
        if (second == walk_parts)
            break;
        walk_two(w[first], marked_later[first], w[second], marked_later[second]);
    }
    for (size_t k = 0; k < walk_parts; k++) {
        walk_fast(w[k], marked_later[k]);
        marked.insert(marked.end(), marked_later[k].begin(), marked_later[k].end());
    }
}

void text_pattern_set::scan_regex(entry &e, int id, const char *text, size_t length, std::vector<pattern_hit> &hits) {
    if (e.off || (e.gate >= 0 && gate_seen[size_t(id)] != scan_number))
        return;
    size_t limit = std::min(length, regex_line_limit);
    size_t at = 0;
    auto began = std::chrono::steady_clock::now();
    while (at <= limit) {
        regmatch_t m[1];
        m[0].rm_so = regoff_t(at);
        m[0].rm_eo = regoff_t(limit);
        int flags = REG_STARTEND | (at > 0 ? REG_NOTBOL : 0);
        if (regexec(&e.re, text, 1, m, flags) != 0)
            break;
        hits.push_back(pattern_hit{id, uint32_t(m[0].rm_so), uint32_t(m[0].rm_eo)});
        if (!e.all_hits)
            break;
        at = size_t(m[0].rm_eo > m[0].rm_so ? m[0].rm_eo : m[0].rm_eo + 1);
    }
    auto spent = std::chrono::steady_clock::now() - began;
    if (spent > std::chrono::milliseconds(regex_time_limit_ms)) {
        e.off = true;
        timed_out.push_back(id);
    }
}

bool text_pattern_set::scan(const char *text, size_t length, std::vector<pattern_hit> &hits, bool raw,
                            const scan_start &from) {
    if (++scan_number == 0) {
        std::fill(gate_seen.begin(), gate_seen.end(), 0);
        scan_number = 1;
    }
    regex_due.clear();
    if (raw ? !scan_plain<true>(text, length, hits, from) : !scan_plain<false>(text, length, hits, from))
        return false;
    // A regular expression whose literal the automaton did not find is not
    // even called; they are tried in the order they were added.
    if (ungated_regex) {
        regex_due.clear();
        for (int id : regex_ids)
            if (patterns[size_t(id)].gate < 0 || gate_seen[size_t(id)] == scan_number)
                regex_due.push_back(id);
    } else if (regex_due.size() > 1) {
        std::sort(regex_due.begin(), regex_due.end());
    }
    for (int id : regex_due)
        if (!patterns[size_t(id)].off)
            scan_regex(patterns[size_t(id)], id, text, length, hits);
    return true;
}

bool text_pattern_set::groups(int id, const char *text, size_t length, std::vector<std::string> &out) {
    out.clear();
    if (id < 0 || size_t(id) >= patterns.size())
        return false;
    entry &e = patterns[size_t(id)];
    if (!e.regex) {
        std::vector<pattern_hit> hits;
        scan_plain<false>(text, length, hits, scan_start());
        for (const pattern_hit &h : hits) {
            if (h.id == id) {
                out.emplace_back(text + h.start, h.end - h.start);
                return true;
            }
        }
        return false;
    }
    if (e.off)
        return false;
    regmatch_t m[most_groups];
    m[0].rm_so = 0;
    m[0].rm_eo = regoff_t(std::min(length, regex_line_limit));
    if (regexec(&e.re, text, most_groups, m, REG_STARTEND) != 0)
        return false;
    for (int g = 0; g < most_groups; g++) {
        if (m[g].rm_so < 0)
            out.emplace_back();
        else
            out.emplace_back(text + m[g].rm_so, size_t(m[g].rm_eo - m[g].rm_so));
    }
    return true;
}

std::vector<int> text_pattern_set::take_timed_out() {
    std::vector<int> out;
    out.swap(timed_out);
    return out;
}

bool text_pattern_set::switched_off(int id) const {
    return id >= 0 && size_t(id) < patterns.size() && patterns[size_t(id)].off;
}
