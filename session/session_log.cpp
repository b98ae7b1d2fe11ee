// Session log files: names, the page's head and tail, and the writes.
#include "session/session_log.h"

#include "config/config_directory.h"
#include "core/log.h"
#include "session/tagged/login_state.h"
#include "text/display_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written after every batch of page lines and overwritten by the next batch, so the file always
// ends as a whole document.
const char html_tail[] = "</pre>\n</body>\n</html>\n";

// Only the display's printable text reaches a page: control characters
// other than tab would make it unreadable as XML.
void append_escaped(std::string &out, const char *text, size_t length) {
    // The text is converted to UTF-8 first. Bytes of multibyte characters are 128 or above, so
    // they pass the control check unchanged.
    const std::string utf8 = display_text_to_utf8(text, length);
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Example: a byte 0x07 becomes '.', a tab stays as it is, and byte 127 becomes '.'.
            out += (static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127 ? '.' : c;
        }
    }
}

// Writes everything, at the file's end, or at `at` when it is not negative.
bool write_all(int fd, const char *data, size_t size, int64_t at = -1) {
    // A short write loops on with the rest and an interrupted call is retried. A zero or failed
    // write returns false. With `at`, the offset moves on by each part written.
    while (size) {
        const ssize_t n = at < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        if (at >= 0)
            at += n;
    }
    return true;
}

int create_new(const std::string &path) {
    // With O_EXCL the open fails with EEXIST when the file already exists, and begin uses that to
    // try the next numbered name. The files are readable and writable by the owner only.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

} // namespace

std::string session_log_base_name(const char *character, time_t now) {
    std::string name;
    // Each byte is kept or replaced by '_', up to 32 bytes; a null name reads as empty.
    for (const char *p = character ? character : ""; *p && name.size() < 32; p++) {
        const char c = *p;
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
        name += keep ? c : '_';
    }
    // An empty name, or one of only underscores, becomes "session". Example: "Bob Smith" gives
    // "Bob_Smith", and "!!" gives "__" and so "session".
    if (name.find_first_not_of('_') == std::string::npos)
        name = "session";
    // Stays the all-zero time when the local time cannot be worked out.
    char when[32] = "00000000-000000";
    struct tm local;
    if (localtime_r(&now, &local))
        std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    return name + "-" + when;
}

std::string session_log_html_line(const vesk_line_store::line_view &line) {
    std::string out;
    for (uint32_t r = 0; r < line.run_count; r++) {
        const uint32_t from = line.runs[r].start;
        // Runs of one colour that arrived apart make one span.
        while (r + 1 < line.run_count && line.runs[r + 1].rgb == line.runs[r].rgb)
            r++;
        // The span runs to the next run of another colour, or to the line's end. Example: runs at
        // 0 (red), 4 (red) and 9 (blue) on a line of length 12 give a red span [0,9) and a blue
        // span [9,12).
        const uint32_t to = r + 1 < line.run_count ? line.runs[r + 1].start : line.length;
        // Empty runs and runs that start past the text are skipped.
        if (to <= from || from >= line.length)
            continue;
        char open[48];
        // Only the low 24 bits of the colour are used.
        std::snprintf(open, sizeof open, "<span style=\"color:#%06x\">", unsigned(line.runs[r].rgb & 0xffffffu));
        out += open;
        append_escaped(out, line.text + from, std::min(to, line.length) - from);
        out += "</span>";
    }
    out += '\n';
    return out;
}

session_log_step session_log_wanted(bool setting_on, bool connected, int state, bool open) {
    // Only the logged-in and logging-off states count; any other login state ends an open log.
    const bool wanted = setting_on && connected &&
                        (state == login_state_logged_in || state == login_state_logging_off);
    if (wanted && !open)
        return session_log_step::begin;
    if (!wanted && open)
        return session_log_step::end;
    return session_log_step::none;
}

session_log::~session_log() { end(); }

