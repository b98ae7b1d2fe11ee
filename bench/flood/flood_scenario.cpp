// The flood scenario writer.
#include "bench/flood/flood_scenario.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "bench/flood/flood_text.h"

namespace {

// One scenario statement per block of game text.
std::string escape_for_scenario(const char *bytes, size_t length) {
    // Escapes a block for a quoted scenario string. Backslash, quote, CR, LF and tab get their
    // short escapes, and ESC becomes \e.
    std::string out;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case 27:
            out += "\\e";
            break;
        default:
            // Other bytes outside printable ASCII become two-digit hex: byte 0x07 gives \x07, and
            // a UTF-8 byte 0xc3 gives \xc3.
            if (c < 32 || c >= 127) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

} // namespace

int write_flood_scenario(const std::string &path, size_t *text_bytes, size_t megabytes) {
    // A pipe brings the size back from the child.
    int size_pipe[2];
    // The pipe is made before fork so that both processes hold its ends.
    if (pipe(size_pipe) != 0)
        return 0;
    pid_t child = fork();
    if (child < 0) {
        close(size_pipe[0]);
        close(size_pipe[1]);
        return 0;
    }
    if (child == 0) {
        close(size_pipe[0]);
        std::string text;
        build_flood_text(find_flood_corpus(PALVENT_SOURCE_DIR), megabytes << 20, text);
        const size_t size = text.size();
        // The size is written before the file, so the parent learns it as soon as the text is
        // built; a short write ends the child with status 1.
        if (write(size_pipe[1], &size, sizeof size) != static_cast<ssize_t>(sizeof size))
            _exit(1);
        std::ofstream scenario(path, std::ios::binary);
        const size_t block = 4000;
        for (size_t at = 0; at < text.size(); at += block) {
            size_t n = text.size() - at < block ? text.size() - at : block;
            // Each 4000-byte block becomes one line: the word text, the escaped block in quotes,
            // then a newline.
            scenario << "text \"" << escape_for_scenario(text.data() + at, n) << "\"\n";
        }
        scenario.close(); // _exit runs no destructors
        _exit(scenario.good() ? 0 : 1);
    }
    // The parent closes its write end, so if the child dies before writing, read sees end of file
    // and got_size is false.
    close(size_pipe[1]);
    size_t size = 0;
    const bool got_size = read(size_pipe[0], &size, sizeof size) == static_cast<ssize_t>(sizeof size);
    close(size_pipe[0]);
    if (text_bytes)
        *text_bytes = got_size ? size : 0;
    int status = 0;
    waitpid(child, &status, 0);
    // Success depends only on the child exiting normally with status 0; a failed size read shows
    // only as text_bytes being 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
