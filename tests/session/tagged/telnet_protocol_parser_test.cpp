// The game text parser as a table: byte streams in, text, tags, echo changes
// and warnings out, and the same result whatever the block boundaries are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/tagged/telnet_protocol_parser.h"

namespace {

// Records the parser's output as one string; adjacent text is joined, so
// block boundaries do not show.
class recording_sink : public tagged_parser_sink {
  public:
    // Adjacent text joins into one group. If the last output was text, its closing "]" is popped
    // and the new bytes go inside it, so "a" then "b" gives "[text:ab]" however the parser split
    // them. The checks hold each piece to between 1 byte and the parser's text buffer size.
    void display_text(const char *bytes, int length) override {
        EXPECT_GT(length, 0);
        EXPECT_LE(length, telnet_protocol_parser::text_buffer_size);
        if (!in_text)
            out += "[text:";
        else
            out.pop_back();
        out.append(bytes, length);
        out += "]";
        in_text = 1;
    }
    void system_beep() override { add("[beep]"); }
    void set_password_mode(int on) override { add(on ? "[password on]" : "[password off]"); }
    // The check on data's C-string length passes only if the data holds no NUL before length and
    // ends with a NUL at length.
    void process_tagged_data(const char *tag, const char *data, int length) override {
        EXPECT_EQ(std::string(data).size(), static_cast<size_t>(length));
        add("[tag " + std::string(tag) + "=" + std::string(data, length) + "]");
    }
    // Warnings longer than 200 characters are cut to their first 200.
    void parser_warning(const char *text) override {
        std::string t(text);
        // The block quoted in this warning depends on where blocks were cut.
        if (t.rfind("Current string data ->", 0) == 0)
            t = "Current string data";
        else if (t.size() > 200)
            t = t.substr(0, 200);
        add("[warn " + t + "]");
    }
    // Any non-text output closes the current text group, so "a", a beep, then "b" gives
    // "[text:a][beep][text:b]".
    void add(const std::string &s) {
        out += s;
        in_text = 0;
    }

