// Byte-level state machine of the game text stream; see the header.
#include "session/tagged/telnet_protocol_parser.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/byte_scan.h"

namespace {

const char *const where = "telnet_protocol_parser::process_tagged_rx_text()";

// Bytes that end a run of plain text in the text state.
struct text_stop_table {
    unsigned char stop[256];
    text_stop_table() {
        memset(stop, 0, sizeof stop);
        stop[0] = 1;
        stop[7] = 1;
        stop[static_cast<unsigned char>(';')] = 1;
        stop[255] = 1;
    }
};
const text_stop_table text_stops;

// Length of the plain text at the start of `bytes`: up to the next byte that
// needs a decision. Words with no byte below 8 (NUL, bell), no ';' and no
// IAC are passed whole.
int plain_text_length(const unsigned char *bytes, int length) {
    int run = 0;
    while (run + byte_scan_word <= length) {
        const uint64_t word = byte_scan_load(bytes + run);
        const uint64_t stops = byte_scan_any_below(word, 8) | byte_scan_any_equal(word, ';') |
                               byte_scan_any_equal(word, telnet_protocol_parser::telnet_iac);
        if (stops) {
            run += byte_scan_first_flagged(stops);
            break;
        }
        run += byte_scan_word;
    }
    while (run < length && !text_stops.stop[bytes[run]])
        run++;
    return run;
}

} // namespace

void telnet_parser_state::reset() {
    state = text;
    telnet_command = 0;
    start_tag_length = 0;
    end_tag_length = 0;
    data_length = 0;
    start_tag[0] = 0;
    end_tag[0] = 0;
    data[0] = 0;
}

telnet_protocol_parser::telnet_protocol_parser(tagged_parser_sink *sink_in) : sink(sink_in) {}

void telnet_protocol_parser::warn(const char *format, ...) {
    char line[6200];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sink->parser_warning(line);
}

void telnet_protocol_parser::hand_over_text() {
    if (collected > 0)
        sink->display_text(text, collected);
    collected = 0;
}

void telnet_protocol_parser::collect(char c) {
    if (collected == text_buffer_size)
        hand_over_text();
    text[collected++] = c;
}

// Takes the plain text up to the next byte that needs a decision; returns how
// many bytes were taken. This is the hot path of a text flood. A run that
// starts a piece and ends where the text is handed over anyway (a bell, a
// ';', IAC or the end of the block; not a NUL, which is dropped from the
// piece) goes to the sink straight from the block, in the same pieces the
// buffer would have made.
int telnet_protocol_parser::collect_run(const unsigned char *bytes, int length) {
    const int run = plain_text_length(bytes, length);
    if (collected == 0 && (run == length || bytes[run] != 0)) {
        for (int at = 0; at < run; at += text_buffer_size) {
            const int piece = run - at < text_buffer_size ? run - at : text_buffer_size;
            sink->display_text(reinterpret_cast<const char *>(bytes) + at, piece);
        }
        return run;
    }
    int taken = 0;
    while (taken < run) {
        if (collected == text_buffer_size)
            hand_over_text();
        int room = text_buffer_size - collected;
        int piece = run - taken < room ? run - taken : room;
        memcpy(text + collected, bytes + taken, piece);
        collected += piece;
        taken += piece;
    }
    return run;
}

void telnet_protocol_parser::on_text_byte(unsigned char c) {
    switch (c) {
    case telnet_iac:
        hand_over_text();
        parser.state = telnet_parser_state::after_iac;
        break;
    case 7:
        // Text before the bell is shown first, wherever the block ended.
        hand_over_text();
        sink->system_beep();
        break;
    case ';':
        hand_over_text();
        parser.state = telnet_parser_state::after_semicolon;
        break;
    case 0:
        break;
    default:
        collect(static_cast<char>(c));
    }
}

void telnet_protocol_parser::on_option(unsigned char c) {
    if (c == telnet_echo_option) {
        hand_over_text();
        if (parser.telnet_command == telnet_dont)
            sink->set_password_mode(1);
        else if (parser.telnet_command == telnet_do)
            sink->set_password_mode(0);
    }
    parser.state = telnet_parser_state::text;
}

void telnet_protocol_parser::warn_pending_start() {
    if (parser.start_tag_length > 0)
        warn("Warning in %s, double start tags?  Previous was '%s'.\n", where, parser.start_tag);
    parser.start_tag_length = 0;
    parser.start_tag[0] = 0;
    parser.end_tag_length = 0;
    parser.end_tag[0] = 0;
}

