// Streaming XML writer.
#include "config/xml_writer.h"

#include <cstdio>

#include "core/library_code_notify.h"

#include <string>

// All output goes through here. A failure sets error, and the flag stays set for the rest of the
// file.
int vesk_xml_writer::emit(const char *text) {
    int ok = output(text);
    if (!ok)
        error = 1;
    return ok;
}

int vesk_xml_writer::write_header() { return emit("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"); }

void vesk_xml_writer::indent_to(int level) {
    for (int i = 0; i < level; i++)
        emit("  ");
}

// Indents by the current depth before raising it, so children sit two spaces deeper. The name is
// written from the stack's copy, which is cut to 999 characters and escaped like any text. A
// newline of 0 keeps the value on the tag's line, as write_leaf needs.
void vesk_xml_writer::write_tag(const char *name, int newline, const char *attributes) {
    if (!name) {
        library_code_notify("Error in vesk_xml_writer::write_tag(), NULL tag.\n", NOTIFY_SANITY, SOURCE_VESK_XML);
        return;
    }
    stack.push(name);
    indent_to(depth);
    emit("<");
    write_string(stack.top()->c_str());
    if (attributes) {
        emit(" ");
        emit(attributes);
    }
    emit(newline ? ">\n" : ">");
    depth++;
}

void vesk_xml_writer::write_string(const char *text) {
    if (!text) {
        library_code_notify("Error in vesk_xml_writer::write_string(), NULL data.\n", NOTIFY_SANITY, SOURCE_VESK_XML);
        return;
    }
    // Characters go out one at a time. Only '<', '>' and '&' are escaped, the three entities the
    // reader decodes.
    char one[2] = {0, 0};
    for (const char *p = text; *p; p++) {
        switch (*p) {
        case '<':
            emit("&lt;");
            break;
        case '>':
            emit("&gt;");
            break;
        case '&':
            emit("&amp;");
            break;
        default:
            one[0] = *p;
            emit(one);
        }
    }
}

// Always closes the most recent tag, whatever expected says; a differing expected name is only
// reported.
void vesk_xml_writer::end_tag(const char *expected, int indent) {
    // The depth never goes below zero, so a surplus end_tag cannot make the
    // indentation loop run with a negative count.
    if (depth > 0)
        depth--;
    // An indent of 0 is for a value's closing tag on the same line.
    if (indent)
        indent_to(depth);
    emit("</");
    std::string name;
    if (!stack.pop(&name)) {
        library_code_notify("Error in vesk_xml_writer::end_tag(), tag stack empty.\n", NOTIFY_SANITY,
                            SOURCE_VESK_XML);
        emit("_BOGUS_ENDING_TAG_");
    } else {
        if (expected && name != expected)
            library_code_notify("Warning in vesk_xml_writer::end_tag(), tried to close wrong tag.\n", NOTIFY_PERR,
                                SOURCE_VESK_XML);
        write_string(name.c_str());
    }
    emit(">\n");
}

void vesk_xml_writer::write_newline() { emit("\n"); }

vesk_xml_file_writer::vesk_xml_file_writer(FILE *file) : file(file) {
    if (!file)
        library_code_notify("Error in vesk_xml_file_writer::vesk_xml_file_writer(), NULL file handle.\n",
                            NOTIFY_HARDFAIL, SOURCE_VESK_XML);
}

// fputs returns a non-negative value on success, and ferror also catches any earlier failure on
// the stream.
int vesk_xml_file_writer::output(const char *text) {
    if (!file)
        return 0;
    return std::fputs(text, file) >= 0 && !std::ferror(file);
}

// Writes, for example, "<port>3103</port>" on one line at the current indentation, followed by a
// line break.
void vesk_xml_writer::write_leaf(const char *tag, const char *value) {
    write_tag(tag, 0);
    write_string(value);
    end_tag(tag, 0);
}

void vesk_xml_writer::write_leaf(const char *tag, int value) {
    // 24 bytes hold any int in decimal, with its sign and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%d", value);
    write_leaf(tag, text);
}