    // The whole recorded output that each test compares.
    std::string out;
    // Nonzero while out ends with an open text group.
    int in_text = 0;
};

// Cuts are ascending byte offsets into stream, and each one ends a block. With cuts {3, 5}, the
// parser gets [0,3), [3,5), then the rest. With no cuts it gets the whole stream in one call. Each
// feed uses a fresh parser and sink, so cases cannot leak state into each other.
std::string feed(const std::string &stream, const std::vector<size_t> &cuts) {
    recording_sink sink;
    telnet_protocol_parser parser(&sink);
    size_t from = 0;
    for (size_t cut : cuts) {
        parser.process_tagged_rx_text(stream.data() + from, static_cast<int>(cut - from));
        from = cut;
    }
    parser.process_tagged_rx_text(stream.data() + from, static_cast<int>(stream.size() - from));
    return sink.out;
}

const std::string iac = "\xff";
// IAC DONT ECHO: 0xfe is the telnet DONT command and 0x01 is the ECHO option.
const std::string dont_echo = iac + "\xfe\x01";
// IAC DO ECHO: 0xfd is the telnet DO command.
const std::string do_echo = iac + "\xfd\x01";
// The prefix most warnings share. The tag-mismatch warning has a different prefix, which mismatch
// builds.
const std::string w = "Warning in telnet_protocol_parser::process_tagged_rx_text(), ";

// The expected mismatch warning for an end tag named end after a start tag named start, with the
// empty name used when no start tag was open.
std::string mismatch(const std::string &end, const std::string &start) {
    return "[warn Warning telnet_protocol_parser::process_tagged_rx_text(), pve tag '" + end +
           "' does not match pvs tag '" + start + "'.\n]";
}

struct parser_case {
    const char *name;
    std::string stream;
    std::string expected;
};

std::vector<parser_case> parser_cases() {
    // One character over the 63-character name the cases show kept. Longer names are warned about
    // with their first 63 characters and then dropped.
    std::string long_name(64, 'n');
    // The largest tagged data the cases show kept. One more byte, as in too_long_data, is
    // discarded with a warning.
    std::string longest_data(14999, 'd');
    std::string too_long_data(15000, 'd');
    // Each expected string is the sink's joined output. For example, "a;xb" shows "a", warns, then
    // shows ";xb" as text. The warning that quotes the current block is normalised by the sink, so
    // it reads the same for every cut.
    return {
        {"plain text", "You see a tavern.\r\n", "[text:You see a tavern.\r\n]"},
        {"ansi colour passes through", "\x1b[31mred\x1b[0m", "[text:\x1b[31mred\x1b[0m]"},
        {"literal semicolon", "a;;b", "[text:a;b]"},
        {"lone semicolon shows and warns", "a;xb",
         "[text:a][warn " + w + "semicolon found?\n][warn Current string data][text:;xb]"},
        {"bell beeps, nul dropped", "a\x07" + std::string(1, '\0') + "b", "[text:a][beep][text:b]"},
        {"dont echo enters password mode", "Password: " + dont_echo, "[text:Password: ][password on]"},
        {"do echo leaves it", dont_echo + "x" + do_echo + "y", "[password on][text:x][password off][text:y]"},
        {"will and wont echo change nothing", iac + "\xfb\x01" + "a" + iac + "\xfc\x01" + "b", "[text:ab]"},
        {"dont on another option changes nothing", iac + "\xfe\x03" + "a", "[text:a]"},
        {"iac with a non-option byte drops both", "a" + iac + "\xf9" + "b", "[text:ab]"},
        {"doubled iac is dropped", "a" + iac + iac + "b", "[text:ab]"},
        {"data tag between text", "a;smap;ABC\nDEF;emap;b", "[text:a][tag map=ABC\nDEF][text:b]"},
        {"carriage return dropped from data", ";sgroup;1 2\r\n;egroup;", "[tag group=1 2\n]"},
        {"empty data", ";sxpp;;expp;", "[tag xpp=]"},
        {"type-only tag", "x;tunappend;y", "[text:x][tag unappend=][text:y]"},
        {"end tag with another name still dispatches", ";sgroup;d;efoo;",
         "[tag group=d][warn Warning telnet_protocol_parser::process_tagged_rx_text(), pve tag 'foo' does not "
         "match pvs tag 'group'.\n]"},
        {"end tag without start", "a;efoo;b",
         "[text:a][warn " + w + "end tag '' without start tag.\n]" + mismatch("foo", "") + "[text:b]"},
        {"double start tags", ";sa;x;sb;y;eb;",
         "[tag a=x][warn " + w + "double start tags?  Previous was 'a'.\n][tag b=y]"},
        {"64-character start name dropped, rest is text", ";s" + long_name + "q",
         "[warn " + w + "pvs tag '" + long_name.substr(0, 63) + "' too long?\n][text:q]"},
        {"64-character type-only name dropped", ";t" + long_name + "q",
         "[warn " + w + "pvt tag '" + long_name.substr(0, 63) + "' too long?\n][text:q]"},
        {"64-character end name dropped", ";sa;1;e" + long_name + "q",
         "[tag a=1][warn " + w + "pve tag '" + long_name.substr(0, 63) + "' too long?\n][text:q]"},
        {"63-character name is kept", ";t" + long_name.substr(0, 63) + ";", "[tag " + long_name.substr(0, 63) + "=]"},
        {"14999 data bytes are kept", ";smap;" + longest_data + ";emap;", "[tag map=" + longest_data + "]"},
        {"15000 data bytes are discarded", ";smap;" + too_long_data + "X;emap;",
         "[warn " + w + "tagged data was too long, discarding.\n][text:X]"},
        {"nul bytes dropped from names and data", std::string(";sma\0p;1\0 2;ema\0p;", 16), "[tag map=1 2]"},
        {"buttons and events in one block", ";sbf1;look;ebf1;;sb2t;tip;eb2t;", "[tag bf1=look][tag b2t=tip]"},
    };
}

// Every case must give the same output when fed whole, split once at each offset, and split into
// one-byte blocks. A state carried across a block boundary therefore has to survive every possible
// cut.
TEST(telnet_protocol_parser, table_whole_and_split_at_every_byte) {
    for (const parser_case &c : parser_cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(c.stream, {}), c.expected);
        // Long streams: a sample of cut points keeps the test quick.
        size_t step = c.stream.size() > 400 ? 97 : 1;
        // Cuts start at 1 and stop before the end, so both blocks are non-empty.
        for (size_t cut = 1; cut < c.stream.size(); cut += step)
            ASSERT_EQ(feed(c.stream, {cut}), c.expected) << "cut at " << cut;
        // One byte a block is run only on short streams, since it costs a parser call per byte.
        if (c.stream.size() <= 400) {
            std::vector<size_t> every;
            for (size_t i = 1; i < c.stream.size(); i++)
                every.push_back(i);
            EXPECT_EQ(feed(c.stream, every), c.expected) << "one byte a block";
        }
    }
}

