// Streaming reader of the configuration files' XML dialect. It hands the
// caller one tag or one value at a time, keeps a stack of open elements to
// check the nesting, and reports bad input without ever stopping on it.
#pragma once

#include "config/xml_tag_stack.h"

#include <cstdio>
#include <string>

class vesk_xml_reader {
  public:
    virtual ~vesk_xml_reader() = default;

    // One byte 0..255, or -1 at the end of the input.
    virtual int read_byte() = 0;

    // Validates a header line the caller read itself; 1 when it carries both
    // a version and an encoding.
    static int check_xml_header_string(const char *line);

    // 1 when an opening tag was read into dest (and pushed); 0 at a closing
    // tag (popped) or at the end of the input.
    int read_tag(char *dest, int size);
    // The value of the element just opened, then its closing tag. A value
    // that cannot be used still has its element consumed, so the caller's
    // loop goes on with the next sibling.
    int read_data(char *dest, int size);
    int read_data(int *out);
    // Skips the rest of the element just opened, nested elements included.
    void skip_data();
    // Text up to the next bracket, entities decoded; 0 at the end of the
    // input or when the text holds bytes outside 32..126.
    int read_block(char *dest, int size, int closing);
    void pop_stack_entry(const char *closing);

    size_t depth() const { return stack.depth(); }
    int at_end() const { return hit_eof; }

  private:
    vesk_xml_tag_stack stack;
    int hit_eof = 0;
    // The last bracket consumed was '<': the next bytes are a tag's text.
    int inside_tag = 0;
    // The tag just read was an empty element ("<name/>"): it is open on the
    // stack but has no value, no children and no closing tag to read.
    int self_closed = 0;

    int close_self_closed();

    int skip_to_open_bracket(int report_closing);
    int finish_value_element();
    void skip_until_depth(size_t depth_left, const char *caller);
};

// Reads from a C library file opened (and later closed) by the caller.
class vesk_xml_file_reader : public vesk_xml_reader {
  public:
    explicit vesk_xml_file_reader(FILE *file);
    int read_byte() override;

  private:
    FILE *file;
};
