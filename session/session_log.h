// The session log: every line of the main display from login to disconnect,
// written to a pair of files at once, plain text and an XHTML page with the
// line colours. Lines arrive as a line_listener of the main display. What
// arrives is kept in memory and written at most a second later (tick), so a
// crash loses at most the last second. The page is complete at every write:
// each write puts the closing tail after the new lines and the next write
// starts over that tail, in one system call per file.
//
// Lines shown while the server hides the player's input (password mode) are
// never written.
#pragma once

#include "text/line_highlights.h"
#include "text/line_listener.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

class session_log : public line_listener {
  public:
    static const int64_t flush_interval_ms = 1000;
    // Pending text above this is written at once.
    static constexpr size_t most_pending_bytes = 1 << 20;

    session_log() = default;
    ~session_log() override;
    session_log(const session_log &) = delete;
    session_log &operator=(const session_log &) = delete;

    // Creates the folder when needed and opens "NAME-YYYYMMDD-HHMMSS.txt"
    // and ".html" in it (with "-2", "-3", ... when taken). False, with the
    // reason, when they cannot be made; an open log is ended first.
    bool begin(const std::string &folder, const char *character, time_t now, int64_t now_ms, std::string &error);
    // Writes what is left and closes both files.
    void end();
    bool is_open() const { return text_fd >= 0; }
    const std::string &text_path() const { return text_name; }
    const std::string &html_path() const { return html_name; }

    // The server hides (on) or shows again (off) what the player types;
    // `growing_line` is the number of the display's unfinished line, which
    // is hidden too.
    void password_mode(bool on, uint64_t growing_line);
    // Once per tick: writes pending lines when a second has passed.
    void tick(int64_t now_ms);
    // Writes pending lines now; false when a write failed (the log ends).
    bool flush();

    void lines_finished(const vesk_line_store &store, uint64_t first, uint64_t end) override;
    // The HTML file colours the highlights it finds (null: none).
    void set_highlighter(line_highlighter *h) { highlights = h; }

  private:
    bool hidden(uint64_t number);
    void add_line(const vesk_line_store::line_view &line);

    int text_fd = -1, html_fd = -1;
    std::string text_name, html_name;
    std::string text_pending, html_pending;
    uint64_t html_end = 0; // where the closing tail starts
    int64_t last_flush_ms = 0;
    // Hidden line numbers, [first, last]; last is open while the mode is on.
    std::vector<std::pair<uint64_t, uint64_t>> hidden_ranges;
    line_highlighter *highlights = nullptr;
    std::vector<highlight_span> spans;
    std::vector<vesk_line_store::run> lit_runs;
};

// Whether the window opens or ends the log this tick: a log is open while
// the setting is on, the connection stands and a character plays (logged in
// or logging off).
enum class session_log_step { none, begin, end };
session_log_step session_log_wanted(bool setting_on, bool connected, int login_state, bool open);

// "NAME-YYYYMMDD-HHMMSS" in local time, with only letters, digits, '-' and
// '_' of the name kept (others become '_'), at most 32 of them; "session"
// when nothing is left.
std::string session_log_base_name(const char *character, time_t now);
// A line of the page: the text escaped, one span per colour run.
std::string session_log_html_line(const vesk_line_store::line_view &line);
