// Shared body of the ANSI and tilde parser fuzz targets: the input is parsed
// whole and again split at a point its first byte chooses; both runs must give
// the same actions, and every action must be in range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/vesk_ansi_parser.h"

namespace fuzz_colour_codes {

// Writes every action as text; runs of printed text are joined, since where a
// run is cut depends on where the input was split.
class recording_engine : public vesk_ansi_engine {
  public:
    std::string actions;

    void print(const char *text, size_t length) override {
        if (length == 0 || !text)
            abort();
        for (size_t i = 0; i < length; i++) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            // Only tab, newline, 28..126 and the '.' that stands for bytes from 128.
            if (!(c == '\t' || c == '\n' || (c >= 28 && c <= 126)))
                abort();
        }
        if (!in_text)
            actions += "T:";
        actions.append(text, length);
        in_text = true;
    }
    void line_end() override { event("L"); }
    void m_code(int value) override {
        if (value < 0 || value > ansi_value_limit)
            abort();
        event("M" + std::to_string(value));
    }
    void reset_screen() override { event("R"); }
    void tilde_code(char code) override {
        if (!std::strchr("RGYBPCWHFO", code) || code == 0)
            abort();
        event(std::string("~") + code);
    }
    void unhandled_escape(int byte) override { byte_event("E", byte); }
    void unhandled_bracket(int byte) override { byte_event("B", byte); }

  private:
    bool in_text = false;
    void event(const std::string &e) {
        actions += "|" + e + "|";
        in_text = false;
    }
    void byte_event(const char *kind, int byte) {
        if (byte < 0 || byte > 255)
            abort();
        event(kind + std::to_string(byte));
    }
};

using parse_function = void (*)(ansi_parser_state &, const char *, size_t, vesk_ansi_engine &);

inline int run(parse_function parse, const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const char *text = reinterpret_cast<const char *>(data + 1);
    const size_t length = size - 1;
    const size_t split = length ? data[0] % (length + 1) : 0;

    recording_engine whole;
    ansi_parser_state whole_state;
    parse(whole_state, text, length, whole);

    recording_engine pieces;
    ansi_parser_state pieces_state;
    parse(pieces_state, text, split, pieces);
    parse(pieces_state, text + split, length - split, pieces);

    if (whole.actions != pieces.actions || whole_state.state != pieces_state.state ||
        whole_state.value != pieces_state.value)
        abort();
    if (whole_state.state != 1 && whole_state.state != 2)
        abort();
    return 0;
}

} // namespace fuzz_colour_codes
