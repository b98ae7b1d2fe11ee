// Streaming XML reader.
#include "config/xml_reader.h"

#include "core/library_code_notify.h"
#include "core/string_buffer.h"
#include "core/word_utils.h"

#include <cstring>

namespace {

// Each helper passes text to library_code_notify under the XML source at its own level; the reader
// reports problems this way and keeps reading.
void perr(const char *text) { library_code_notify(text, NOTIFY_PERR, SOURCE_VESK_XML); }
void sanity(const char *text) { library_code_notify(text, NOTIFY_SANITY, SOURCE_VESK_XML); }
void pwarn(const char *text) { library_code_notify(text, NOTIFY_PWARN, SOURCE_VESK_XML); }

// Declarations and comments ("<?...?>", "<!-- ... -->") carry no settings.
int is_markup_note(const char *tag) { return tag[0] == '?' || tag[0] == '!'; }

// True for a tag text ending in '/', such as "name/" from "<name/>"; an empty text never counts.
int is_empty_element(const char *tag) {
    size_t length = std::strlen(tag);
    return length > 0 && tag[length - 1] == '/';
}

// Rewrites the text in place. Each entity is longer than its character, so out never gets ahead of
// in. "a&lt;b" becomes "a<b". An '&' that starts no known entity is reported and copied as it
// stands, so "&quot;" stays as it is.
void decode_entities(char *text) {
    char *out = text;
    for (char *in = text; *in;) {
        if (*in == '&') {
            if (!std::strncmp(in, "&lt;", 4)) {
                *out++ = '<';
                in += 4;
                continue;
            }
            if (!std::strncmp(in, "&gt;", 4)) {
                *out++ = '>';
                in += 4;
                continue;
            }
            if (!std::strncmp(in, "&amp;", 5)) {
                *out++ = '&';
                in += 5;
                continue;
            }
            perr("Warning in vesk_xml_reader::compact_string(), unknown '&' conversion found?");
        }
        *out++ = *in++;
    }
    *out = 0;
}

// Only spaces and tabs are blanks here, not line breaks.
const char *skip_spaces(const char *p) {
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

// One `name="value"` attribute of the header; returns the text after it, or
// null after reporting what was missing.
const char *header_attribute(const char *p, const char *name) {
    const char *prefix = "Warning in vesk_xml_reader::check_xml_header_string(), '";
    string_buffer report;
    // p starts at the attribute's name; after the name and any blanks an '=' must follow.
    p = skip_spaces(p + std::strlen(name));
    const char *missing = nullptr;
    if (*p != '=') {
        // An empty marker means the '=' was absent, so the report names the attribute itself
        // rather than a quote.
        missing = "";
    } else {
        p = skip_spaces(p + 1);
        if (*p != '"')
            missing = "opening ";
        else if (!(p = std::strchr(p + 1, '"')))
            missing = "closing ";
    }
    if (missing) {
        if (*missing)
            report.printf("%s%s' tag found, but no %s%s quote.", prefix, name, missing, name);
        else
            report.printf("%s%s' tag found, but no %s.", prefix, name, name);
        pwarn(report.text);
        return nullptr;
    }
    // Moves past the closing quote and any blanks: after version="1.0" encoding=..., p rests on
    // "encoding".
    return skip_spaces(p + 1);
}

} // namespace

// Attributes may come in any order and may repeat. Only version and encoding are known; any other
// attribute fails the whole line.
int vesk_xml_reader::check_xml_header_string(const char *line) {
    if (!line || !word_equal(line, "<?xml")) {
        pwarn("Warning in vesk_xml_reader::check_xml_header_string(), missing opening '<?xml' tag.");
        return 0;
    }
    const char *p = next_arg(line);
    if (!p) {
        pwarn("Warning in vesk_xml_reader::check_xml_header_string(), didn't get either version or encoding.");
        return 0;
    }
    int version = 0, encoding = 0;
    for (;;) {
        if (!std::strncmp(p, "version", 7)) {
            p = header_attribute(p, "version");
            version = 1;
        } else if (!std::strncmp(p, "encoding", 8)) {
            p = header_attribute(p, "encoding");
            encoding = 1;
        } else {
            pwarn("Warning in vesk_xml_reader::check_xml_header_string(), unknown tag found.");
            return 0;
        }
        if (!p)
            return 0;
        // Text that is not "?>" means another attribute follows. The loop decides at "?>" or at
        // the end of the line.
        if (*p && std::strncmp(p, "?>", 2))
            continue;
        if (version && encoding)
            return 1;
        if (version)
            pwarn("Warning in vesk_xml_reader::check_xml_header_string(), didn't get encoding.");
        else
            pwarn("Warning in vesk_xml_reader::check_xml_header_string(), didn't get version.");
        return 0;
    }
}

// Reads up to the next '<' or '>' and keeps at most size-1 bytes. Extra bytes are read and
// dropped, so the stream still ends up past the bracket.
int vesk_xml_reader::read_block(char *dest, int size, int closing) {
    if (!dest) {
        sanity("Error in vesk_xml_reader::read_block(), NULL dest?");
        return 0;
    }
    if (size <= 0) {
        sanity("Error in vesk_xml_reader::read_block(), dest is too small?");
        return 0;
    }
    int stored = 0, unprintable = 0, c;
    while ((c = read_byte()) != '<' && c != '>') {
        if (c < 0) {
            perr("Warning in vesk_xml_reader::read_block(), file corruption - got EOF before trailing bracket.");
            dest[stored] = 0;
            hit_eof = 1;
            inside_tag = 0;
            return 0;
        }
        // Only stored bytes are checked for printability; text beyond the buffer is neither kept
        // nor counted.
        if (stored < size - 1) {
            dest[stored++] = static_cast<char>(c);
            if (c < 32 || c > 126)
                unprintable++;
        }
    }
    // Stopping on '<' means the next tag's bracket is already consumed, and skip_to_open_bracket
    // then does not look for another. For "5</port>", the value stops at '<' and the next block is
    // "/port".
    inside_tag = c == '<';
    // closing means a tag's text is being read, which should end at '>'; a value should end at
    // '<'.
    if (closing && c == '<')
        perr("Warning in vesk_xml_reader::read_block(), got second open bracket?");
    if (!closing && c == '>')
        perr("Warning in vesk_xml_reader::read_block(), got second closing bracket?");
    dest[stored] = 0;
    // A byte outside 32..126 makes the whole block unusable. The block is still fully consumed, so
    // the caller can close the element.
    if (unprintable)
        return 0;
    decode_entities(dest);
    return 1;
}

// Moves past the next '<' unless the last block already ended on one.
// Returns 0 at the end of the input.
int vesk_xml_reader::skip_to_open_bracket(int report_closing) {
    if (inside_tag) {
        inside_tag = 0;
        return 1;
    }
    // Text between tags, such as indentation and line breaks, is dropped here.
    for (;;) {
        int c = read_byte();
        if (c < 0) {
            hit_eof = 1;
            return 0;
        }
        if (c == '<')
            return 1;
        // Only skipping of unwanted content asks for a stray '>' to be reported.
        if (c == '>' && report_closing)
            perr("Warning in vesk_xml_reader::skip_chunk(), got closing bracket?");
    }
}

// Passes over declarations and comments. A closing tag pops the stack and returns 0, which tells
// the caller's loop that the parent's children are done.
int vesk_xml_reader::read_tag(char *dest, int size) {
    if (!dest) {
        sanity("Error in vesk_xml_reader::read_tag(), NULL dest?");
        return 0;
    }
    if (size <= 0) {
        sanity("Error in vesk_xml_reader::read_tag(), dest is too small?");
        return 0;
    }
    // An empty element that the caller opened but did not read is closed here. It counts as
    // reaching its closing tag, so 0 is returned.
    if (close_self_closed())
        return 0;
    for (;;) {
        if (!skip_to_open_bracket(0))
            return 0;
        if (!read_block(dest, size, 1))
            return 0;
        if (is_markup_note(dest))
            continue;
        if (dest[0] == '/') {
            // A stray closing tag at the top level closes nothing; the caller's
            // top-level loop goes on with what follows it.
            if (stack.empty()) {
                string_buffer report;
                report.printf("Warning in vesk_xml_reader::pop_stack_entry() - got stray closing tag '%s'.", dest);
                perr(report.text);
                continue;
            }
            pop_stack_entry(dest);
            return 0;
        }
        size_t length = std::strlen(dest);
        // The '/' is cut before the push, so "<sound/>" opens "sound". The next read_data,
        // read_tag or skip_data then closes it without reading any input.
        if (length > 0 && dest[length - 1] == '/') {
            // "<name/>", as tools that re-indent the files write empty values.
            dest[length - 1] = 0;
            self_closed = 1;
        }
        stack.push(dest);
        return 1;
    }
}

// Closes an empty element read by the last read_tag; 1 when there was one.
int vesk_xml_reader::close_self_closed() {
    // Pops without reading input or checking a name, since an empty element has no closing tag
    // text.
    if (!self_closed)
        return 0;
    self_closed = 0;
    stack.pop(nullptr);
    return 1;
}

// A closing text without its leading '/' is reported but still used as the name. Either way the
// top is popped, and a mismatch is only reported, so nesting errors never stop reading.
void vesk_xml_reader::pop_stack_entry(const char *closing) {
    if (!closing)
        closing = "";
    string_buffer report;
    if (closing[0] == '/') {
        closing++;
    } else {
        report.printf("Warning in vesk_xml_reader::pop_stack_entry() - got bad closing tag '%s'?", closing);
        perr(report.text);
        report.reset();
    }
    std::string top;
    // An empty stack leaves nothing to pop or compare.
    if (!stack.pop(&top))
        return;
    if (top != closing) {
        report.printf(
            "Warning in vesk_xml_reader::pop_stack_entry() - popped tag '%s' did not match expected tag '%s'.",
            closing, top.c_str());
        perr(report.text);
    }
}

// After the value of the element on top of the stack: consume up to and
// including that element's closing tag. 1 when the closing tag came
// directly, 0 when something else (nested elements) had to be skipped.
int vesk_xml_reader::finish_value_element() {
    // element_depth includes the value's own element, and the stack must get back to one less. For
    // "<a>x<b>1</b></a>" at the top level the depth is 1; "b" is pushed to 2, and the skip reads
    // "/b" and then "/a" down to 0.
    size_t element_depth = stack.depth();
    if (hit_eof || element_depth == 0)
        return 0;
    char tag[1000];
    if (!skip_to_open_bracket(0))
        return 0;
    // Declarations and comments between the value and its closing tag are passed over.
    for (;;) {
        if (!read_block(tag, sizeof tag, 1)) {
            if (!hit_eof)
                skip_until_depth(element_depth - 1, "read_data");
            return 0;
        }
        if (!is_markup_note(tag))
            break;
        if (!skip_to_open_bracket(0))
            return 0;
    }
    if (tag[0] == '/') {
        pop_stack_entry(tag);
        return 1;
    }
    // An empty element inside adds no depth, so it is not pushed.
    if (!is_empty_element(tag))
        stack.push(tag);
    skip_until_depth(element_depth - 1, "read_data");
    return 0;
}

// Reads and drops tags until the stack is back down to depth_left.
void vesk_xml_reader::skip_until_depth(size_t depth_left, const char *caller) {
    // Tag text longer than 998 bytes is cut, and the rest is consumed with it.
    char tag[1000];
    string_buffer report;
    while (stack.depth() > depth_left) {
        // At the end of the input the loop stops with the stack still deeper than asked.
        if (!skip_to_open_bracket(1)) {
            report.printf("Warning in vesk_xml_reader::%s() - unable to read chunk?", caller);
            perr(report.text);
            return;
        }
        if (!read_block(tag, 999, 1)) {
            if (hit_eof) {
                report.printf("Warning in vesk_xml_reader::%s() - unable to read block?", caller);
                perr(report.text);
                return;
            }
            // Unprintable text inside a tag of skipped content: drop it too.
            continue;
        }
        if (is_markup_note(tag))
            continue;
        if (tag[0] == '/')
            pop_stack_entry(tag);
        else if (!is_empty_element(tag))
            stack.push(tag);
    }
}

// An empty element gives an empty string and success. Otherwise the element is always consumed
// through its closing tag, even when the value failed. The result is 1 only when the value is
// usable and the closing tag came directly.
int vesk_xml_reader::read_data(char *dest, int size) {
    if (!dest) {
        sanity("Error in vesk_xml_reader::read_data(char[]), NULL dest?");
        return 0;
    }
    if (size <= 0) {
        sanity("Error in vesk_xml_reader::read_data(char[]), dest is too small?");
        return 0;
    }
    if (close_self_closed()) {
        dest[0] = 0;
        return 1;
    }
    int ok = read_block(dest, size, 0);
    int closed = finish_value_element();
    return ok && closed;
}

// On any failure *out is left untouched. An empty element holds no number and gives 0.
int vesk_xml_reader::read_data(int *out) {
    if (!out) {
        sanity("Error in vesk_xml_reader::read_data(int), NULL dest?");
        return 0;
    }
    if (close_self_closed())
        return 0;
    char text[100];
    int ok = read_block(text, sizeof text, 0);
    int value = 0;
    // Text that parse_int rejects is reported and fails the value, but the element is still closed
    // below.
    if (ok && !parse_int(text, &value)) {
        string_buffer report;
        report.printf("Warning in vesk_xml_reader::read_data(int) - got non-number'%s'.", text);
        perr(report.text);
        ok = 0;
    }
    int closed = finish_value_element();
    if (!ok || !closed)
        return 0;
    *out = value;
    return 1;
}

// The element on top must already be open. Skipping down to depth-1 consumes its nested elements
// and its closing tag.
void vesk_xml_reader::skip_data() {
    if (stack.empty()) {
        sanity("Error in vesk_xml_reader::skip_data() - you must read at least the opening tag before skipping "
               "data.");
        return;
    }
    // An empty element has nothing to skip; popping it is enough.
    if (close_self_closed())
        return;
    skip_until_depth(stack.depth() - 1, "skip_data");
}

vesk_xml_file_reader::vesk_xml_file_reader(FILE *file) : file(file) {
    if (!file)
        library_code_notify("Error in vesk_xml_file_reader::vesk_xml_file_reader(), NULL file handle.",
                            NOTIFY_HARDFAIL, SOURCE_VESK_XML);
}

// fgetc also returns EOF on a read error, so an error ends the input the same way.
int vesk_xml_file_reader::read_byte() {
    if (!file)
        return -1;
    int c = std::fgetc(file);
    return c == EOF ? -1 : c;
}
