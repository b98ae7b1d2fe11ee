// Saving what a display received (the scrollback and the text a suspension
// holds back): as plain text (exactly the received text) or as an HTML page
// that keeps the colours. Every write and the close are checked; the file
// appears under its name only when complete.
#pragma once

#include "text/line_highlights.h"
#include "text/vesk_line_store.h"
#include "text/vesk_render_list.h"

#include <cstdio>
#include <ctime>
#include <string>

// What a log is written from; the store is read under its control's lock.
struct log_source {
    const vesk_line_store &store;
    const vesk_render_list &held;
    line_highlighter *highlights = nullptr; // the HTML log colours the highlights
};

int write_text_log(const log_source &source, FILE *out);
int write_html_log(const log_source &source, FILE *out, time_t now);

enum log_format { log_format_html = 0, log_format_text = 1 };

// Writes to "<path>.partial" and renames it to `path`. Returns 1 on
// success, -1 when the file cannot be created, 0 when a write, the close or
// the rename fails; on failure nothing is left behind.
int save_log_file(const log_source &source, const char *path, log_format format, time_t now);

// The text the player sees after saving (success or failure).
std::string log_save_message(const char *path, log_format format, int open_ok, int saved);
