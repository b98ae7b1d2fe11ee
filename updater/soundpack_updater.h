// The soundpack updater: a thread that, 5 s after start and then every six
// hours (ten minutes after a failure), brings the soundpack folder up to date
// under the folder's lock file, so one client of several updates at a time.
#pragma once

#include "audio/soundpack_updater_port.h"
#include "updater/filesystem_updater.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

class vesk_soundpack_updater : public soundpack_updater_port {
  public:
    static constexpr int initial_delay_ms = 5000;
    static constexpr int retry_sleep_s = 600;
    static constexpr int success_sleep_s = 21600;

    void set_local_soundpack_path(const char *path) override;
    void set_remote_host_parameters(const char *host, const char *remote_folder, const char *manifest) override;
    void start() override;

    // The web server's port (80 unless set); refused while running.
    void set_remote_port(int port);
    // Delays of the schedule, for tests and the demo.
    void set_schedule(int initial_ms, int success_s, int retry_s);
    void set_idle_limit_ms(int ms) { idle_limit_ms = ms; }
    // Seconds between saves of the local manifest during a run (10).
    void set_save_interval_s(int s) { save_interval_s = s; }
    // Told about every run; called on the updater's thread.
    void set_observer(soundpack_update_observer *o) { observer = o; }

    // One pass: folder, lock, update, unlock. The seconds to sleep next.
    int run_once();
    int is_running() const { return running; }
    // Ends the thread: wakes it from its sleep, lets a run in progress
    // finish, and returns once the thread is gone. Settings can change again
    // and start() runs a new thread.
    void stop();
    const std::string &local_folder() const { return local; }

  private:
    static void thread_main(void *self);
    // Sleeps, unless stop() is asked for. True when the thread should go on.
    bool sleep_unless_stopped(int ms);

    std::atomic<int> running{0};
    std::mutex stop_lock;
    std::condition_variable stop_signal;
    bool stop_requested = false;
    bool thread_alive = false;
    std::string local;
    std::string host, remote_folder, manifest;
    int port = 80;
    int initial_ms = initial_delay_ms;
    int success_s = success_sleep_s;
    int retry_s = retry_sleep_s;
    int idle_limit_ms = 60000;
    int save_interval_s = 10;
    soundpack_update_observer *observer = nullptr;
};