bool session_log::begin(const std::string &folder, const char *character, time_t now, int64_t now_ms,
                        std::string &error) {
    // An open log is finished first, so its descriptors are closed before new ones replace them.
    end();
    if (!vesk_client_check_config_subdirectory(folder.c_str())) {
        error = "cannot create the folder '" + folder + "'";
        return false;
    }
    const std::string base = folder + "/" + session_log_base_name(character, now);
    // Tries the plain stem, then "-2" up to "-99". A taken name moves on to the next number; any
    // other error stops the search.
    for (int n = 1; n <= 99 && text_fd < 0; n++) {
        const std::string stem = n == 1 ? base : base + "-" + std::to_string(n);
        const int t = create_new(stem + ".txt");
        if (t < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const int h = create_new(stem + ".html");
        // The text file just made is closed and removed, so the pair is made whole or not at all.
        if (h < 0) {
            ::close(t);
            ::unlink((stem + ".txt").c_str());
            if (errno == EEXIST)
                continue;
            break;
        }
        text_fd = t;
        html_fd = h;
        text_name = stem + ".txt";
        html_name = stem + ".html";
    }
    // Reached when every name was taken or a create failed; the message carries the last errno.
    if (text_fd < 0) {
        error = "cannot create a log file in '" + folder + "': " + std::strerror(errno);
        return false;
    }
    char when[64] = "";
    struct tm local;
    if (localtime_r(&now, &local))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    std::string title = "Sable Rune session - ";
    // The character name goes through the same escaping as page text, so markup characters in it
    // cannot break the title.
    append_escaped(title, character ? character : "", character ? std::strlen(character) : 0);
    title += std::string(" - ") + when;
    html_pending = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                   "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\n<title>" +
                   title +
                   "</title>\n<style type=\"text/css\">body {background-color:#000000; color:#c0c0c0}</style>\n"
                   "</head>\n<body>\n<pre>\n";
    text_pending.clear();
    // The head starts at offset 0 of the new page.
    html_end = 0;
    last_flush_ms = now_ms;
    // The head is on disk at once, so the page is whole from the start.
    flush();
    // False when this first flush failed, because flush then closes both files.
    return is_open();
}

void session_log::end() {
    if (!is_open())
        return;
    // Pending lines and the page's tail reach the disk before the files close.
    flush();
    if (text_fd >= 0)
        ::close(text_fd);
    if (html_fd >= 0)
        ::close(html_fd);
    text_fd = html_fd = -1;
    text_name.clear();
    html_name.clear();
    text_pending.clear();
    html_pending.clear();
}

void session_log::password_mode(bool on, uint64_t growing_line) {
    if (on) {
        // A second "on" while a range is open adds nothing, so ranges never nest.
        if (hidden_ranges.empty() || hidden_ranges.back().second != UINT64_MAX)
            hidden_ranges.emplace_back(growing_line, UINT64_MAX);
    } else if (!hidden_ranges.empty() && hidden_ranges.back().second == UINT64_MAX) {
        hidden_ranges.back().second = growing_line;
    }
}

bool session_log::hidden(uint64_t number) {
    // Ranges wholly before this line are done with.
    while (!hidden_ranges.empty() && hidden_ranges.front().second < number)
        hidden_ranges.erase(hidden_ranges.begin());
    // Both ends are inclusive. An open range ends at UINT64_MAX and so covers every later line.
    for (const auto &r : hidden_ranges)
        if (number >= r.first && number <= r.second)
            return true;
    return false;
}

void session_log::add_line(const vesk_line_store::line_view &line) {
    // Both forms of the line go to memory only; flush writes them.
    text_pending += display_text_to_utf8(line.text, line.length);
    text_pending += '\n';
    html_pending += session_log_html_line(line);
}

void session_log::lines_finished(const vesk_line_store &store, uint64_t first, uint64_t end_number) {
    if (!is_open()) {
        // Hidden ranges that end before the next line are done with.
        while (!hidden_ranges.empty() && hidden_ranges.front().second < end_number)
            hidden_ranges.erase(hidden_ranges.begin());
        return;
    }
    // A number that the store no longer yields is skipped.
    for (uint64_t n = first; n < end_number; n++) {
        if (hidden(n))
            continue;
        vesk_line_store::line_view line;
        vesk_line_store::line_view lit;
        if (store.numbered_line(n, line))
            add_line(highlighted_view(highlights, line, spans, lit_runs, lit));
    }
    // Once more than 1 MiB is pending, it is written now instead of waiting for tick.
    if (text_pending.size() + html_pending.size() > most_pending_bytes)
        flush();
}

void session_log::tick(int64_t now_ms) {
    // Writes at most once per second; the clock resets even when nothing was pending.
    if (!is_open() || now_ms - last_flush_ms < flush_interval_ms)
        return;
    last_flush_ms = now_ms;
    if (!text_pending.empty() || !html_pending.empty())
        flush();
}

bool session_log::flush() {
    if (!is_open())
        return false;
    // The text is appended at the file's end, while the page is written at a fixed offset.
    bool ok = write_all(text_fd, text_pending.data(), text_pending.size());
    if (!html_pending.empty()) {
        // New lines and the tail in one write over the old tail.
        const size_t lines = html_pending.size();
        html_pending += html_tail;
        ok = write_all(html_fd, html_pending.data(), html_pending.size(), int64_t(html_end)) && ok;
        // The tail's length is not added, so the next write starts on the tail and covers it.
        // Example: with html_end at 500 and 200 new bytes, the lines fill 500 to 699, the tail
        // follows at 700, and html_end becomes 700.
        html_end += lines;
    }
    // Pending text is dropped even when a write failed.
    text_pending.clear();
    html_pending.clear();
    // A failed write closes both files, so is_open turns false and the log has ended.
    if (!ok) {
        log_printf("Session log: writing '%s' failed: %s; the log ends.\n", text_name.c_str(), std::strerror(errno));
        const int t = text_fd, h = html_fd;
        text_fd = html_fd = -1;
        ::close(t);
        ::close(h);
    }
    return ok;
}
