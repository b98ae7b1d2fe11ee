// One update run of the soundpack folder: fetch the server's manifest,
// compare it with the local one, download what is new or changed into the
// temporary file, check its size, move it into place, record it.
#pragma once

#include <cstdint>
#include <string>

// Hears how a run goes (for the player's display). Called on the updater's
// thread.
class soundpack_update_observer {
  public:
    virtual ~soundpack_update_observer() = default;
    virtual void update_started(int files, int64_t bytes) = 0;
    // At most once a second.
    virtual void update_progress(double percent) = 0;
    virtual void update_finished(int updated, int files) = 0;
};

struct soundpack_update_job {
    std::string host;
    int port = 80;
    std::string remote_folder; // begins with '/'
    std::string manifest_name;
    std::string local_folder; // ends with '/'
    std::string local_manifest_path;
    std::string exclude_path;
    std::string temp_path;
    int idle_limit_ms = 60000;
    // Seconds between saves of the local manifest during a long run.
    int save_interval_s = 10;
    // Progress and failure texts (without line end); null: the log at level 3.
    void (*message)(void *user, const char *text) = nullptr;
    void *message_user = nullptr;
    soundpack_update_observer *observer = nullptr;
};

// 1 when the run succeeded (single files may still have failed). A local
// manifest that cannot be saved ends the process with exit code 1.
int run_soundpack_filesystem_update(const soundpack_update_job &job);

// Creates the folders of name below base (base itself must exist), never
// through a symbolic link. 1, or 0 when a part is a link, a file or cannot
// be made.
int mzu_make_folders_inside(const std::string &base, const std::string &name);
