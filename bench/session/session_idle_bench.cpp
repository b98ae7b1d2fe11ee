// Runs the client's session (connection manager, RPC socket, socket world,
// main loop tick every 20 ms) against the test game server and prints
//   idle_cpu_pct: client CPU while connected and nothing happens (20 s)
//   echo_ms:      a typed command to its bytes at the server, median of 50
// The windows are left out: the display and panels are silent stand-ins.
// On a display (xvfb-run) it also runs the real client program, connected
// to its own test server, and prints
//   idle_cpu_pct_window: its CPU while connected and idle (30 s)
//   wakeups_per_s:       its context switches a second, all threads
//   wakeups_per_s_second_half: the same over the last 15 s, when the
//                        toolkit's caret blink after the window got the
//                        focus (10 s by the desktop's default) has ended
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
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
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
    void highlights_changed() override {}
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

// CPU time (user + system, all threads, also those that ended) of a
// process in seconds, from its CPU-time clock: nanoseconds, where the
// clock ticks of /proc/PID/stat only tell 10 ms apart (0.033% of 30 s).
// Negative when it cannot be read.
double process_cpu_seconds(pid_t pid) {
    clockid_t clock;
    timespec now;
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return -1;
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Voluntary and involuntary context switches of every thread of a process.
long long process_context_switches(pid_t pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    long long total = 0;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            long long count = 0;
            if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %lld", &count) == 1 ||
                std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %lld", &count) == 1)
                total += count;
        }
    }
    closedir(dir);
    return total;
}

// The real client window, connected to its own test server and left alone
// for `seconds`: CPU in per cent of a core and wake-ups a second. False
// when it could not be measured.
bool measure_window_idle(int seconds, double &cpu_pct, double &wakeups, double &wakeups_second_half) {
    server_process server;
    if (!server.start(std::string(PALVENT_BINARY_DIR) + "/palvent-testserver"))
        return false;
    for (int i = 0; i < 500 && !server.port; i++)
        sleep_ms(10);
    char home[] = "/tmp/palvent_idle_XXXXXX";
    if (!mkdtemp(home)) {
        server.stop();
        return false;
    }
    std::string program = std::string(PALVENT_BINARY_DIR) + "/palvent";
    std::string address = "127.0.0.1:" + std::to_string(server.port.load());
    std::string home_variable = std::string("HOME=") + home;
    std::vector<std::string> env_text;
    for (char **e = environ; *e; e++)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            env_text.push_back(*e);
    env_text.push_back(home_variable);
    std::vector<char *> env;
    for (std::string &e : env_text)
        env.push_back(&e[0]);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char *argv[] = {program.c_str(), "--server", address.c_str(), nullptr};
    pid_t client = -1;
    int rc = posix_spawn(&client, program.c_str(), &actions, nullptr, const_cast<char **>(argv), env.data());
    posix_spawn_file_actions_destroy(&actions);
    bool measured = false;
    if (rc == 0) {
        for (int i = 0; i < 300 && !server.find("RECV versioninfo", 0); i++)
            sleep_ms(100);
        if (server.find("RECV versioninfo", 0)) {
            sleep_ms(3000); // the window settles
            double cpu_before = process_cpu_seconds(client);
            long long switches_before = process_context_switches(client);
            int64_t start = vesk_time_us();
            sleep_ms(seconds * 1000 / 2);
            long long switches_half = process_context_switches(client);
            int64_t half = vesk_time_us();
            sleep_ms(seconds * 1000 - seconds * 1000 / 2);
            double cpu_after = process_cpu_seconds(client);
            long long switches_after = process_context_switches(client);
            int64_t end = vesk_time_us();
            double wall = (end - start) / 1e6;
            if (cpu_before >= 0 && cpu_after >= 0 && switches_before >= 0 && switches_half >= 0 &&
                switches_after >= 0) {
                cpu_pct = (cpu_after - cpu_before) / wall * 100.0;
                wakeups = (switches_after - switches_before) / wall;
                wakeups_second_half = (switches_after - switches_half) / ((end - half) / 1e6);
                measured = true;
            }
        }
        kill(client, SIGTERM);
        for (int i = 0; i < 100 && waitpid(client, nullptr, WNOHANG) == 0; i++)
            sleep_ms(50);
        kill(client, SIGKILL);
        waitpid(client, nullptr, 0);
    }
    server.stop();
    std::string remove_home = std::string("rm -rf '") + home + "'";
    if (std::system(remove_home.c_str()) != 0)
        std::fprintf(stderr, "session_idle: %s stays\n", home);
    return measured;
}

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
    if (std::getenv("DISPLAY")) {
        double window_cpu = 0, wakeups = 0, wakeups_second_half = 0;
        if (!measure_window_idle(30, window_cpu, wakeups, wakeups_second_half)) {
            std::fprintf(stderr, "session_idle: the client window could not be measured\n");
            return 1;
        }
        std::printf("idle_cpu_pct_window: %.3f %%\n", window_cpu);
        std::printf("wakeups_per_s: %.2f wakeups/s\n", wakeups);
        std::printf("wakeups_per_s_second_half: %.2f wakeups/s\n", wakeups_second_half);
    } else {
        std::fprintf(stderr, "session_idle: no display, the window figures need xvfb-run\n");
    }
    return echoes.size() == 50 ? 0 : 1;
}