// Text shown as the recording sink writes it.
std::string shown(const std::string &text) { return text.empty() ? "" : "[text:" + text + "]"; }

// Each byte that needs a decision (and some that do not) at every place of
// the first words of a plain run, so the word-at-a-time scan meets it
// wherever it falls: the run before and after it is shown as usual.
TEST(telnet_protocol_parser, special_bytes_at_every_place_of_a_run) {
    // A single NUL byte; a string literal would end at it.
    const std::string nul(1, '\0');
    const struct {
        const char *name;
        std::string middle;
        // For example, "[beep]" for the bell, or ";" for a literal ";;".
        std::string between; // what shows between the two runs
        // True when the special bytes add no break in the text. Then before, between and after
        // form one text group; otherwise each side is its own group.
        bool joins;          // the runs join into one text
    } specials[] = {
        {"bell", "\x07", "[beep]", false},
        {"nul", nul, "", true},
        {"literal semicolon", ";;", ";", true},
        {"doubled iac", iac + iac, "", true},
        {"dont echo", dont_echo, "[password on]", false},
        {"tag", ";smap;1;emap;", "[tag map=1]", false},
        {"type-only tag", ";tunappend;", "[tag unappend=]", false},
        {"carriage return and newline", "\r\n", "\r\n", true},
        {"utf-8 letter", "\xc3\xa9", "\xc3\xa9", true},
        {"escape code", "\x1b[31m", "\x1b[31m", true},
        {"colon and less-than beside ';'", ":<", ":<", true},
    };
    // A 32-byte run. Places 0 to 17 cover the first words, including the very start of the run.
    const std::string plain = "The dragon breathes fire at you!";
    for (const auto &c : specials) {
        for (size_t place = 0; place <= 17; place++) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(place));
            const std::string before = plain.substr(0, place), after = plain.substr(place);
            // At place 0 a non-joining byte gives shown("") as "", so a bell there expects
            // "[beep][text:The dragon breathes fire at you!]".
            const std::string expected = c.joins ? shown(before + c.between + after)
                                                 : shown(before) + c.between + shown(after);
            const std::string stream = before + c.middle + after;
            ASSERT_EQ(feed(stream, {}), expected);
            // Every single cut is tried, including cuts inside the special bytes themselves.
            for (size_t cut = 1; cut < stream.size(); cut++)
                ASSERT_EQ(feed(stream, {cut}), expected) << "cut at " << cut;
        }
    }
}

