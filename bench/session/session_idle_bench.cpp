// Runs the client's session (connection manager, RPC socket, socket world,
// main loop tick every 20 ms) against the test game server and prints
//   idle_cpu_pct: client CPU while connected and nothing happens (20 s)
//   echo_ms:      a typed command to its bytes at the server, median of 50
// The windows are left out: the display and panels are silent stand-ins.
#include "core/log.h"
#include "core/main_loop.h"
#include "core/vesk_time.h"
#include "net/vesk_server_socket.h"
#include "session/dns_host_resolver.h"
#include "session/main_window_logic.h"
#include "session/rpc_link/session_links.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

class silent_ports : public main_display_port,
                     public command_line_port,
                     public session_panels_port,
                     public session_settings_port,
                     public session_host_port {
  public:
    void print(const char *) override {}
    void set_colour(display_colour) override {}
    void flush() override {}
    void follow_bottom() override {}
    void clear() override {}
    void suspend_updates() override {}
    void resume_updates() override {}
    void set_linewrap(bool) override {}
    void flash() override {}
    void parse_colorflash(const char *) override {}
    void debug_fill() override {}
    void switch_history(const char *) override {}
    bool is_password_mode() override { return false; }
    void apply_keep_last_command(bool) override {}
    std::string recent_history_listing() override { return ""; }
    void flash_border() override {}
    void take_focus() override {}
    int get_setting(config_key) override { return 0; }
    void set_setting(config_key, int) override {}
    int get_system_switch(system_switch) override { return 0; }
    void set_system_switch(system_switch, int) override {}
    void use_default_preferences() override {}
    void save_character_config() override {}
    void store_font(bool, const char *, int) override {}
    void set_title(const char *) override {}
    void refresh_map_menu() override {}
    void lay_out() override {}
    void run_main_loop_tick() override { server_main_loop_tick(); }
    void destroy_window(const vesk_shutdown_countdown &) override {}
    void exit_process(int) override {}
    int start_browser(const char *) override { return 0; }
};

// The test server as a child process; its output lines are read by a
// thread and stamped with the time they arrived.
struct server_process {
    pid_t pid = -1;
    int out = -1;
    std::thread reader;
    std::mutex lock;
    std::vector<std::pair<int64_t, std::string>> lines;
    std::atomic<int> port{0};

    bool start(const std::string &program) {
        int pipe_fds[2];
        if (pipe2(pipe_fds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        const char *argv[] = {program.c_str(), "--port", "0", nullptr};
        int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_fds[1]);
        if (rc != 0)
            return false;
        out = pipe_fds[0];
        reader = std::thread([this] { read_lines(); });
        return true;
    }
    void read_lines() {
        std::string partial;
        char buffer[4096];
        ssize_t n;
        while ((n = read(out, buffer, sizeof buffer)) > 0) {
            partial.append(buffer, (size_t)n);
            size_t end;
            while ((end = partial.find('\n')) != std::string::npos) {
                std::string line = partial.substr(0, end);
                partial.erase(0, end + 1);
                int listening = 0;
                if (std::sscanf(line.c_str(), "LISTENING 127.0.0.1 %d", &listening) == 1)
                    port = listening;
                std::lock_guard<std::mutex> guard(lock);
                lines.emplace_back(vesk_time_us(), line);
            }
        }
    }
    // Time of the first line at or after `since` containing `text`, or 0.
    int64_t find(const char *text, int64_t since) {
        std::lock_guard<std::mutex> guard(lock);
        for (auto &l : lines)
            if (l.first >= since && l.second.find(text) != std::string::npos)
                return l.first;
        return 0;
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (reader.joinable())
            reader.join();
        if (out >= 0)
            close(out);
    }
};

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The window's timer: a tick every 20 ms on a fixed schedule, as the GUI
// timer gives it, whatever happens between two ticks.
int64_t next_tick_ms = 0;

void wait_for_next_tick() {
    int64_t now = vesk_time_ms();
    if (next_tick_ms <= now) {
        next_tick_ms = now;
    } else {
        sleep_ms((int)(next_tick_ms - now));
    }
    next_tick_ms += 20;
}

// Ticks until `done` says so or the time is up.
template <class F> bool tick_until(main_window_logic &window, int limit_ms, F done) {
    int64_t end = vesk_time_ms() + limit_ms;
    while (vesk_time_ms() < end) {
        wait_for_next_tick();
        window.on_timer();
        if (done())
            return true;
    }
    return false;
}

} // namespace

int main() {
    server_process server;
    if (!server.start(std::string(PALVENT_BINARY_DIR) + "/palvent-testserver")) {
        std::fprintf(stderr, "session_idle: cannot start the test server\n");
        return 1;
    }
    for (int i = 0; i < 500 && !server.port; i++)
        sleep_ms(10);
    main_loop_hooks hooks{};
    hooks.read_sockets = read_sockets;
    hooks.process_sockets = process_sockets;
    hooks.pulse_sockets = pulse_sockets;
    hooks.write_sockets = write_sockets;
    set_main_loop_hooks(hooks);
    server_main_startup();

    open_logfile("/dev/null");
    silent_ports ui;
    session_ports ports{&ui, &ui, &ui, &ui, &ui};
    session_identity ids;
    ids.server_host = "127.0.0.1";
    ids.server_port = server.port;
    dns_host_resolver resolver;
    main_window_logic window(ports, ids, session_link_factory(), &resolver);
    window.construction_finished();
    window.connect_to_server(0);
    if (!tick_until(window, 15000, [&] { return server.find("RECV versioninfo", 0) != 0; })) {
        std::fprintf(stderr, "session_idle: the client did not authenticate\n");
        server.stop();
        return 1;
    }

    double cpu_start = cpu_seconds();
    int64_t wall_start = vesk_time_us();
    tick_until(window, 20000, [] { return false; });
    double idle = (cpu_seconds() - cpu_start) / ((vesk_time_us() - wall_start) / 1e6) * 100.0;

    // A command is typed at a random moment between two ticks.
    std::mt19937 random(7);
    std::vector<double> echoes;
    for (int i = 0; i < 50; i++) {
        // Somewhere between the last tick and the next one.
        int64_t before_next = next_tick_ms - vesk_time_ms();
        if (before_next > 0)
            sleep_ms((int)(random() % before_next));
        int64_t typed = vesk_time_us();
        window.process_command_line("look", true);
        int64_t seen = 0;
        tick_until(window, 2000, [&] { return (seen = server.find("RECV text_block \"look\\n\"", typed)) != 0; });
        if (seen)
            echoes.push_back((seen - typed) / 1000.0);
    }
    std::sort(echoes.begin(), echoes.end());
    double median = echoes.empty() ? -1 : echoes[echoes.size() / 2];
    std::printf("idle_cpu_pct: %.3f %%\n", idle);
    std::printf("echo_ms: %.2f ms\n", median);
    window.connection().close_connection("done");
    tick_until(window, 200, [] { return false; });
    server.stop();
    return echoes.size() == 50 ? 0 : 1;
}
