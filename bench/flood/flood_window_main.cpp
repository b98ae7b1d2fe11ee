// The flood into the real client window: palvent-testserver sends 20 MB of
// coloured game text as text_block packets over loopback TLS to the main
// window the program itself makes (socket world, RPC socket, packet
// handlers, tagged text parser, the scrollback window painting on a display).
// Run it on a display (xvfb-run). Prints the client's CPU per MB from the
// first to the last line shown and painted, the longest main loop tick and
// the longest gap between two timer ticks (which also holds the painting).
// With --speech, self-voicing is on and speaks to a synthesiser that only
// counts the lines, so the figures show what the speaking policy costs.
// With --reader, a screen reader listens to the display's accessible object
// as the toolkit's bridge does (the object made, the text of every insert
// event fetched), so the figures show what the accessible text costs.
// Without --plain or --reader the program runs itself a second time with
// --reader and adds that run's figure (reader_mb_per_cpu_s). --mb N floods
// N MB instead of 20 (for profiling). With --rules, the character has the
// automation benchmark's 100 triggers and 10 highlights; the program then
// runs itself again with --plain and prints both figures and what the rules
// cost (mb_per_cpu_s_automation, flood_window_automation_cost).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include "bench/comforts/automation_rule_set.h"
#include "bench/flood/flood_measure.h"
#include "bench/flood/flood_scenario.h"
#include "bench/flood/flood_text.h"
#include "bench/flood/window_bench.h"
#include "config/pconfig.h"
#include "config/config_directory.h"
#include "core/log.h"
#include "core/main_loop.h"
#include "core/string_buffer.h"
#include "core/wx/vesk_wx.h"
#include "config/system_config.h"
#include "net/net_main_loop_hooks.h"
#include "platform/speech_output.h"
#include "session/wx/session_boot.h"
#include "session/wx/session_main_display.h"
#include "session/wx/vesk_mw.h"
#include "tests/rpc/rpc_test_support.h"
#include "tests/rpc/testserver_process.h"

// Under callgrind the counts cover the flood alone: instrumented and zeroed
// from its first line (run it with --instr-atstart=no, so the start is not
// slowed down past the connection's timeout) and dumped after its last
// ("flood" part); nothing happens otherwise.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#define RUNNING_ON_VALGRIND 0
#endif

namespace {

// What the ticks observe of the flood.
struct flood_watch {
    vesk_mw *window = nullptr;
    size_t lines_before = 0;
    bool started = false, marker_seen = false, finished = false;
    double cpu_first = 0, wall_first = 0, cpu_last = 0, wall_last = 0;
    double thread_first = 0, thread_last = 0, system_first = 0, system_last = 0;
    double max_tick = 0, max_gap = 0, last_tick_start = 0;
    double start_rss_mb = 0; // resident at the first tick, before any text
    size_t lines_shown = 0;
    double deadline = 0;
};

flood_watch watch;

// A synthesiser that says nothing.
class counting_speech : public speech_output {
  public:
    size_t lines = 0, cancels = 0;
    void speak(const std::string &) override { lines++; }
    void cancel() override { cancels++; }
};
// A screen reader's side of the display's accessible object: every insert
// event's text is fetched, as the accessibility bridge does to send it on.
struct reader_listener {
    size_t inserts = 0, removes = 0, bytes = 0;

    static void inserted(AtkObject *object, gint offset, gint length, gpointer data) {
        auto *self = static_cast<reader_listener *>(data);
        gchar *text = atk_text_get_text(ATK_TEXT(object), offset, offset + length);
        self->inserts++;
        self->bytes += text ? std::strlen(text) : 0;
        g_free(text);
    }
    static void removed(AtkObject *, gint, gint, gpointer data) { static_cast<reader_listener *>(data)->removes++; }

