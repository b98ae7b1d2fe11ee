// The soundpack updater thread.
#include "updater/soundpack_updater.h"

#include "core/log.h"
#include "core/string_buffer.h"
#include "core/vesk_files.h"
#include "platform/lock_file.h"
#include "platform/signals.h"
#include "platform/thread.h"

#include <chrono>

// Ignored while running. The stored path always ends in '/' so run_once can append file names
// directly; an empty path becomes "/".
void vesk_soundpack_updater::set_local_soundpack_path(const char *path) {
    if (running) {
        if (log_level > 0)
            log_printf(
                "Error in vesk_soundpack_updater::set_local_soundpack_path(), cannot change config while updater "
                "is running.\n");
        return;
    }
    if (!path) {
        if (log_level > 0)
            log_printf("Error in vesk_soundpack_updater::set_local_soundpack_path(), null path.\n");
        return;
    }
    local = path;
    if (local.empty() || local.back() != '/')
        local += '/';
}

// The checks run in order, so only the first failing reason is logged and nothing changes. The
// folder gets a leading '/' and loses trailing ones, but a lone "/" stays.
void vesk_soundpack_updater::set_remote_host_parameters(const char *h, const char *folder, const char *name) {
    const char *error = running   ? "cannot change config while updater is running"
                        : !h      ? "null hostname"
                        : !folder ? "null path"
                        : !name   ? "null manifest filename"
                                  : nullptr;
    if (error) {
        if (log_level > 0)
            log_printf("Error in vesk_soundpack_updater::set_remote_host_parameters(), %s.\n", error);
        return;
    }
    host = h;
    remote_folder = folder;
    if (remote_folder.empty() || remote_folder[0] != '/')
        remote_folder.insert(0, "/");
    // "/soundpack/" and "/soundpack" name the same folder.
    while (remote_folder.size() > 1 && remote_folder.back() == '/')
        remote_folder.pop_back();
    manifest = name;
}

// Ports outside 1..65535, or a call while running, are ignored without a log.
void vesk_soundpack_updater::set_remote_port(int p) {
    if (!running && p > 0 && p < 65536)
        port = p;
}

void vesk_soundpack_updater::set_schedule(int initial, int success, int retry) {
    if (running)
        return;
    initial_ms = initial;
    success_s = success;
    retry_s = retry;
}

// exchange(1) sets running and returns the old value in one step, so two concurrent calls cannot
// both start a thread. thread_alive is set before the thread exists, so a stop() right after
// start() waits for it. A thread creation failure is rolled back so start() can be tried again.
void vesk_soundpack_updater::start() {
    if (running.exchange(1)) {
        if (log_level > 0)
            log_printf("Error in vesk_soundpack_updater::start(), this updater is already running.\n");
        return;
    }
    platform_ignore_file_size_signal();
    {
        std::lock_guard<std::mutex> hold(stop_lock);
        stop_requested = false;
        thread_alive = true;
    }
    if (!vesk_start_thread("soundpack updater", thread_main, this)) {
        if (log_level > 0)
            log_printf("Error in vesk_soundpack::start(), unable to create downloader thread.\n");
        std::lock_guard<std::mutex> hold(stop_lock);
        thread_alive = false;
        running = 0;
    }
}

// Notifies first to wake a sleeping thread, then waits for thread_main to clear thread_alive. With
// no thread running, thread_alive is already false and the wait returns at once.
void vesk_soundpack_updater::stop() {
    std::unique_lock<std::mutex> hold(stop_lock);
    stop_requested = true;
    stop_signal.notify_all();
    stop_signal.wait(hold, [this] { return !thread_alive; });
    running = 0;
}

// The predicate covers a stop requested before the wait began and spurious wakeups. The result is
// false on stop whether or not the full time passed.
bool vesk_soundpack_updater::sleep_unless_stopped(int ms) {
    std::unique_lock<std::mutex> hold(stop_lock);
    stop_signal.wait_for(hold, std::chrono::milliseconds(ms), [this] { return stop_requested; });
    return !stop_requested;
}

// Stop is only checked between runs, so a run in progress completes first. Clearing thread_alive
// under the lock is the thread's last use of self.
void vesk_soundpack_updater::thread_main(void *argument) {
    vesk_soundpack_updater *self = static_cast<vesk_soundpack_updater *>(argument);
    bool go_on = self->sleep_unless_stopped(self->initial_ms);
    while (go_on)
        go_on = self->sleep_unless_stopped(self->run_once() * 1000);
    std::lock_guard<std::mutex> hold(self->stop_lock);
    self->thread_alive = false;
    self->stop_signal.notify_all();
}

int vesk_soundpack_updater::run_once() {
    string_buffer reason;
    if (!vesk_create_and_check_writeable_directory(local.c_str(), 0755, &reason)) {
        if (log_level > 0)
            log_printf("Unable to create soundpack directory '%s'.\n", local.c_str());
        return retry_s;
    }
    // Taken before anything in the folder is written or truncated.
    int lock = vesk_create_and_lock_file((local + "download.lck").c_str());
    if (lock < 0) {
        if (log_level > 1)
            log_printf("Soundpack update already in progress, doing nothing.\n");
        return retry_s;
    }
    soundpack_update_job job;
    job.host = host;
    job.port = port;
    job.remote_folder = remote_folder;
    job.manifest_name = manifest;
    job.local_folder = local;
    job.local_manifest_path = local + "update_manifest.lst";
    job.exclude_path = local + "update_exclude.lst";
    job.temp_path = local + "tmp/update.tmp";
    job.idle_limit_ms = idle_limit_ms;
    job.save_interval_s = save_interval_s;
    job.observer = observer;
    int sleep_s;
    if (run_soundpack_filesystem_update(job)) {
        if (log_level > 2)
            log_printf("Soundpack update success, sleeping %d seconds.\n", success_s);
        sleep_s = success_s;
    } else {
        if (log_level > 0)
            log_printf("Soundpack update failed?  Trying again in ten minutes.\n");
        sleep_s = retry_s;
    }
    // The lock is released only after the update has returned, whether it succeeded or failed.
    vesk_unlock_and_close_file(lock);
    return sleep_s;
}
