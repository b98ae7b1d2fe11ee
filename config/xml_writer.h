// Streaming writer of the configuration files' XML dialect: nested elements
// without attributes, two spaces of indentation a level, three entities.
#pragma once

#include "config/xml_tag_stack.h"

#include <cstdio>

class vesk_xml_writer {
  public:
    virtual ~vesk_xml_writer() = default;

    // Writes one zero-terminated text; 1 when it was accepted, 0 on failure.
    virtual int output(const char *text) = 0;

    // The fixed header line; 1 when it was written.
    int write_header();
    void write_tag(const char *name, int newline, const char *attributes = nullptr);
    void write_string(const char *text);
    void end_tag(const char *expected, int indent);
    void write_newline();
    // A leaf element on a line of its own: <tag>value</tag>, the text escaped,
    // a number in decimal.
    void write_leaf(const char *tag, const char *value);
    void write_leaf(const char *tag, int value);

    // Sticky: 1 once any output failed, so a caller can refuse to keep a
    // half-written file however many writes came after the failure.
    int failed() const { return error; }

  protected:
    int emit(const char *text);

  private:
    vesk_xml_tag_stack stack;
    int depth = 0;
    int error = 0;

    void indent_to(int level);
};

// Writes into a C library file opened (and later closed) by the caller.
class vesk_xml_file_writer : public vesk_xml_writer {
  public:
    explicit vesk_xml_file_writer(FILE *file);
    int output(const char *text) override;

  private:
    FILE *file;
};
