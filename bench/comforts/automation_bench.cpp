// The automation's cost: finished lines judged by 100 triggers (plain
// patterns through the one automaton, a few regular expressions), and the
// flood's display model (receive path, ANSI interpreter, line store) with
// 100 triggers and 10 highlights in front of the store against none.
#include "bench/common/bench_registry.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/comforts/automation_rule_set.h"
#include "bench/flood/flood_measure.h"
#include "bench/flood/flood_text.h"
#include "tests/session/tagged/quiet_window.h"
#include "session/automation.h"
#include "session/game_line_filter.h"
#include "session/tagged/receive_dispatch.h"
#include "session/tagged/tagged_ansi_display.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_textctrl_core.h"

namespace {

// Game text into the display model through the filter, as the main
// display's print does.
class filtered_display : public tagged_ansi_display {
  public:
    // Game text goes through the filter and on to the interpreter through out, instead of straight
    // to the interpreter, so the automation sees every line the display model takes.
    filtered_display(vesk_ansi_interpreter *interp, vesk_textctrl_core *control, game_line_filter *filter)
        : tagged_ansi_display(interp, control, nullptr), out(*interp), filter(filter) {}
    void display_ansi_text(const char *bytes, int length) override {
        // Null or empty text is dropped before it reaches the filter.
        if (bytes && length > 0)
            filter->feed(bytes, size_t(length), out);
    }

  private:
    interpreter_line_output out;
    game_line_filter *filter;
};

// Returns the processor seconds spent pushing the whole text through receive_dispatch; a null
// engine gives the filter the local automation with no rules, the baseline the other runs are set
// against.
double flood_model_cpu(const std::string &text, automation *engine) {
    tagged_panels panels;
    quiet_window window;
    vesk_textctrl_core control(nullptr);
    vesk_ansi_interpreter interpreter(&control);
    automation none;
    game_line_filter filter(engine ? *engine : none);
    filtered_display display(&interpreter, &control, &filter);
    receive_dispatch shown(&display, &panels, &window);
    const size_t block = 4000;
    double cpu0 = cpu_seconds();
    for (size_t at = 0; at < text.size(); at += block) {
        // The last block takes what is left: 10,000 bytes go in as 4000, 4000 and 2000.
        size_t n = text.size() - at < block ? text.size() - at : block;
        shown.process_tagged_rx_text(text.data() + at, static_cast<int>(n));
        if (engine)
            engine->take_firings();
    }
    return cpu_seconds() - cpu0;
}

void automation_figures() {
    std::string corpus = find_flood_corpus(PALVENT_SOURCE_DIR);
    std::string text;
    // Asks for 20 << 20 = 20,971,520 bytes of flood text.
    build_flood_text(corpus, 20u << 20, text);
    double mb = text.size() / 1048576.0;

    // The plain lines of the flood, repeated to a million.
    std::vector<std::string> lines;
    std::string plain;
    size_t at = 0;
    // At most 200,000 lines; text after the last newline is left out.
    while (at < text.size() && lines.size() < 200000) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            break;
        // The length nl + 1 - at keeps the newline in the line handed over.
        line_plain_text(text.data() + at, nl + 1 - at, plain, nullptr);
        lines.push_back(plain);
        at = nl + 1;
    }
    automation_rule_list triggers;
    add_bench_triggers(triggers);
    automation engine;
    engine.use_rules(&triggers);
    // Lines are reused by index modulo their count: with 200,000 lines each is judged five times.
    const long line_count = 1000000;
    line_verdict verdict;
    size_t bytes = 0, fired = 0;
    double cpu0 = cpu_seconds();
    for (long i = 0; i < line_count; i++) {
        const std::string &l = lines[size_t(i) % lines.size()];
        bytes += l.size();
        engine.examine(l.data(), l.size(), verdict);
        // Only every 1024th line (i = 0, 1024, 2048 and so on) takes the firings, so fired counts
        // those that were taken.
        if ((i & 1023) == 0)
            fired += engine.take_firings().size();
    }
    double trigger_cpu = cpu_seconds() - cpu0;

    automation_rule_list all;
    add_bench_triggers(all);
    add_bench_highlights(all);
    automation flood_engine;
    flood_engine.use_rules(&all);
    double without = flood_model_cpu(text, nullptr);
    // Three runs on the same text: no rules, triggers with highlights, then triggers alone.
    double with = flood_model_cpu(text, &flood_engine);
    automation triggers_only;
    triggers_only.use_rules(&triggers);
    double with_triggers = flood_model_cpu(text, &triggers_only);

    printf("trigger_lines: %ld lines of %.0f bytes on average\n", line_count, double(bytes) / double(line_count));
    // A run measured at zero seconds divides by 1e-9 instead of zero.
    printf("trigger_lines_per_s: %.0f lines/s\n", line_count / (trigger_cpu > 0 ? trigger_cpu : 1e-9));
    printf("flood_display_model_mb_per_cpu_s: %.1f MB/s\n", mb / (without > 0 ? without : 1e-9));
    printf("flood_display_model_automation_mb_per_cpu_s: %.1f MB/s\n", mb / (with > 0 ? with : 1e-9));
    // The extra time as a share of the baseline: 1.2 s against 1.0 s gives 20 %.
    printf("flood_automation_cost: %.1f %%\n", 100.0 * (with - without) / (without > 0 ? without : 1e-9));
    printf("flood_display_model_triggers_only_mb_per_cpu_s: %.1f MB/s\n",
           mb / (with_triggers > 0 ? with_triggers : 1e-9));
    printf("trigger_firings: %zu\n", fired);
}

bench_entry automation_entry("automation", automation_figures);

} // namespace
