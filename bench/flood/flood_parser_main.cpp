// In-process part of the flood: 20 MB of coloured game text through the
// receive path (parser, tag routing, output target) into a display that
// only counts, in text_block-sized blocks. Prints the cost of that path.
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/flood/flood_measure.h"
#include "bench/flood/flood_text.h"
#include "tests/session/tagged/quiet_window.h"
#include "session/tagged/receive_dispatch.h"
#include "session/tagged/tagged_ansi_display.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_textctrl_core.h"

namespace {

// A display that only counts the bytes and newlines it gets and notes that text arrived, so the
// first run measures the receive path without any drawing.
class counting_display : public tagged_display {
  public:
    void display_ansi_text(const char *bytes, int length) override {
        shown += length;
        for (const char *p = bytes, *end = bytes + length; (p = static_cast<const char *>(memchr(p, '\n', end - p)));
             p++)
            lines++;
        // arrived stays set until clear_text_arrived resets it.
        arrived = 1;
    }
    void display_tilde_text(const char *, int) override {}
    void flush() override {}
    void clear_text_arrived() override { arrived = 0; }
    int text_arrived() const override { return arrived; }
    void refresh() override {}
    void scroll_to_last_line() override {}
    int scroll_position() const override { return 0; }
    void set_scroll_position(int) override {}
    void suspend_updates() override {}
    void resume_updates() override {}
    void clear() override {}
    void reset_colour() override {}
    void parse_colorflash(const char *) override {}
    long long shown = 0;
    long long lines = 0;
    int arrived = 0;
};

} // namespace

// CPU and wall seconds of one feed.
struct run_figures {
    double cpu = 0, wall = 0;
};

// Feeds the text in text_block-sized blocks through the receive path.
run_figures feed(receive_dispatch &dispatch, const std::string &text) {
    // 4000-byte blocks, the same size the scenario writer puts in each text statement.
    const size_t block = 4000;
    run_figures f;
    double cpu0 = cpu_seconds(), wall0 = wall_seconds();
    for (size_t at = 0; at < text.size(); at += block) {
        // The last block takes whatever is left: a 10 000-byte text goes as 4000, 4000 and 2000.
        size_t n = text.size() - at < block ? text.size() - at : block;
        dispatch.process_tagged_rx_text(text.data() + at, static_cast<int>(n));
    }
    f.cpu = cpu_seconds() - cpu0;
    f.wall = wall_seconds() - wall0;
    return f;
}

int main() {
    // Empty when no corpus folder is found; build_flood_text then finds no .txt files and uses
    // generated lines.
    std::string corpus = find_flood_corpus(PALVENT_SOURCE_DIR);
    std::string text;
    // 20u << 20 is 20 MiB. The text runs a little past it: the line that crosses the target is
    // finished, then the marker line is added.
    long lines = build_flood_text(corpus, 20u << 20, text);
    double mb = text.size() / 1048576.0;
    tagged_panels panels;
    quiet_window window;

    // The parser and routing alone.
    counting_display counter;
    receive_dispatch counted(&counter, &panels, &window);
    // Both runs feed the same text through separate dispatch objects that share the panels and
    // window.
    run_figures parse = feed(counted, text);

    // Into the text layer's display model (ANSI interpreter, line store),
    // without the toolkit.
    vesk_textctrl_core control(nullptr);
    vesk_ansi_interpreter interpreter(&control);
    tagged_ansi_display display(&interpreter, &control, nullptr);
    receive_dispatch shown(&display, &panels, &window);
    // The same text again, now through the ANSI interpreter into the control's line store.
    run_figures model = feed(shown, text);

    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("corpus: %s\n", corpus.empty() ? "generated" : "session logs");
    printf("flood_text_mb: %.1f MB\n", mb);
    printf("parser_mb_per_cpu_s: %.0f MB/s\n", mb / (parse.cpu > 0 ? parse.cpu : 1e-9));
    printf("display_model_mb_per_cpu_s: %.1f MB/s\n", mb / (model.cpu > 0 ? model.cpu : 1e-9));
    // Lines here are the count from build_flood_text, divided by the display model's wall time.
    printf("display_model_lines_per_s: %.0f lines/s\n", lines / (model.wall > 0 ? model.wall : 1e-9));
    // last_line is the index of the store's final line, hence + 1.
    printf("display_model_lines: %d lines\n", control.last_line() + 1);
    printf("peak_rss_mb: %.1f MB\n", usage.ru_maxrss / 1024.0);
    // Fails when the counting display got no text at all.
    return counter.shown > 0 ? 0 : 1;
}