    bool listen(wxWindow *window) {
        GtkWidget *widget = static_cast<GtkWidget *>(window->GetHandle());
        AtkObject *object = widget ? gtk_widget_get_accessible(widget) : nullptr;
        if (!object || !ATK_IS_TEXT(object))
            return false;
        g_signal_connect(object, "text-changed::insert", G_CALLBACK(inserted), this);
        g_signal_connect(object, "text-changed::delete", G_CALLBACK(removed), this);
        return true;
    }
};

// Runs this program again with `option` and returns the value of its
// mb_per_cpu_s line, or a negative number when it failed; its lines about
// the reader are printed as they are. With a reader, the run has an AT-SPI
// bus and a listener on it (flood_reader.sh) when the system has them.
// (The client changes directory: the program is found through /proc.)
double run_again(const char *option, const char *megabytes, bool reader_bus = true) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = 0;
    const std::string script = PALVENT_SOURCE_DIR "/bench/flood/flood_reader.sh";
    std::string command;
    if (reader_bus && access(script.c_str(), X_OK) == 0 && access("/usr/libexec/at-spi-bus-launcher", X_OK) == 0)
        command = "'" + script + "' ";
    command += std::string("'") + self + "' " + option;
    if (megabytes)
        command += std::string(" --mb ") + megabytes;
    FILE *child = popen(command.c_str(), "r");
    if (!child)
        return -1;
    char line[256];
    double value = -1;
    while (std::fgets(line, sizeof line, child)) {
        std::sscanf(line, "mb_per_cpu_s: %lf", &value);
        if (std::strncmp(line, "reader_", 7) == 0)
            fputs(line, stdout);
    }
    return pclose(child) == 0 ? value : -1;
}

// VmRSS of this process in MB.
double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1)
            return kb / 1024.0;
    }
    return 0;
}

bool marker_on_screen(const vesk_line_store &store) {
    for (int line = store.last_line(); line >= 0 && line > store.last_line() - 4; line--) {
        const std::string text(store.line_text(line), store.line_length(line));
        if (text.find(flood_end_marker) != std::string::npos)
            return true;
    }
    return false;
}

// The window's main loop tick, timed. The tick after the one that showed
// the marker ends the run: by then the last lines have been painted.
void timed_tick() {
    const double start = wall_seconds();
    if (watch.started && !watch.finished)
        watch.max_gap = std::max(watch.max_gap, start - watch.last_tick_start);
    watch.last_tick_start = start;
    if (watch.start_rss_mb == 0)
        watch.start_rss_mb = resident_mb();
    server_main_loop_tick();
    const double tick = wall_seconds() - start;
    const vesk_line_store &store = watch.window->main_display()->ansi_window()->model().store();
    if (!watch.started && store.source_count() > watch.lines_before) {
        watch.started = true;
        watch.cpu_first = cpu_seconds();
        watch.thread_first = thread_cpu_seconds();
        watch.system_first = system_cpu_seconds();
        watch.wall_first = start;
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
    }
    if (watch.started && !watch.finished)
        watch.max_tick = std::max(watch.max_tick, tick);
    if (watch.marker_seen && !watch.finished) {
        watch.finished = true;
        watch.cpu_last = cpu_seconds();
        watch.thread_last = thread_cpu_seconds();
        watch.system_last = system_cpu_seconds();
        watch.wall_last = wall_seconds();
        watch.lines_shown = store.source_count() - watch.lines_before;
        CALLGRIND_DUMP_STATS_AT("flood");
        wxTheApp->ExitMainLoop();
    } else if (watch.started && marker_on_screen(store)) {
        watch.marker_seen = true;
    }
    if (wall_seconds() > watch.deadline)
        wxTheApp->ExitMainLoop();
}

// The client's configuration lives in a fresh HOME for the run.
} // namespace

