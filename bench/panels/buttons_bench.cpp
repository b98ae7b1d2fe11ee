// Buttons, backgrounds and channel tabs: each background pattern at
// 1920 x 1080, and channel lines into their tabs without a window.
#include "bench/common/bench_registry.h"

#include "draw/vesk_glyph_set.h"
#include "panels/background_pattern.h"
#include "panels/tabbed_window_model.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_textctrl_core.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws one pattern into a 1920 x 1080 bitmap once without timing it, then times ten more draws
// and returns the mean in milliseconds. The same Random carries on across draws, so each round may
// get different random input.
double pattern_ms(int type) {
    vesk_bitmap b(1920, 1080);
    Random random;
    const background_theme &theme = *find_background_theme(2);
    draw_background_pattern(b, type, theme, random); // warm the pages
    const int rounds = 10;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++)
        draw_background_pattern(b, type, theme, random);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / rounds;
}

// names is indexed directly by the pattern type, so its order must follow the enum's values from
// pattern_solid to pattern_diagonals. The last line reports the slowest pattern as the overall
// figure.
bench_entry patterns("buttons", [] {
    const char *names[] = {"", "solid", "maze", "two_colour_maze", "bubbles", "diagonals"};
    double worst = 0;
    for (int type = pattern_solid; type <= pattern_diagonals; type++) {
        double ms = pattern_ms(type);
        worst = ms > worst ? ms : worst;
        std::printf("background_pattern_ms_%s: %.3f ms\n", names[type], ms);
    }
    std::printf("background_pattern_ms: %.3f ms\n", worst);
});

} // namespace

namespace {

// A text control with nothing around it.
struct quiet_host : vesk_textctrl_host {
    // Every host callback does nothing and no timer ever reports running, so the core only updates
    // its model.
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

// A channel tab's display without a window: the tilde interpreter over a
// text control model, as the channel display runs them.
struct headless_display : tab_panel_content {
    // Declaration order is construction order: each member gets a pointer to the one above it, so
    // host, core and interpreter must stay in this order.
    quiet_host host;
    vesk_textctrl_core core{&host};
    vesk_ansi_interpreter interpreter{&core};
    explicit headless_display(const vesk_glyph_set *font) {
        core.set_font(font, false);
        core.set_client_size(800, 200);
    }
    void display_tilde_text(const char *text, int length) override {
        interpreter.display_tilde_text(text, size_t(length));
    }
    void print_text(const char *text) override { interpreter.print_text(text); }
};

struct headless_factory : channel_tabs::content_factory {
    vesk_glyph_set font;
    std::vector<headless_display *> made;
    // One synthetic 7 x 14 glyph set is shared by every display this factory makes, so the factory
    // must outlive them.
    headless_factory() { font.make_synthetic(7, 14); }
    // The tabs own the display; made keeps only a raw pointer for flush, which is valid while the
    // tabs still hold it.
    std::unique_ptr<tab_panel_content> make_content(tab_panel &) override {
        auto display = std::make_unique<headless_display>(&font);
        made.push_back(display.get());
        return display;
    }
    // What the window's refresh does once per tick.
    void flush() {
        for (headless_display *d : made)
            d->interpreter.flush_pending();
    }
};

// Spreads 400000 lines round-robin over four channels (i & 3). Each line goes in as a newline call
// followed by the text. Pending output is flushed every 64 lines ((i & 63) == 63), 6250 flushes in
// all. The rate counts each i as one line.
bench_entry channels("channels", [] {
    headless_factory factory;
    channel_tabs tabs(&factory);
    tabs.set_text_metrics(140, 14);
    tabs.set_rect(0, 0, 800, 200);
    const char *names[] = {"gossip", "auction", "chat", "newbie"};
    const char *line = "~HMira gossips: ~Gwelcome to the crossroads, traveller!";
    const int length = int(std::strlen(line));
    const int lines = 400000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < lines; i++) {
        const char *name = names[i & 3];
        tabs.display_tilde_text(name, "\n", 1);
        tabs.display_tilde_text(name, line, length);
        if ((i & 63) == 63)
            factory.flush();
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("channel_append_lines_per_s: %.0f lines/s\n", lines / took.count());

    // The tabs alone: finding the tab, marking, no display behind it.
    struct null_factory : channel_tabs::content_factory {
        std::unique_ptr<tab_panel_content> make_content(tab_panel &) override {
            return std::make_unique<tab_panel_content>();
        }
    } nothing;
    channel_tabs bare(&nothing);
    bare.set_text_metrics(140, 14);
    bare.set_rect(0, 0, 800, 200);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < lines; i++) {
        bare.display_tilde_text(names[i & 3], "\n", 1);
        bare.display_tilde_text(names[i & 3], line, length);
    }
    took = std::chrono::steady_clock::now() - start;
    std::printf("channel_routing_lines_per_s: %.0f lines/s\n", lines / took.count());
});

} // namespace
