// Many patterns over one line at a time: plain texts (all of them found in a
// single pass of one automaton over the line, ASCII case folded, the exact
// case checked where a pattern asks for it) and POSIX extended regular
// expressions with bounded work (no back-references, bounded repeat counts,
// at most regex_line_limit bytes of a line, and a pattern whose match took
// longer than regex_time_limit_ms is switched off). A regular expression
// that needs a literal text of three bytes or more is only tried on lines
// where the automaton found that text. Whole blocks of lines can be walked
// in one pass that only tells which lines any rule may apply to.
#pragma once

#include <regex.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the escape sequence at text[at] (ESC [ parameters final, or ESC
// and one byte) ends: the offset just after it, at most length.
size_t escape_end(const char *text, size_t at, size_t length);

// A line's text as shown, without colour codes, carriage returns or line
// feeds, a null byte read as '.'. raw_at (when wanted): raw_at[k] is where
// the k-th plain byte was in raw, raw_at[plain size] the end of the last.
void line_plain_text(const char *raw, size_t length, std::string &plain, std::vector<uint32_t> *raw_at);

struct pattern_hit {
    int id;
    uint32_t start, end; // byte offsets into the line
};

// Where a scan of a line as received may begin: no pattern ends in the
// bytes before `at`, and the automaton stands in `state` there. A walk over
// whole lines hands this over so that the lines it marks are not scanned
// again from their start.
struct scan_start {
    size_t at = 0;
    uint32_t state = 0;
};

// A line of a block that a rule may apply to.
struct marked_line {
    size_t start;    // offset of the line in the block
    scan_start from; // offsets into the line
};

class text_pattern_set {
  public:
    static constexpr size_t regex_line_limit = 4096;
    static constexpr int regex_time_limit_ms = 50;
    static constexpr int most_groups = 10; // $0..$9

    text_pattern_set() = default;
    ~text_pattern_set();
    text_pattern_set(const text_pattern_set &) = delete;
    text_pattern_set &operator=(const text_pattern_set &) = delete;

    // Adds a pattern; its id (0, 1, ...) or -1 with the reason in error.
    // all_hits: every occurrence is reported, not only the first.
    int add(const std::string &pattern, bool regex, bool match_case, bool all_hits, std::string &error);
    // Builds the automaton; call after the last add and before scan.
    void finish();
    void clear();
    bool empty() const { return patterns.empty(); }

    // The hits of every pattern in the line, in no particular order.
    // raw: the line as received, which may hold colour codes, carriage
    // returns, line feeds and null bytes; they are passed over as the plain
    // text would leave them out, and hits are offsets into the line as
    // received. Where a hit spans any of them, or a regular expression has
    // to be tried on a line holding them, false is returned with no hits:
    // the caller then scans the line's plain text.
    // from (raw only): where the walk over the line found its first
    // pattern end; the scan begins there.
    bool scan(const char *text, size_t length, std::vector<pattern_hit> &hits, bool raw = false,
              const scan_start &from = scan_start());
    // Finished lines as received (each ended by '\n'), walked in one pass:
    // the lines where a pattern (a regular expression's gate too) is found,
    // or that hold a null byte, are appended to `marked` in order, each with
    // where a scan of it may begin; every line (from its start) when a
    // regular expression has no gate. The other
    // lines would scan with no hit, so they need no judging. Colour codes and
    // carriage returns are passed over as scan passes over them.
    void mark_lines(const char *text, size_t length, std::vector<marked_line> &marked);
    // The last raw scan met colour codes, line ends or null bytes: the line
    // is not its own plain text.
    bool last_line_had_codes() const { return had_codes; }
    bool any_timed_out() const { return !timed_out.empty(); }
    // The groups of the first match of pattern id ($0 the whole match); plain
    // patterns give only $0. False when it does not match.
    bool groups(int id, const char *text, size_t length, std::vector<std::string> &out);
    // Ids of regular expressions switched off for taking too long since the
    // last call.
    std::vector<int> take_timed_out();
    bool switched_off(int id) const;

    // Checks a pattern without keeping it: empty when it can be used,
    // otherwise why not.
    static std::string check(const std::string &pattern, bool regex, bool match_case);

  private:
    struct entry {
        std::string text; // plain: as given
        bool regex = false;
        bool match_case = false;
        bool all_hits = false;
        bool off = false;
        bool compiled = false;
        int gate = -1;     // regex: the plain pattern that must be in a line it can match
        int gate_for = -1; // plain: the regex this pattern stands guard for (never reported)
        regex_t re;
    };
    // One pass of the automaton over part of a block of lines.
    struct line_walk {
        const unsigned char *bytes;
        size_t begin, at, end, state;
    };
    void build_walk_table(size_t states);
    void walk_fast(line_walk &w, std::vector<marked_line> &marked) const;
    void walk_slowly(line_walk &w, size_t count, std::vector<marked_line> &marked) const;
    void walk_two(line_walk &a, std::vector<marked_line> &a_marked, line_walk &b,
                  std::vector<marked_line> &b_marked) const;
    template <bool raw>
    bool scan_plain(const char *text, size_t length, std::vector<pattern_hit> &hits, const scan_start &from);
    void scan_regex(entry &e, int id, const char *text, size_t length, std::vector<pattern_hit> &hits);

    std::vector<entry> patterns;
    std::vector<int> regex_ids;
    std::vector<int> timed_out;
    // The automaton over byte classes: delta[state * classes + class].
    uint8_t byte_class[256] = {};
    uint16_t class_step[256] = {}; // 2 * byte_class: the scan's step into a row of jump
    uint8_t leaves_root[256] = {}; // bytes that take the automaton out of its root
    // Bytes never in a plain line: ESC and NUL, the line feed, the carriage
    // return (classes of their own, for the walk over whole lines).
    static constexpr uint8_t code_class = 1, line_feed_class = 2, return_class = 3;
    static bool is_code(uint8_t byte_class) { return byte_class >= code_class && byte_class <= return_class; }
    int classes = return_class + 1;
    uint64_t row_reciprocal = 0; // 2^32 / classes, rounded up
    bool ungated_regex = false;  // a regular expression is tried on every line
    std::vector<int32_t> delta;
    std::vector<uint32_t> jump; // delta as the scan reads it (see finish)
    // The automaton as mark_lines reads it: a row of 256 entries per state
    // (the state times 256, the low bit set where it has outputs).
    std::vector<uint32_t> walk_jump;
    static constexpr size_t most_walk_states = 4096;
    bool had_codes = false;
    std::vector<uint32_t> out_first; // per state: first entry in out_ids
    std::vector<uint32_t> out_count;
    std::vector<int32_t> out_ids;
    std::vector<uint32_t> plain_length;
    std::vector<uint32_t> gate_seen; // per pattern: the scan that found its gate
    std::vector<int> regex_due;      // the regular expressions this scan tries
    uint32_t scan_number = 0;
    static constexpr size_t walk_parts = 4;
    std::vector<marked_line> marked_later[walk_parts]; // mark_lines: each part's lines
};
