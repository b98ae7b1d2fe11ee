// The game's colour-code parsers, apart from what they drive: bytes in,
// actions out to an engine. One parser reads ANSI escapes (game text), the
// other the tilde codes of channel text. State lives in a small struct, so
// input may be split anywhere.
#pragma once

#include <cstddef>

class vesk_ansi_engine {
  public:
    virtual ~vesk_ansi_engine() = default;
    // A run of text to show (already filtered: no control bytes but tab,
    // newline and 28..31; bytes from 128 shown as ".").
    virtual void print(const char *text, size_t length) = 0;
    // After a newline was handed over: re-apply the colour state.
    virtual void line_end() = 0;
    // ESC [ <value> m, the value read digit by digit as hexadecimal.
    virtual void m_code(int value) = 0;
    // ESC c: reset colours and scroll the old text away.
    virtual void reset_screen() = 0;
    // Tilde code letter (R G Y B P C W H F O).
    virtual void tilde_code(char code) = 0;
    // Unhandled input: ESC followed by `byte`, or a byte ending an ESC [ code.
    virtual void unhandled_escape(int byte) = 0;
    virtual void unhandled_bracket(int byte) = 0;
};

struct ansi_parser_state {
    int state = 1;   // 1 text, 2 after ESC (or "~")
    int bracket = 0; // 0 right after ESC, 1 after ESC [
    int value = 0;
};

// Values are held below this, so a hostile ESC[99999999m costs nothing.
const int ansi_value_limit = 0x10000;

void parse_ansi_bytes(ansi_parser_state &st, const char *bytes, size_t length, vesk_ansi_engine &engine);
void parse_tilde_bytes(ansi_parser_state &st, const char *bytes, size_t length, vesk_ansi_engine &engine);