void telnet_protocol_parser::on_semicolon_follower(unsigned char c, const char *block, int block_length) {
    switch (c) {
    case ';':
        collect(';');
        parser.state = telnet_parser_state::text;
        break;
    case 't':
        warn_pending_start();
        parser.state = telnet_parser_state::type_only_tag_name;
        break;
    case 's':
        warn_pending_start();
        parser.state = telnet_parser_state::start_tag_name;
        break;
    case 'e':
        if (parser.end_tag_length > 0)
            warn("Warning in %s, double end tags?  Previous was '%s'.\n", where, parser.end_tag);
        if (parser.start_tag_length == 0)
            warn("Warning in %s, end tag '%s' without start tag.\n", where, parser.end_tag);
        parser.end_tag_length = 0;
        parser.end_tag[0] = 0;
        parser.state = telnet_parser_state::end_tag_name;
        break;
    default: {
        warn("Warning in %s, semicolon found?\n", where);
        int shown = block_length < 5999 ? block_length : 5999;
        warn("Current string data ->%.*s<-\n", shown, block);
        collect(';');
        // A NUL after the semicolon is dropped like any other NUL.
        if (c != 0)
            collect(static_cast<char>(c));
        parser.state = telnet_parser_state::text;
    }
    }
}

// Appends one character to a tag name. A name that would reach 64 characters
// is reported and dropped; returns 0 then.
int telnet_protocol_parser::append_name(char *name, int &length, unsigned char c, const char *kind) {
    if (c == 0)
        return 1; // names and data are C texts for their users
    if (length + 1 >= telnet_parser_state::name_capacity) {
        warn("Warning in %s, %s tag '%s' too long?\n", where, kind, name);
        length = 0;
        name[0] = 0;
        parser.state = telnet_parser_state::text;
        return 0;
    }
    name[length++] = static_cast<char>(c);
    name[length] = 0;
    return 1;
}

void telnet_protocol_parser::on_start_tag_name(unsigned char c) {
    if (c == ';') {
        parser.data_length = 0;
        parser.data[0] = 0;
        parser.state = telnet_parser_state::tag_data;
        return;
    }
    append_name(parser.start_tag, parser.start_tag_length, c, "pvs");
}

void telnet_protocol_parser::on_tag_data(unsigned char c) {
    if (c == ';') {
        sink->process_tagged_data(parser.start_tag, parser.data, parser.data_length);
        parser.data_length = 0;
        parser.data[0] = 0;
        parser.state = telnet_parser_state::after_semicolon;
        return;
    }
    if (c == '\r' || c == 0)
        return;
    if (parser.data_length + 1 >= telnet_parser_state::data_capacity) {
        warn("Warning in %s, tagged data was too long, discarding.\n", where);
        parser.data_length = 0;
        parser.data[0] = 0;
        parser.end_tag_length = 0;
        parser.end_tag[0] = 0;
        parser.state = telnet_parser_state::text;
        return;
    }
    parser.data[parser.data_length++] = static_cast<char>(c);
    parser.data[parser.data_length] = 0;
}

void telnet_protocol_parser::on_end_tag_name(unsigned char c) {
    if (c == ';') {
        if (strcmp(parser.start_tag, parser.end_tag) != 0)
            warn("Warning telnet_protocol_parser::process_tagged_rx_text(), pve tag '%s' does not match pvs tag "
                 "'%s'.\n",
                 parser.end_tag, parser.start_tag);
        parser.start_tag_length = 0;
        parser.start_tag[0] = 0;
        parser.end_tag_length = 0;
        parser.end_tag[0] = 0;
        parser.state = telnet_parser_state::text;
        return;
    }
    append_name(parser.end_tag, parser.end_tag_length, c, "pve");
}

void telnet_protocol_parser::on_type_only_name(unsigned char c) {
    if (c == ';') {
        sink->process_tagged_data(parser.start_tag, "", 0);
        parser.start_tag_length = 0;
        parser.start_tag[0] = 0;
        parser.state = telnet_parser_state::text;
        return;
    }
    append_name(parser.start_tag, parser.start_tag_length, c, "pvt");
}

int telnet_protocol_parser::process_tagged_rx_text(const char *block, int length) {
    if (!block || length < 0)
        length = 0;
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(block);
    int at = 0;
    while (at < length) {
        if (parser.state == telnet_parser_state::text) {
            at += collect_run(bytes + at, length - at);
            if (at == length)
                break;
        }
        unsigned char c = bytes[at++];
        switch (parser.state) {
        case telnet_parser_state::text:
            on_text_byte(c);
            break;
        case telnet_parser_state::after_iac:
            if (c >= telnet_will && c <= telnet_dont) {
                parser.telnet_command = c;
                parser.state = telnet_parser_state::after_option_command;
            } else {
                parser.state = telnet_parser_state::text;
            }
            break;
        case telnet_parser_state::after_option_command:
            on_option(c);
            break;
        case telnet_parser_state::after_semicolon:
            on_semicolon_follower(c, block, length);
            break;
        case telnet_parser_state::start_tag_name:
            on_start_tag_name(c);
            break;
        case telnet_parser_state::tag_data:
            on_tag_data(c);
            break;
        case telnet_parser_state::end_tag_name:
            on_end_tag_name(c);
            break;
        case telnet_parser_state::type_only_tag_name:
            on_type_only_name(c);
            break;
        default:
            parser.state = telnet_parser_state::text;
        }
    }
    hand_over_text();
    return 1;
}