// The pieces the sink gets: one per run of text between the bytes that hand
// text over, however long the run and wherever the block starts.
TEST(telnet_protocol_parser, pieces_end_where_text_is_handed_over) {
    // Keeps each display_text call as its own piece instead of joining them, so the test sees
    // exactly where the parser handed text over.
    struct piece_sink : recording_sink {
        std::vector<std::string> pieces;
        void display_text(const char *bytes, int length) override { pieces.emplace_back(bytes, length); }
    };
    const std::string nul(1, '\0');
    // Five bytes past the buffer. The expectations write the buffer size as 10000, so the run
    // should arrive as 10000 bytes and then 5.
    const std::string long_run(telnet_protocol_parser::text_buffer_size + 5, 'x');
    const struct {
        const char *name;
        std::string stream;
        std::vector<std::string> pieces;
    } cases[] = {
        {"bell splits", "abcdefghij\x07klmnopqrstuv", {"abcdefghij", "klmnopqrstuv"}},
        {"nul joins", "abcdefghij" + nul + "klmnopqrstuv", {"abcdefghijklmnopqrstuv"}},
        {"literal semicolon joins the rest", "abcdefghij;;klmnopqrstuv", {"abcdefghij", ";klmnopqrstuv"}},
        {"tag splits", "abcdefghij;tx;klmnopqrstuv", {"abcdefghij", "klmnopqrstuv"}},
        {"long run in buffer-sized pieces", long_run, {long_run.substr(0, 10000), "xxxxx"}},
        {"nul then long run", nul + long_run, {long_run.substr(0, 10000), "xxxxx"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        piece_sink sink;
        telnet_protocol_parser parser(&sink);
        // Each case goes in as one block, so the pieces come from the stream's contents and not
        // from block cuts.
        parser.process_tagged_rx_text(c.stream.data(), static_cast<int>(c.stream.size()));
        EXPECT_EQ(sink.pieces, c.pieces);
    }
}

// A text of at least 35000 bytes spans several buffers. Fed whole or cut at 9999, 10001 and 20000,
// around the first buffer boundaries, it must arrive unchanged. The sink's length check still
// holds each piece to the buffer size.
TEST(telnet_protocol_parser, long_text_arrives_whole_in_pieces_of_at_most_the_buffer) {
    std::string text;
    for (int i = 0; text.size() < 35000; i++)
        text += "Line " + std::to_string(i) + " of a long room description.\n";
    EXPECT_EQ(feed(text, {}), "[text:" + text + "]");
    EXPECT_EQ(feed(text, {9999, 10001, 20000}), "[text:" + text + "]");
}

// ";smap;half" is 10 bytes and leaves the parser inside tag data. After reset, "half" is never
// reported. "rest;emap;" then reads as plain text followed by an end tag with no start: both the
// end-without-start warning and a mismatch against the empty name.
TEST(telnet_protocol_parser, reset_forgets_a_pending_tag) {
    recording_sink sink;
    telnet_protocol_parser parser(&sink);
    parser.process_tagged_rx_text(";smap;half", 10);
    EXPECT_EQ(parser.state().state, telnet_parser_state::tag_data);
    parser.reset();
    EXPECT_EQ(parser.state().state, telnet_parser_state::text);
    EXPECT_EQ(parser.state().start_tag_length, 0);
    parser.process_tagged_rx_text("rest;emap;", 10);
    EXPECT_EQ(sink.out, "[text:rest][warn " + w + "end tag '' without start tag.\n]" + mismatch("map", ""));
}

// A null pointer, a negative length and a zero length each return 1 and produce no output.
TEST(telnet_protocol_parser, empty_and_null_blocks_are_harmless) {
    recording_sink sink;
    telnet_protocol_parser parser(&sink);
    EXPECT_EQ(parser.process_tagged_rx_text(nullptr, 5), 1);
    EXPECT_EQ(parser.process_tagged_rx_text("x", -3), 1);
    EXPECT_EQ(parser.process_tagged_rx_text("", 0), 1);
    EXPECT_EQ(sink.out, "");
}

} // namespace
