// The colour-code parsers on their own: each byte that needs a decision (and
// some that do not) at every place of the first words of a plain run, fed
// whole and split at every byte; the engine's calls are recorded as text.
#include "text/vesk_ansi_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Adjacent printed text is joined, so where the input was split does not show.
class recording_engine : public vesk_ansi_engine {
  public:
    std::string out;
    bool in_text = false;

    void print(const char *text, size_t length) override {
        // The parser must never report an empty run; the joining in print would hide an empty
        // call, so this check is the only place it would show.
        EXPECT_GT(length, 0u);
        // When the last record was text, its closing "]" is removed and the new bytes continue it,
        // so "ab" printed as "a" then "b" records as "[text:ab]", the same as one call.
        if (in_text)
            out.pop_back();
        else
            out += "[text:";
        out.append(text, length);
        out += "]";
        in_text = true;
    }
    void line_end() override { add("[eol]"); }
    void m_code(int value) override { add("[m " + std::to_string(value) + "]"); }
    void reset_screen() override { add("[reset]"); }
    void tilde_code(char code) override { add(std::string("[~") + code + "]"); }
    void unhandled_escape(int byte) override { add("[esc " + std::to_string(byte) + "]"); }
    void unhandled_bracket(int byte) override { add("[bracket " + std::to_string(byte) + "]"); }
    // Every non-text event goes through add, which clears in_text so the next print opens a fresh
    // "[text:" record after the event.
    void add(const std::string &s) {
        out += s;
        in_text = false;
    }
};

using parse_fn = void (*)(ansi_parser_state &, const char *, size_t, vesk_ansi_engine &);

// The input is parsed in two calls that share one state: the first cut bytes, then the rest. A cut
// of 0 or input.size() makes one of the calls empty. A cut of 2 in "\x1b[31m" hands the parser
// "\x1b[" and then "31m", so the half-read code must be carried in state.
std::string feed(parse_fn parse, const std::string &input, size_t cut) {
    recording_engine engine;
    ansi_parser_state state;
    parse(state, input.data(), cut, engine);
    parse(state, input.data() + cut, input.size() - cut, engine);
    return engine.out;
}

// Empty text gives no record at all, because the engine is never sent an empty run. So a special
// case at place 0 expects nothing before its event.
std::string shown(const std::string &text) { return text.empty() ? "" : "[text:" + text + "]"; }

// middle is the bytes inserted into the plain run. as_text and event together describe what those
// bytes must turn into.
struct special_case {
    const char *name;
    std::string middle;
    std::string as_text; // what the bytes become inside the text
    std::string event;   // or the event between the two runs of text
};

void check_every_place(parse_fn parse, const special_case *cases, size_t count) {
    const std::string plain = "The dragon breathes fire at you!";
    for (size_t i = 0; i < count; i++) {
        const special_case &c = cases[i];
        // Places 0 to 17 put the bytes before, inside and between the first words. For example,
        // place 4 gives "The " + middle + "dragon breathes fire at you!".
        for (size_t place = 0; place <= 17; place++) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(place));
            const std::string before = plain.substr(0, place), after = plain.substr(place);
            // With no event, as_text is spliced into a single run. Otherwise the text before it
            // (plus as_text) is one run, then the event, then the rest. A newline is both: "\n"
            // ends the first run, followed by "[eol]".
            const std::string expected = c.event.empty() ? shown(before + c.as_text + after)
                                                         : shown(before + c.as_text) + c.event + shown(after);
            const std::string input = before + c.middle + after;
            // The cut includes both ends, so every split of the input is tried, including splits
            // inside the inserted bytes.
            for (size_t cut = 0; cut <= input.size(); cut++)
                ASSERT_EQ(feed(parse, input, cut), expected) << "cut at " << cut;
        }
    }
}

TEST(ansi_parser, special_bytes_at_every_place_of_a_run) {
    const special_case cases[] = {
        {"colour code", "\x1b[31m", "", "[m 49]"},
        {"reset",
         "\x1b"
         "c",
         "", "[reset]"},
        {"unknown escape", "\x1bx", "", "[esc 120]"},
        {"unknown bracket code", "\x1b[5J", "", "[bracket 74]"},
        {"newline", "\n", "\n", "[eol]"},
        {"carriage return dropped", "\r", "", ""},
        {"tab kept", "\t", "\t", ""},
        {"28 to 31 kept", "\x1c\x1f", "\x1c\x1f", ""},
        {"other control bytes dropped", std::string("\x01\x00\x7f", 3), "", ""},
        {"tilde kept", "~", "~", ""},
        {"utf-8 letter shown as dots", "\xc3\xa9", "..", ""},
        {"byte 255 shown as a dot", "\xff", ".", ""},
    };
    // The element count comes from the array size, so adding a row needs no other change.
    check_every_place(parse_ansi_bytes, cases, sizeof cases / sizeof cases[0]);
}

TEST(tilde_parser, special_bytes_at_every_place_of_a_run) {
    const special_case cases[] = {
        {"colour code", "~R", "", "[~R]"},
        {"doubled tilde", "~~", "~", ""},
        {"tilde before another byte", "~x", "~x", ""},
        {"closing brace kept", "}", "}", ""},
        {"newline", "\n", "\n", "[eol]"},
        {"escape dropped", "\x1b", "", ""},
        {"delete dropped", "\x7f", "", ""},
        {"utf-8 letter shown as dots", "\xc3\xa9", "..", ""},
    };
    check_every_place(parse_tilde_bytes, cases, sizeof cases / sizeof cases[0]);
}

} // namespace
