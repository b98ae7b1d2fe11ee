// A text control host that records what the model asked for.
#pragma once

#include "draw/vesk_glyph_set.h"
#include "text/vesk_textctrl_core.h"

#include <map>
#include <string>
#include <vector>

// Each host callback only records its request in a field, so tests can inspect what the model
// asked for without a real window.
struct fake_host : vesk_textctrl_host {
    std::string clipboard;
    std::vector<std::string> urls;
    std::vector<int> lock_changes;
    // An id is present only between start_timer and stop_timer, which is what timer_running
    // checks; the interval argument is dropped.
    std::map<int, int> timers; // id -> count while running
    int refreshes = 0, middle_clicks = 0, captured = 0;
    // -1 means the model has not called set_scrollbar yet.
    int sb_position = -1, sb_thumb = -1, sb_range = -1;

    void request_refresh() override { refreshes++; }
    void set_scrollbar(int p, int t, int r) override { sb_position = p, sb_thumb = t, sb_range = r; }
    void set_clipboard_text(const std::string &text) override { clipboard = text; }
    void capture_mouse(bool on) override { captured = on; }
    void start_timer(timer_id id, int, int count) override { timers[id] = count; }
    void stop_timer(timer_id id) override { timers.erase(id); }
    bool timer_running(timer_id id) override { return timers.count(id) != 0; }
    void handle_url_click(const std::string &url) override { urls.push_back(url); }
    void handle_middle_mouse_click() override { middle_clicks++; }
    void notify_scroll_lock_change(int following) override { lock_changes.push_back(following); }
};

// A control with 7 x 14 synthetic glyphs, 10 lines of 20 columns.
struct control_fixture {
    fake_host host;
    vesk_glyph_set glyphs;
    // Declared after host and glyphs, so it is constructed after them and can take &host.
    vesk_textctrl_core ctrl{&host};
    // Sizes are in pixels: 20 columns of 7 and 10 rows of 14 give 140 by 140, and rebuild_lines
    // lays the stored text out for that width.
    control_fixture(int columns = 20, int rows = 10) {
        glyphs.make_synthetic(7, 14);
        ctrl.set_font(&glyphs, false);
        ctrl.set_client_size(columns * 7, rows * 14);
        ctrl.rebuild_lines();
    }
    // Built from the line's pointer and length, so stored lines need not end with a zero byte.
    std::string line(int n) const { return std::string(ctrl.store().line_text(n), ctrl.store().line_length(n)); }
};
