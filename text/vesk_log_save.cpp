// Log writers and the checked, atomic save.
#include "text/vesk_log_save.h"

#include "core/log.h"
#include "text/display_text.h"
#include "text/vesk_ansi_palette.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Both logs are UTF-8, the display's text is ASCII (text/display_text.h).
int write_text_log(const vesk_render_list &list, FILE *out) {
    int ok = 1;
    list.for_each(0, [&](const char *text, size_t length, const vesk_render_list::entry &) {
        const std::string utf8 = display_text_to_utf8(text, length);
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
        from = i + 1;
    }
    return std::fwrite(text + from, 1, length - from, out) == length - from;
}

bool write_html_head(FILE *out, time_t now) {
    char when[64];
    struct tm local;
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
        std::snprintf(name, sizeof name, ".%s", ansi_palette_entry_names[i]);
        ok = std::fprintf(out, "%-9s{color:%06x}\n", name, unsigned(ansi_palette_rgb(0, i))) > 0;
    }
    return ok && std::fputs("</style>\n</head>\n<body><pre><tt>\n", out) >= 0;
}

} // namespace

int write_html_log(const vesk_render_list &list, FILE *out, time_t now) {
    bool ok = write_html_head(out, now);
    list.for_each(0, [&](const char *text, size_t length, const vesk_render_list::entry &e) {
        ok = ok && std::fprintf(out, "<span class=\"%s\">", ansi_html_class(e.flags, e.code)) > 0 &&
             write_escaped(out, display_text_to_utf8(text, length)) && std::fputs("</span>", out) >= 0;
    });
    return ok && std::fputs("\n</tt></pre></body>\n</html>\n", out) >= 0;
}

int save_log_file(const vesk_render_list &list, const char *path, log_format format, time_t now) {
    if (!path || !*path)
        return -1;
    const std::string partial = std::string(path) + ".partial";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log_printf("Error in save_log_file(), cannot create '%s': %s\n", partial.c_str(), std::strerror(errno));
        return -1;
    }
    FILE *out = fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        ::unlink(partial.c_str());
        return -1;
    }
    int ok = format == log_format_html ? write_html_log(list, out, now) : write_text_log(list, out);
    ok = std::fflush(out) == 0 && ok && !std::ferror(out);
    ok = fsync(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (ok && std::rename(partial.c_str(), path) != 0)
        ok = 0;
    if (!ok) {
        log_printf("Error in save_log_file(), writing '%s' failed: %s\n", path, std::strerror(errno));
        ::unlink(partial.c_str());
    }
    return ok;
}

std::string log_save_message(const char *path, log_format format, int open_ok, int saved) {
    std::string p = path ? path : "";
    if (!open_ok)
        return "\n\nError - unable to open file '" + p + "'.\nLogfile was not saved!\n\n";
    if (!saved)
        return "\n\nError - unable to write file '" + p + "'.\nLogfile was not saved!\n\n";
    return std::string(format == log_format_html ? "\n\nHTML log saved to file '"
                                                 : "\n\nPlain text log saved to file '") +
           p + "'.\n\n";
}
