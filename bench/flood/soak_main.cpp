// Soak: the real client window under a steady load for a set time (60 s
// unless given: build/bench/soak SECONDS [SCROLLBACK_LINES]; run it under
// xvfb-run). The scrollback keeps 20000 lines unless given, so it fills in
// about a minute and the rest of the run shows memory at the limit. The test
// game server answers every "tick N" the program sends with twenty lines of
// coloured text and every panel message (gauges, enemy, sky, icons,
// experience, group, a channel message, a popup append, an area name), and
// every "n"/"s" with a step on the demo map. Resident memory is sampled
// every second; once the scrollback is full (its oldest lines start to go)
// its growth is reported per hour, else from halfway through the run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include "bench/flood/flood_measure.h"
#include "bench/flood/window_bench.h"
#include "config/config_directory.h"
#include "config/pconfig.h"
#include "config/system_config.h"
#include "core/log.h"
#include "core/main_loop.h"
#include "core/string_buffer.h"
#include "net/net_main_loop_hooks.h"
#include "session/wx/session_boot.h"
#include "session/wx/session_main_display.h"
#include "session/wx/vesk_mw.h"
#include "tests/rpc/rpc_test_support.h"
#include "tests/rpc/testserver_process.h"

namespace {

const char *const soak_scenario = R"SCENARIO(kvp login "Soak"
send room_terrain_metadata base_colour=0x808080,0x2060c0,0x30a030,0xd0b070,0x8a6a4a spare_colour=0,0,0,0,0 dark_colour=0,0,0,0,0 light_colour=0,0,0,0,0
send popup_window_create name="notes" display_name="Notes" columns=40 lines=8 command="notes"
walk start
on "tick *" text "\e[1;31mThe goblin\e[0m hits you {args} times.\n\e[32mYou dodge.\e[0m \e[33mGold: {args}\e[0m\n\e[36mA breeze blows through the square ({args}).\e[0m\nThe crowd mutters.\n\e[35mMira says 'tick {args}'\e[0m\n"
on "tick *" text "\e[37mline six {args}\e[0m\n\e[1;34mline seven {args}\e[0m\nline eight is plain text of some length for the soak\n\e[31mline nine\e[0m\nline ten {args}\n"
on "tick *" text "\e[1;31mThe goblin\e[0m misses.\n\e[32mYou hit the goblin.\e[0m\n\e[33mYou feel better.\e[0m\n\e[36mThe sky darkens.\e[0m\n\e[35mline fifteen {args}\e[0m\n"
on "tick *" text "line sixteen\n\e[1mline seventeen\e[0m\nline eighteen {args}\n\e[34mline nineteen\e[0m\nline twenty {args}\n"
on "tick *" send hpbar hp={args} max_hp=1000 mana=500 max_mana=1000 move={args} max_move=1000
on "tick *" send enemyhp enemy_name="goblin {args}" hp_percent=50
on "tick *" send skystate outdoors=1 sky_visible=1 cloudy=0 minute_of_day={args} printed_time_of_day_string="{args}"
on "tick *" send iconbar unarmed=1 asleep=0 burning_hands=1
on "tick *" text ";sxpp;{args} 90 10 20 30 40 50 60;expp;"
on "tick *" text ";sgroup;42 50 17 30 80 80 Soak\n{args} 40 0 0 60 60 Mira\n;egroup;"
on "tick *" send channelsend channel_name="gossip" sent_message="~HMira gossips: ~Gtick {args}"
on "tick *" text ";sappend;notes;eappend;note {args}\n;sunappend;;eunappend;"
on "tick *" kvp areaname "Ashford {args}"
)SCENARIO";

struct soak_watch {
    vesk_mw *window = nullptr;
    double start = 0, end = 0, last_send = 0;
    int sent = 0;
    double max_tick = 0;
    int ticks_over_100ms = 0;
    double fill_time = -1, fill_rss = 0;
    double mid_rss = -1;
    double last_sample = 0;
    double peak_rss = 0, last_rss = 0;
};

