// Game text through the ANSI interpreter into the line store with wrapping,
// headless: throughput, memory per stored line, re-wrap time and a full
// repaint of a 984 x 728 view.
#include "bench/flood/flood_text.h"
#include "game_stream.h"
#include "text/vesk_ansi_interpreter.h"

#include <ctime>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

struct null_host : vesk_textctrl_host {
    void request_refresh() override {}
    void set_scrollbar(int, int, int) override {}
    void set_clipboard_text(const std::string &) override {}
    void capture_mouse(bool) override {}
    void start_timer(timer_id, int, int) override {}
    void stop_timer(timer_id) override {}
    bool timer_running(timer_id) override { return false; }
    void handle_url_click(const std::string &) override {}
    void handle_middle_mouse_click() override {}
    void notify_scroll_lock_change(int) override {}
};

// CPU time of this thread: the machine is shared, and waiting for a core
// is not the pipeline's cost.
double now_s() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wall_s() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long resident_bytes() {
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

const int view_w = 984, view_h = 728;

struct pipeline {
    null_host host;
    vesk_glyph_set glyphs;
    std::unique_ptr<vesk_textctrl_core> ctrl;
    std::unique_ptr<vesk_ansi_interpreter> display;
    pipeline() {
        glyphs.make_synthetic(7, 14); // a 9-point fixed-pitch cell
        ctrl = std::make_unique<vesk_textctrl_core>(&host);
        ctrl->set_font(&glyphs, false);
        ctrl->set_frame(true, false);
        ctrl->set_client_size(view_w, view_h);
        display = std::make_unique<vesk_ansi_interpreter>(ctrl.get());
    }
    // Text arrives in blocks, as the server's text packets bring it.
    void feed(const std::string &bytes) {
        const size_t block = 4096;
        for (size_t at = 0; at < bytes.size(); at += block)
            display->xdisplay_ansi_text(bytes.data() + at, std::min(block, bytes.size() - at));
    }
};

} // namespace

// Feeds one stream and prints its figures, each name ending in `suffix`.
void measure(const game_stream &stream, const char *suffix) {
    // Memory: resident growth for the stored lines, and the throughput of
    // this first fill, which includes making fresh pages present.
    const long before = resident_bytes();
    pipeline p;
    double t0 = now_s();
    p.feed(stream.bytes);
    const double cold = now_s() - t0;
    const long after = resident_bytes();
    const double store_bytes = double(p.ctrl->store().memory_bytes());

    // Throughput with the store's memory in place: clear, then refill.
    double best = 1e9, best_wall = 1e9;
    for (int i = 0; i < 3; i++) {
        p.display->clear();
        t0 = now_s();
        const double w0 = wall_s();
        p.feed(stream.bytes);
        best = std::min(best, now_s() - t0);
        best_wall = std::min(best_wall, wall_s() - w0);
    }

    // Re-wrap after a width change, alternating two widths.
    double rebuild = 1e9;
    for (int i = 0; i < 6; i++) {
        p.ctrl->set_client_size(i % 2 ? view_w : 600, view_h);
        const double t0 = now_s();
        p.ctrl->rebuild_lines();
        rebuild = std::min(rebuild, now_s() - t0);
    }

    vesk_bitmap surface(view_w, view_h);
    p.ctrl->paint(surface);
    const int paints = 300;
    t0 = now_s();
    const double w0 = wall_s();
    for (int i = 0; i < paints; i++) {
        p.ctrl->request_full_repaint();
        p.ctrl->paint(surface);
    }
    const double paint = (now_s() - t0) / paints;
    const double paint_wall = (wall_s() - w0) / paints;

    std::printf("input_lines%s: %ld lines\n", suffix, stream.lines);
    std::printf("input_bytes_per_line%s: %.1f bytes\n", suffix, double(stream.bytes.size()) / double(stream.lines));
    std::printf("lines_per_s%s: %.0f lines/s\n", suffix, double(stream.lines) / best);
    std::printf("mb_per_s%s: %.1f MB/s\n", suffix, double(stream.bytes.size()) / best / 1e6);
    std::printf("lines_per_s_first_fill%s: %.0f lines/s\n", suffix, double(stream.lines) / cold);
    std::printf("lines_per_s_wall%s: %.0f lines/s\n", suffix, double(stream.lines) / best_wall);
    std::printf("bytes_per_line%s: %.1f bytes\n", suffix, double(after - before) / double(stream.lines));
    std::printf("store_bytes_per_line%s: %.1f bytes\n", suffix, store_bytes / double(stream.lines));
    std::printf("render_lines_at_984%s: %d lines\n", suffix, p.ctrl->last_line() + 1);
    std::printf("rebuild_ms_200k%s: %.2f ms\n", suffix, rebuild * 1e3);
    std::printf("paint_us%s: %.1f us\n", suffix, paint * 1e6);
    std::printf("paint_us_wall%s: %.1f us\n", suffix, paint_wall * 1e6);
}

int main() {
    const long stored_lines = 200000;
    // The corpus sits beside the source tree (or beside the worktrees).
    const std::string corpus = find_flood_corpus(PALVENT_SOURCE_DIR);
    const game_stream recorded = make_game_stream(corpus, stored_lines);
    std::printf("corpus: %s\n", recorded.from_corpus ? "shared corpus" : "generated (corpus missing)");
    measure(recorded, "");
    // Longer lines (about 72 characters of text) as a second, heavier case.
    measure(make_game_stream("", stored_lines), "_long");
    return 0;
}
