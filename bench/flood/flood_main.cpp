// The flood: palvent-testserver sends 20 MB of coloured game text as
// text_block packets over loopback TLS to a client built from the real
// socket world, RPC socket, packet handlers, tagged text parser and the text
// layer's display model, ticked by the real main loop every 20 ms. Prints
// the client's cost from the first to the last byte shown.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/flood/flood_measure.h"
#include "bench/flood/flood_scenario.h"
#include "bench/flood/flood_text.h"
#include "tests/session/tagged/quiet_window.h"
#include "core/log.h"
#include "core/main_loop.h"
#include "core/vesk_time.h"
#include "net/ssl_context.h"
#include "net/vesk_server_socket.h"
#include "rpc/vesk_server_rpc_socket.h"
#include "session/tagged/receive_dispatch_handlers.h"
#include "session/tagged/tagged_ansi_display.h"
#include "tests/rpc/rpc_test_support.h"
#include "tests/rpc/testserver_process.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_textctrl_core.h"

namespace {

// The display model, timed: the first byte shown starts the clocks, the
// marker line stops them.
class timed_display : public tagged_ansi_display {
  public:
    timed_display(vesk_ansi_interpreter *i, vesk_textctrl_core *c) : tagged_ansi_display(i, c, nullptr) {}
    // Passes every block on to the real display, then counts bytes and newlines. The clocks run
    // from the first non-empty block to the block that completes the end marker.
    void display_ansi_text(const char *bytes, int length) override {
        if (!started && length > 0) {
            started = 1;
            cpu_first = cpu_seconds();
            wall_first = wall_seconds();
        }
        tagged_ansi_display::display_ansi_text(bytes, length);
        bytes_shown += length;
        // memchr finds each newline in turn; p++ steps past it so the next search starts after it.
        for (const char *p = bytes, *end = bytes + length; (p = static_cast<const char *>(memchr(p, '\n', end - p)));
             p++)
            lines++;
        // A tail of recent text is kept so that a marker split across two blocks is still found;
        // past 256 bytes it is cut to the last 128, still longer than the marker.
        tail.append(bytes, length);
        if (tail.size() > 256)
            tail.erase(0, tail.size() - 128);
        // finished latches, so only the first sighting sets the closing clocks.
        if (!finished && tail.find(flood_end_marker) != std::string::npos) {
            finished = 1;
            cpu_last = cpu_seconds();
            wall_last = wall_seconds();
        }
    }
    int started = 0, finished = 0;
    double cpu_first = 0, wall_first = 0, cpu_last = 0, wall_last = 0;
    long long bytes_shown = 0, lines = 0;
    std::string tail;
};

// Keeps the reason for a failed connection; a non-empty failure ends the wait loop in main.
class quiet_reports : public receive_connect_reports {
  public:
    void channel_authenticated() override {}
    void connect_failed(const char *reason) override { failure = reason; }
    std::string failure;
};

} // namespace

int main() {
    std::string dir = temp_dir();
    std::string scenario_path = dir + "/flood.txt";
    if (!write_flood_scenario(scenario_path)) {
        fprintf(stderr, "flood: cannot write the scenario\n");
        return 1;
    }
    std::string log_path = dir + "/flood_log.txt";
    // The log goes to a file so that count_stall_lines can read the stall reports at the end.
    open_logfile(log_path.c_str());

    testserver_process server;
    if (!server.start({"--scenario", scenario_path})) {
        fprintf(stderr, "flood: palvent-testserver did not start\n");
        return 1;
    }

    // The main loop starts once the server is up, so its start-up time is
    // not taken for a stalled tick.
    main_loop_hooks hooks = {read_sockets, process_sockets, pulse_sockets, write_sockets, nullptr, init_ssl};
    set_main_loop_hooks(hooks);
    if (!server_main_startup()) {
        fprintf(stderr, "flood: TLS did not start\n");
        return 1;
    }
    vesk_textctrl_core control(nullptr);
    vesk_ansi_interpreter interpreter(&control);
    timed_display display(&interpreter, &control);
    tagged_panels panels;
    quiet_window window;
    receive_dispatch dispatch(&display, &panels, &window);
    quiet_reports reports;
    receive_connect_context context;
    context.targets.dispatch = &dispatch;
    receive_message_panels message_panels;
    context.targets.panels = &message_panels;
    context.reports = &reports;
    // Set before the socket starts connecting, so it is in place when the connection comes up.
    set_receive_connect_context(&context);

    auto *socket = new vesk_server_rpc_socket(0, &test_client_key(), &test_root_key(), 1,
                                              rpc_channel_connected_callback);
    socket->clear_status_reported();
    socket->start_connection("127.0.0.1", server.port);

    double max_tick = 0;
    // A two-minute limit; the loop also stops once the marker is shown or a connection failure is
    // reported.
    double deadline = wall_seconds() + 120;
    while (!display.finished && wall_seconds() < deadline && reports.failure.empty()) {
        double t0 = wall_seconds();
        server_main_loop_tick();
        double tick = wall_seconds() - t0;
        // Ticks before the first byte is shown, such as the connection setup, do not count toward
        // max_tick.
        if (display.started && tick > max_tick)
            max_tick = tick;
        // Pads each tick to a 20 ms period, cut to whole milliseconds: a 3 ms tick sleeps about 17
        // ms, and a tick of 20 ms or more goes straight on to the next.
        double rest = 0.020 - tick;
        if (rest > 0)
            sleep_ms(static_cast<int>(rest * 1000));
    }
    // Sockets, the server and the scenario file are cleaned up before the result is checked, so a
    // failed run cleans up too.
    destroy_all_sockets();
    server.stop();
    remove(scenario_path.c_str());
    if (!display.finished) {
        fprintf(stderr, "flood: the end marker never arrived (%lld bytes shown)\n", display.bytes_shown);
        return 1;
    }
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double mb = display.bytes_shown / 1048576.0;
    // CPU and wall spans run from the first byte shown to the marker, not over the whole process.
    double cpu = display.cpu_last - display.cpu_first;
    double wall = display.wall_last - display.wall_first;
    close_logfile();
    printf("flood_text_mb: %.1f MB\n", mb);
    // A span of zero becomes 1e-9 s so that the division stays finite.
    printf("mb_per_cpu_s: %.1f MB/s\n", mb / (cpu > 0 ? cpu : 1e-9));
    printf("lines_per_s: %.0f lines/s\n", display.lines / (wall > 0 ? wall : 1e-9));
    // ru_maxrss is in kilobytes on Linux and covers the process's whole life, not only the flood.
    printf("peak_rss_mb: %.1f MB\n", usage.ru_maxrss / 1024.0);
    printf("max_tick_ms: %.1f ms\n", max_tick * 1000);
    printf("stall_lines: %d lines\n", count_stall_lines(log_path));
    printf("wall_s: %.2f s\n", wall);
    return 0;
}