int main(int argc, char **argv) {
    // The toolkit does not see the benchmark's own option.
    bool speech = false, reader = false, plain = false, rules = false;
    const char *megabytes = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--speech") == 0)
            speech = true;
        else if (std::strcmp(argv[i], "--reader") == 0)
            reader = true;
        else if (std::strcmp(argv[i], "--plain") == 0)
            plain = true;
        else if (std::strcmp(argv[i], "--rules") == 0)
            rules = true;
        else if (std::strcmp(argv[i], "--mb") == 0 && i + 1 < argc)
            megabytes = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    const size_t flood_mb = megabytes ? size_t(std::max(std::atoi(megabytes), 1)) : 20;
    const std::string dir = temp_dir();
    const std::string scenario_path = dir + "/flood.txt";
    size_t text_bytes = 0;
    if (!write_flood_scenario(scenario_path, &text_bytes, flood_mb)) {
        fprintf(stderr, "flood_window: cannot write the scenario\n");
        return 1;
    }
    testserver_process server;
    if (!start_window_bench("flood_window", dir, {"--scenario", scenario_path}, server, argc, argv))
        return 1;
    // A character new to this HOME starts from these rules at login.
    if (rules) {
        add_bench_triggers(PConfig::instance().current().automation);
        add_bench_highlights(PConfig::instance().current().automation);
    }
    watch.deadline = wall_seconds() + (RUNNING_ON_VALGRIND ? 1800 : 180);
    watch.window = session_create_main_window(timed_tick, "");
    counting_speech speech_sink;
    if (speech) {
        watch.window->set_speech_output(speech_sink);
        PConfig::instance().set(ck_speech_enable, 1);
    }
    reader_listener listener;
    if (reader && !listener.listen(watch.window->main_display()->ansi_window())) {
        fprintf(stderr, "flood_window: the display has no accessible text\n");
        return 1;
    }
    watch.lines_before = watch.window->main_display()->ansi_window()->model().store().source_count();
    wxTheApp->OnRun();

    // One full repaint of the filled scrollback, client side (the display
    // server's own work is not counted).
    wxWindow *view = watch.window->main_display()->ansi_window();
    const int paints = 50;
    const double paint_start = cpu_seconds();
    for (int i = 0; i < paints; i++) {
        view->Refresh(false);
        view->Update();
    }
    const double paint_ms = (cpu_seconds() - paint_start) * 1000 / paints;
    const bool complete = watch.finished;
    const size_t rules_in_force = PConfig::instance().current().automation.all().size();
    watch.window->Destroy();
    wxEntryCleanup();
    server.stop();
    remove(scenario_path.c_str());
    if (!complete) {
        fprintf(stderr, "flood_window: the end marker never arrived\n");
        return 1;
    }
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double mb = text_bytes / 1048576.0;
    const double cpu = watch.cpu_last - watch.cpu_first;
    const double wall = watch.wall_last - watch.wall_first;
    close_logfile();
    printf("flood_text_mb: %.1f MB\n", mb);
    printf("mb_per_cpu_s: %.1f MB/s\n", mb / (cpu > 0 ? cpu : 1e-9));
    const double gui_thread = watch.thread_last - watch.thread_first;
    printf("gui_thread_mb_per_cpu_s: %.1f MB/s\n", mb / (gui_thread > 0 ? gui_thread : 1e-9));
    printf("cpu_s: %.3f s\n", cpu);
    printf("system_cpu_s: %.3f s\n", watch.system_last - watch.system_first);
    printf("lines_per_s: %.0f lines/s\n", watch.lines_shown / (wall > 0 ? wall : 1e-9));
    printf("start_rss_mb: %.1f MB\n", watch.start_rss_mb);
    printf("peak_rss_mb: %.1f MB\n", usage.ru_maxrss / 1024.0);
    printf("max_tick_ms: %.1f ms\n", watch.max_tick * 1000);
    printf("max_tick_gap_ms: %.1f ms\n", watch.max_gap * 1000);
    printf("paint_ms: %.2f ms\n", paint_ms);
    printf("stall_lines: %d lines\n", count_stall_lines(dir + "/.config/SableRune/palvent_log.txt"));
    printf("wall_s: %.2f s\n", wall);
    if (speech)
        printf("speech_lines_spoken: %zu lines\n", speech_sink.lines);
    if (reader) {
        printf("reader_insert_events: %zu events\n", listener.inserts);
        printf("reader_delete_events: %zu events\n", listener.removes);
        printf("reader_text_mb: %.2f MB\n", listener.bytes / 1048576.0);
    }
    if (rules) {
        printf("automation_rules: %zu rules\n", rules_in_force);
        fflush(stdout);
        const double with_rules = mb / (cpu > 0 ? cpu : 1e-9);
        const double without = run_again("--plain", megabytes, false);
        if (without < 0) {
            fprintf(stderr, "flood_window: the run without rules failed\n");
            return 1;
        }
        printf("mb_per_cpu_s_plain: %.1f MB/s\n", without);
        printf("mb_per_cpu_s_automation: %.1f MB/s\n", with_rules);
        printf("flood_window_automation_cost: %.1f %%\n", 100.0 * (without / with_rules - 1.0));
    } else if (!reader && !plain) {
        fflush(stdout);
        const double with_reader = run_again(speech ? "--reader --speech" : "--reader", megabytes);
        if (with_reader < 0) {
            fprintf(stderr, "flood_window: the run with a reader failed\n");
            return 1;
        }
        printf("reader_mb_per_cpu_s: %.1f MB/s\n", with_reader);
        printf("reader_cost_pct: %.1f %%\n", 100.0 * (1.0 - with_reader / (mb / (cpu > 0 ? cpu : 1e-9))));
    }
    return 0;
}
