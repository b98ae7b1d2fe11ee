// ANSI and tilde parsers. Text is gathered in a 1024-byte work buffer and
// handed over when it fills, before a code and at the end of the input.
#include "text/vesk_ansi_parser.h"

#include "core/byte_scan.h"

namespace {

const size_t work_size = 1024;

// What normal-state bytes become: 0 dropped, 1 kept, 2 shown as ".".
struct byte_classes {
    unsigned char of[256];
    unsigned last_kept; // the highest kept byte; ' ' up to it are the plain run bytes
    explicit byte_classes(int last) : last_kept(unsigned(last)) {
        for (int c = 0; c < 256; c++)
            of[c] = c >= 128 ? 2 : (c == '\t' || c == '\n' || (c >= 28 && c <= last)) ? 1 : 0;
    }
};

struct work_buffer {
    char text[work_size];
    size_t used = 0;
    vesk_ansi_engine &engine;
    explicit work_buffer(vesk_ansi_engine &e) : engine(e) {}
    void hand_over() {
        if (used)
            engine.print(text, used);
        used = 0;
    }
    void add(char c) {
        text[used++] = c;
        if (used == work_size)
            hand_over();
    }
};

// A byte of normal text: kept, shown as ".", or dropped; a newline hands the
// text over and re-applies the colour state.
inline void add_text_byte(unsigned char c, const byte_classes &classes, work_buffer &work) {
    switch (classes.of[c]) {
    case 1:
        work.add(char(c));
        if (c == '\n') {
            work.hand_over();
            work.engine.line_end();
        }
        break;
    case 2:
        work.add('.');
        break;
    default:
        break;
    }
}

// Normal-state handling shared by both parsers; returns true when the byte
// is the code introducer.
inline bool text_byte(unsigned char c, unsigned char introducer, const byte_classes &classes, work_buffer &work) {
    if (c == introducer) {
        work.hand_over();
        return true;
    }
    add_text_byte(c, classes, work);
    return false;
}

// Hands over the plain run starting at i (kept bytes up to and including a
// newline) straight from the input, without copying; returns its end.
inline size_t plain_run(const unsigned char *b, size_t i, size_t length, const byte_classes &classes,
                        work_buffer &work) {
    const size_t start = i;
    // Printable bytes (' ' to the last kept one) a word at a time; the rest of
    // the run (tab, 28..31, the word holding its end) byte by byte.
    while (i + byte_scan_word <= length) {
        const uint64_t word = byte_scan_load(b + i);
        const uint64_t other = byte_scan_any_below(word, ' ') | byte_scan_any_above(word, classes.last_kept);
        if (other) {
            i += byte_scan_first_flagged(other);
            break;
        }
        i += byte_scan_word;
    }
    while (i < length && classes.of[b[i]] == 1 && b[i] != '\n')
        i++;
    const bool newline = i < length && b[i] == '\n';
    if (newline)
        i++;
    if (i > start) {
        work.hand_over();
        work.engine.print(reinterpret_cast<const char *>(b) + start, i - start);
        if (newline)
            work.engine.line_end();
    }
    return i;
}

// The loop both parsers share: text runs go to the work buffer in one piece;
// the escape byte starts a code, whose bytes `code` takes until it puts the
// state back to 1.
template <class Code>
void parse_bytes(ansi_parser_state &st, const char *bytes, size_t length, const byte_classes &classes,
                 unsigned char escape, work_buffer &work, Code code) {
    const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes);
    for (size_t i = 0; i < length; i++) {
        if (st.state != 1) {
            code(b[i]);
            continue;
        }
        i = plain_run(b, i, length, classes, work);
        if (i >= length)
            break;
        if (classes.of[b[i]] == 1) { // the run ended at a newline: start the next one
            i--;
            continue;
        }
        if (text_byte(b[i], escape, classes, work)) {
            st.state = 2;
            st.bracket = 0;
            st.value = 0;
        }
    }
    work.hand_over();
}

} // namespace

void parse_ansi_bytes(ansi_parser_state &st, const char *bytes, size_t length, vesk_ansi_engine &engine) {
    static const byte_classes classes(126);
    work_buffer work(engine);
    parse_bytes(st, bytes, length, classes, 27, work, [&](unsigned char c) {
        if (st.bracket == 0) {
            st.state = 1;
            if (c == '[') {
                st.state = 2;
                st.bracket = 1;
            } else if (c == 'c') {
                engine.reset_screen();
            } else {
                engine.unhandled_escape(c);
            }
        } else if (c >= '0' && c <= '9') {
            st.value = st.value * 16 + (c - '0');
            if (st.value >= ansi_value_limit)
                st.value = ansi_value_limit;
        } else {
            st.state = 1;
            if (c == 'm')
                engine.m_code(st.value);
            else
                engine.unhandled_bracket(c);
        }
    });
}

void parse_tilde_bytes(ansi_parser_state &st, const char *bytes, size_t length, vesk_ansi_engine &engine) {
    static const byte_classes classes(125);
    work_buffer work(engine);
    parse_bytes(st, bytes, length, classes, '~', work, [&](unsigned char c) {
        st.state = 1;
        switch (c) {
        case 'R':
        case 'G':
        case 'Y':
        case 'B':
        case 'P':
        case 'C':
        case 'W':
        case 'H':
        case 'F':
        case 'O':
            engine.tilde_code(char(c));
            break;
        case '~':
            work.add('~');
            break;
        default:
            work.add('~');
            // The byte after the tilde follows the rules of normal text.
            add_text_byte(c, classes, work);
            break;
        }
    });
}
