// The game text parser: splits a server text stream into plain text, telnet
// echo commands and the game's own tags. It knows nothing of the windows; every
// result goes to a tagged_parser_sink, and its whole state lives in one struct
// so a tag may span any number of text blocks.
#pragma once

// What the parser emits. Text arrives in order and in pieces of at most
// telnet_protocol_parser::text_buffer_size bytes; the pieces joined are the
// text the player sees.
class tagged_parser_sink {
  public:
    virtual ~tagged_parser_sink() = default;
    virtual void display_text(const char *bytes, int length) = 0;
    virtual void system_beep() = 0;
    // 1: the server asked for typed text to be hidden (telnet DONT ECHO);
    // 0: shown again (DO ECHO).
    virtual void set_password_mode(int on) = 0;
    // A complete tag; data is NUL-terminated and never holds ';'.
    virtual void process_tagged_data(const char *tag, const char *data, int length) = 0;
    // A doubtful construct in the stream (already formatted, ends in "\n").
    virtual void parser_warning(const char *text) = 0;
};

struct telnet_parser_state {
    static constexpr int name_capacity = 64;    // 63 characters and a NUL
    static constexpr int data_capacity = 15000; // 14999 bytes and a NUL

    enum {
        text = 1,
        after_iac = 10,
        after_option_command = 11,
        after_semicolon = 20,
        start_tag_name = 21,
        end_tag_name = 22,
        tag_data = 23,
        type_only_tag_name = 30,
    };

    int state = text;
    unsigned char telnet_command = 0;
    int start_tag_length = 0;
    int end_tag_length = 0;
    int data_length = 0;
    char start_tag[name_capacity] = {0};
    char end_tag[name_capacity] = {0};
    char data[data_capacity] = {0};

    void reset();
};

class telnet_protocol_parser {
  public:
    static constexpr int text_buffer_size = 10000;

    static constexpr unsigned char telnet_iac = 255;
    static constexpr unsigned char telnet_will = 251;
    static constexpr unsigned char telnet_wont = 252;
    static constexpr unsigned char telnet_do = 253;
    static constexpr unsigned char telnet_dont = 254;
    static constexpr unsigned char telnet_echo_option = 1;

    explicit telnet_protocol_parser(tagged_parser_sink *sink);

    // One text block from the server. Returns 1.
    int process_tagged_rx_text(const char *bytes, int length);
    // Back to plain text with no pending tag: on every connection change.
    void reset() { parser.reset(); }
    const telnet_parser_state &state() const { return parser; }

  private:
    void hand_over_text();
    void collect(char c);
    int collect_run(const unsigned char *bytes, int length);
    void on_text_byte(unsigned char c);
    void on_option(unsigned char c);
    void on_semicolon_follower(unsigned char c, const char *block, int block_length);
    void on_start_tag_name(unsigned char c);
    void on_tag_data(unsigned char c);
    void on_end_tag_name(unsigned char c);
    void on_type_only_name(unsigned char c);
    int append_name(char *name, int &length, unsigned char c, const char *kind);
    void warn_pending_start();
    void warn(const char *format, ...) __attribute__((format(printf, 2, 3)));

    tagged_parser_sink *sink;
    telnet_parser_state parser;
    int collected = 0;
    char text[text_buffer_size];
};