soak_watch watch;

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (double)sysconf(_SC_PAGESIZE) / 1048576.0;
}

void sample_memory(double now) {
    if (now - watch.last_sample < 1)
        return;
    watch.last_sample = now;
    watch.last_rss = resident_mb();
    watch.peak_rss = std::max(watch.peak_rss, watch.last_rss);
    const vesk_line_store &store = watch.window->main_display()->ansi_window()->model().store();
    if (watch.fill_time < 0 && store.first_line_number() > 0) {
        watch.fill_time = now;
        watch.fill_rss = watch.last_rss;
    }
    if (watch.mid_rss < 0 && now >= (watch.start + watch.end) / 2)
        watch.mid_rss = watch.last_rss;
}

// Every 50 ms a tick command, and every second a step on the map.
void soak_tick() {
    const double start = wall_seconds();
    server_main_loop_tick();
    const double tick = wall_seconds() - start;
    // The first seconds hold the window's start and the login.
    if (start - watch.start > 5) {
        watch.max_tick = std::max(watch.max_tick, tick);
        watch.ticks_over_100ms += tick > 0.1;
    }
    if (start - watch.last_send >= 0.05) {
        watch.last_send = start;
        watch.sent++;
        const std::string command = "tick " + std::to_string(watch.sent % 1440);
        watch.window->run_command_line(command.c_str(), false);
        if (watch.sent % 20 == 0)
            watch.window->run_command_line(watch.sent % 40 ? "n" : "s", false);
    }
    sample_memory(start);
    if (start > watch.end)
        wxTheApp->ExitMainLoop();
}

} // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const int scrollback = argc > 2 ? std::atoi(argv[2]) : 20000;
    if (seconds < 10 || scrollback < 0) {
        fprintf(stderr, "usage: soak [SECONDS [SCROLLBACK_LINES]] (at least 10 s)\n");
        return 2;
    }
    const std::string dir = temp_dir();
    const std::string scenario_path = dir + "/soak.txt";
    std::ofstream(scenario_path) << soak_scenario;
    testserver_process server;
    if (!start_window_bench("soak", dir, {"--scenario", scenario_path}, server, 1,
                            argv)) // the toolkit must not see the seconds
        return 1;
    watch.start = wall_seconds();
    watch.end = watch.start + seconds;
    watch.window = session_create_main_window(soak_tick, "");
    watch.window->main_display()->set_scrollback_limit(scrollback);
    wxTheApp->OnRun();
    const vesk_line_store &store = watch.window->main_display()->ansi_window()->model().store();
    const double lines = (double)store.end_line_number();
    const double now = wall_seconds();
    watch.window->Destroy();
    wxEntryCleanup();
    const std::string received = server.output();
    server.stop();
    remove(scenario_path.c_str());
    close_logfile();
    const bool full = watch.fill_time > 0;
    const double from_time = full ? watch.fill_time : (watch.start + watch.end) / 2;
    const double from_rss = full ? watch.fill_rss : watch.mid_rss;
    const double hours = (now - from_time) / 3600;
    printf("soak_s: %.0f s\n", now - watch.start);
    printf("tick_commands: %d commands\n", watch.sent);
    printf("lines_received: %.0f lines\n", lines);
    printf("scrollback_limit: %d lines\n", scrollback);
    printf("scrollback_full: %d\n", full ? 1 : 0);
    printf("rss_growth_mb_per_hour: %.1f MB/h\n", hours > 0 ? (watch.last_rss - from_rss) / hours : 0.0);
    printf("peak_rss_mb: %.1f MB\n", watch.peak_rss);
    printf("end_rss_mb: %.1f MB\n", watch.last_rss);
    printf("max_tick_ms: %.1f ms\n", watch.max_tick * 1000);
    printf("ticks_over_100ms: %d ticks\n", watch.ticks_over_100ms);
    printf("stall_lines: %d lines\n", count_stall_lines(dir + "/.config/SableRune/palvent_log.txt"));
    return 0;
}
