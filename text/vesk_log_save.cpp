// Log writers and the checked, atomic save.
#include "text/vesk_log_save.h"

#include "core/log.h"
#include "text/display_text.h"
#include "text/received_style.h"
#include "text/received_text.h"
#include "text/vesk_ansi_palette.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Both logs are UTF-8, the display's text is ASCII (text/display_text.h).
int write_text_log(const log_source &source, FILE *out) {
    int ok = 1;
    for_each_received_piece(source.store, source.held, [&](const received_piece &p) {
        const std::string utf8 = display_text_to_utf8(p.text, p.length);
        // Once a write has come up short, later pieces are still visited but nothing more is
        // written, so the result reports whether the whole log reached the stream. A piece of zero
        // length writes nothing and counts as success.
        if (ok && std::fwrite(utf8.data(), 1, utf8.size(), out) != utf8.size())
            ok = 0;
    });
    return ok;
}

namespace {

// Writes text with <, > and & as entities; runs without them in one write.
bool write_escaped(FILE *out, const std::string &utf8) {
    const char *text = utf8.data();
    const size_t length = utf8.size();
    size_t from = 0;
    for (size_t i = 0; i < length; i++) {
        const char *entity = text[i] == '<' ? "&lt;" : text[i] == '>' ? "&gt;" : text[i] == '&' ? "&amp;" : nullptr;
        if (!entity)
            continue;
        if (std::fwrite(text + from, 1, i - from, out) != i - from || std::fputs(entity, out) < 0)
            return false;
        // Text between entities goes out in one fwrite starting at `from`. For example, "a<b"
        // writes "a", then "&lt;", and "b" is left for the final write after the loop.
        from = i + 1;
    }
    return std::fwrite(text + from, 1, length - from, out) == length - from;
}

bool write_html_head(FILE *out, time_t now) {
    char when[64];
    struct tm local;
    // If the local time cannot be had or does not fit the buffer, a fixed text is put in its
    // place, so the title line is still written.
    if (!localtime_r(&now, &local) || !std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local))
        std::snprintf(when, sizeof when, "ctime_s() failed");
    bool ok = std::fprintf(out,
                           "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                           "<html>\n<head>\n<title>Sable Rune Logfile - %s</title>\n"
                           "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n"
                           "<style type=\"text/css\">\n"
                           "body     {background-color:#000000}\n",
                           when) > 0;
    // The style sheet always carries the default palette.
    for (int i = 0; i < 21 && ok; i++) {
        char name[16];
        // The leading dot makes each palette name a CSS class selector; a name longer than the
        // buffer is cut short by snprintf.
        std::snprintf(name, sizeof name, ".%s", ansi_palette_entry_names[i]);
        // %-9s pads the selector to nine columns, lining the colours up with the body rule. Each
        // colour is entry i of palette 0, written as six hex digits.
        ok = std::fprintf(out, "%-9s{color:%06x}\n", name, unsigned(ansi_palette_rgb(0, i))) > 0;
    }
    return ok && std::fputs("</style>\n</head>\n<body><pre><tt>\n", out) >= 0;
}

// One span a received run: a run goes on while the style byte stays (its
// serial tells runs of one colour apart), and a span holds at most
// `span_limit` characters.
class html_spans {
  public:
    static const size_t span_limit = 0xffff;
    explicit html_spans(FILE *f) : out(f) {}

    bool add(const received_piece &p) {
        const char *text = p.text;
        size_t length = p.length;
        bool fresh = p.held;
        while (length) {
            // A new span opens when none is open, on the first chunk of a piece whose held flag is
            // set, when the style byte changes, or when the open span is full.
            if (!open || fresh || p.style != style || used == span_limit) {
                if (!close() || !begin(p.style))
                    return false;
                fresh = false;
            }
            // Example: a 70000-character piece in one style, starting a fresh span, fills that
            // span with 65535 characters; the full span then forces a new one for the other 4465.
            const size_t n = std::min(length, span_limit - used);
            if (!write_escaped(out, display_text_to_utf8(text, n)))
                return false;
            used += n;
            text += n;
            length -= n;
        }
        return true;
    }
    bool close() {
        // Closing with no span open writes nothing and succeeds, so the final close also works for
        // an empty log.
        const bool ok = !open || std::fputs("</span>", out) >= 0;
        open = false;
        return ok;
    }

  private:
    bool begin(uint8_t s) {
        open = true;
        style = s;
        used = 0;
        return std::fprintf(out, "<span class=\"%s\">",
                            ansi_html_class(received_style_flags(s), received_style_code(s))) > 0;
    }

    FILE *out;
    bool open = false;
    uint8_t style = 0;
    size_t used = 0;
};

} // namespace

int write_html_log(const log_source &source, FILE *out, time_t now) {
    bool ok = write_html_head(out, now);
    html_spans spans(out);
    for_each_received_piece(
        source.store, source.held, [&](const received_piece &p) { ok = ok && spans.add(p); }, source.highlights);
    // Ends the last open span before the page footer is written.
    ok = ok && spans.close();
    return ok && std::fputs("\n</tt></pre></body>\n</html>\n", out) >= 0;
}

int save_log_file(const log_source &source, const char *path, log_format format, time_t now) {
    // A null or empty path fails with -1, like an uncreatable file, but without a log message.
    if (!path || !*path)
        return -1;
    const std::string partial = std::string(path) + ".partial";
    // O_TRUNC empties a partial file left by an earlier attempt. The file at `path` is not touched
    // until the rename.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log_printf("Error in save_log_file(), cannot create '%s': %s\n", partial.c_str(), std::strerror(errno));
        return -1;
    }
    FILE *out = fdopen(fd, "wb");
    // The stream could not be made, so the descriptor is closed here and the empty partial file is
    // removed.
    if (!out) {
        ::close(fd);
        ::unlink(partial.c_str());
        return -1;
    }
    int ok = format == log_format_html ? write_html_log(source, out, now) : write_text_log(source, out);
    // Each step runs even after an earlier one failed. fflush pushes out buffered output so its
    // errors count, and ferror catches any error the stream recorded.
    ok = std::fflush(out) == 0 && ok && !std::ferror(out);
    // fsync comes before the rename, so the data is on disk before the file appears under its
    // name.
    ok = fsync(fileno(out)) == 0 && ok;
    // fclose also closes fd, so no ::close is needed from here on.
    ok = std::fclose(out) == 0 && ok;
    // The rename replaces any file at `path` in one step, so a reader sees either the old file or
    // the complete new one.
    if (ok && std::rename(partial.c_str(), path) != 0)
        ok = 0;
    if (!ok) {
        log_printf("Error in save_log_file(), writing '%s' failed: %s\n", path, std::strerror(errno));
        ::unlink(partial.c_str());
    }
    return ok;
}

std::string log_save_message(const char *path, log_format format, int open_ok, int saved) {
    // A null path shows as empty quotes. open_ok is tested before saved, so an open failure takes
    // precedence.
    std::string p = path ? path : "";
    if (!open_ok)
        return "\n\nError - unable to open file '" + p + "'.\nLogfile was not saved!\n\n";
    if (!saved)
        return "\n\nError - unable to write file '" + p + "'.\nLogfile was not saved!\n\n";
    return std::string(format == log_format_html ? "\n\nHTML log saved to file '"
                                                 : "\n\nPlain text log saved to file '") +
           p + "'.\n\n";
}
