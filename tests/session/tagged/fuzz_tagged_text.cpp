// libFuzzer target of the game text parser. Each input is parsed whole and
// again cut into blocks at points taken from its first bytes; both runs must
// emit the same text, tags and echo changes, and every emitted piece must
// stay within the parser's limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "session/tagged/telnet_protocol_parser.h"

namespace {

class checking_sink : public tagged_parser_sink {
  public:
    void display_text(const char *bytes, int length) override {
        if (length <= 0 || length > telnet_protocol_parser::text_buffer_size)
            abort();
        out.append(bytes, length);
    }
    void system_beep() override { out += "\x01[beep]"; }
    void set_password_mode(int on) override { out += on ? "\x01[pw1]" : "\x01[pw0]"; }
    void process_tagged_data(const char *tag, const char *data, int length) override {
        size_t tag_length = strlen(tag);
        if (tag_length >= telnet_parser_state::name_capacity)
            abort();
        if (length < 0 || length >= telnet_parser_state::data_capacity || strlen(data) != size_t(length))
            abort();
        if (memchr(data, ';', length) || memchr(tag, ';', tag_length))
            abort();
        out += "\x01[tag ";
        out.append(tag, tag_length);
        out += "=";
        out.append(data, length);
        out += "]";
    }
    void parser_warning(const char *text) override {
        // The quoted block differs with the cut points; its presence does not.
        if (!strncmp(text, "Current string data", 19))
            out += "\x01[quote]";
        else
            out += std::string("\x01[warn ") + text + "]";
    }
    std::string out;
};

std::string run(const uint8_t *data, size_t size, const size_t *cuts, int cut_count) {
    checking_sink sink;
    telnet_protocol_parser parser(&sink);
    const char *bytes = reinterpret_cast<const char *>(data);
    size_t from = 0;
    for (int i = 0; i < cut_count; i++) {
        parser.process_tagged_rx_text(bytes + from, static_cast<int>(cuts[i] - from));
        from = cuts[i];
    }
    parser.process_tagged_rx_text(bytes + from, static_cast<int>(size - from));
    return sink.out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes choose up to four cut points in the rest.
    unsigned pick = data[0] | (data[1] << 8);
    data += 2;
    size -= 2;
    size_t cuts[4];
    int cut_count = 0;
    size_t last = 0;
    for (int i = 0; i < 4 && size > 0; i++) {
        size_t cut = last + (pick >> (i * 4) & 15) * (size / 16 + 1);
        if (cut > size)
            break;
        cuts[cut_count++] = cut;
        last = cut;
    }
    std::string whole = run(data, size, nullptr, 0);
    std::string split = run(data, size, cuts, cut_count);
    if (whole != split)
        abort();
    return 0;
}
