// The soundpack folder's update run.
#include "updater/filesystem_updater.h"

#include "core/log.h"
#include "core/vesk_files.h"
#include "core/vesk_time.h"
#include "updater/file_manifest.h"
#include "updater/http_downloader.h"
#include "updater/manifest_fetch.h"

#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A real folder, not a link to one.
bool is_real_folder(const std::string &path) {
    // Runs one update of a local folder against a server. update_run checks the destination folder
    // and the temporary file, loads the local manifest and drops entries whose files are missing,
    // not regular files, or of another size. It then fetches the server manifest and collects
    // every entry that is absent locally or differs in size or hash, skipping excluded names. Each
    // wanted file is downloaded to the one temporary path, checked for size, renamed into place
    // and recorded. The run object holds the manifest, the byte counters and the save timer. These
    // are shared by the download callback and the per-file loop, which both save the manifest on
    // an interval; if a save fails, the process ends.
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Append mode creates a missing file without truncating an existing one, so this probes write
// access without destroying content.
bool can_create_file(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "ab");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

std::string folder_of(const std::string &path) {
    // Example: "cache/dl.tmp" gives "cache"; a path without any '/' gives ".".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

class update_run {
  public:
    explicit update_run(const soundpack_update_job &job) : job(job) {}
    int run();

  private:
    void message(const char *format, ...) __attribute__((format(printf, 2, 3)));
    int preconditions();
    void load_local_manifest();
    int update_files(const std::vector<const mzu_manifest_entry *> &files);
    int update_one(const mzu_manifest_entry &entry);
    void save_check();
    // A manifest that cannot be saved would make every later run download
    // everything again over files it cannot track: the process ends.
    void save_or_exit();
    void progress(int64_t current_file_bytes);
    static void on_progress(void *user, int64_t received, int64_t expected);

    // Held by reference; run_soundpack_filesystem_update keeps the job alive for the whole run.
    const soundpack_update_job &job;
    mzu_file_manifest manifest;
    mzu_exclude_list excluded;
    // Set after each manifest.set and cleared only by a successful save, so save_check and the
    // final save act only when something is unsaved.
    int changed = 0;
    // While nothing is unsaved, this follows the clock, so the interval is measured from the last
    // check before the first unsaved change.
    int64_t save_mark = 0;
    int64_t total_bytes = 0, done_bytes = 0;
    // Starts at -1 so the first progress call always reports.
    int64_t last_progress_second = -1;
};

void update_run::message(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Texts longer than 1023 bytes are cut off by vsnprintf rather than overflowing.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (job.message)
        job.message(job.message_user, text);
    else if (log_level > 2)
        log_printf("%s\n", text);
}

int update_run::preconditions() {
    string_buffer reason;
    // The lstat check rejects a destination that is a symbolic link even when the directory helper
    // accepted it.
    if (!vesk_create_and_check_writeable_directory(job.local_folder.c_str(), 0755, &reason) ||
        !is_real_folder(job.local_folder)) {
        message("Unable to access destination directory '%s', aborting update.", job.local_folder.c_str());
        return 0;
    }
    std::string temp_folder = folder_of(job.temp_path);
    // The result is ignored because the folder may already exist; the checks below decide.
    mkdir(temp_folder.c_str(), 0755);
    if (!is_real_folder(temp_folder) || !can_create_file(job.temp_path)) {
        message("Unable to access temporary download file '%s', aborting update.", job.temp_path.c_str());
        return 0;
    }
    return 1;
}

void update_run::load_local_manifest() {
    int loaded = manifest.load(job.local_manifest_path.c_str());
    // An unreadable manifest is not fatal: the run continues and a new one is written if any file
    // is updated.
    if (loaded < 0) {
        if (log_level > 2)
            log_printf("Error loading manifest file '%s', creating new.\n", job.local_manifest_path.c_str());
        return;
    }
    if (loaded > 100)
        message("Checking %d files for updates...", loaded);
    // Files the player deleted or changed are fetched again. lstat: a link
    // is not a file of ours.
    for (const mzu_manifest_entry *e : manifest.entries()) {
        struct stat st;
        std::string path = job.local_folder + e->name;
        // Example: an entry of 1000 bytes whose file now has 990 bytes is removed, so the
        // comparison in run() sees no local entry and fetches it again.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != e->size)
            manifest.remove(e->name.c_str());
    }
}

void update_run::save_or_exit() {
    if (!manifest.save_file(job.local_manifest_path.c_str())) {
        message("Error - unable to save manifest file.  Bailing out.");
        if (log_level > 0)
            log_printf("Error - unable to save manifest file.  Bailing out.\n");
        // The other threads' objects are left as they are: no destructors,
        // no atexit handlers run.
        _exit(1);
    }
    changed = 0;
}

void update_run::save_check() {
    int64_t now = vesk_time_seconds();
    // With nothing unsaved, no save is needed; only the mark moves.
    if (!changed) {
        save_mark = now;
        return;
    }
    // Example with an interval of 10: mark 100 and a change at 102 give no save at 105, then a
    // save at 110.
    if (now - save_mark < job.save_interval_s)
        return;
    save_or_exit();
    save_mark = now;
}

void update_run::progress(int64_t current_file_bytes) {
    // Wall-clock seconds serve only to limit reports to one per distinct second; no intervals are
    // measured here.
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (seconds == last_progress_second || total_bytes <= 0)
        return;
    last_progress_second = seconds;
    // Example: total 1000 bytes, 400 in finished files, 100 of the current one gives 50.0%.
    double percent = 100.0 * (double)(done_bytes + current_file_bytes) / (double)total_bytes;
    if (log_level > 2)
        log_printf("Soundpack %5.1f%% complete.\n", percent);
    if (job.observer)
        job.observer->update_progress(percent);
}

// Static trampoline for the downloader; user is the run set through set_user_data. It also lets
// manifest saves happen during one long download.
void update_run::on_progress(void *user, int64_t received, int64_t) {
    update_run *self = static_cast<update_run *>(user);
    self->save_check();
    self->progress(received);
}

int update_run::update_one(const mzu_manifest_entry &entry) {
    const char *name = entry.name.c_str();
    // The file's parent folders must exist before the temporary file can be renamed into them.
    if (!mzu_make_folders_inside(job.local_folder, entry.name)) {
        message("Unable to update file '%s' - cannot create directory.", name);
        return 0;
    }
    // A '/' is inserted only when the name lacks one: "/pack" and "a/b.ogg" give "/pack/a/b.ogg".
    std::string remote = job.remote_folder + (name[0] == '/' ? "" : "/") + entry.name;
    vesk_http_downloader downloader;
    downloader.set_progress_callback(on_progress);
    downloader.set_user_data(this);
    downloader.set_idle_limit_ms(job.idle_limit_ms);
    downloader.set_expected_size(entry.size);
    struct stat st;
    // The whole file, of the manifest's size, or nothing moves into place.
    if (!downloader.set_connection(job.host.c_str(), job.port, 0) ||
        !downloader.download(job.host.c_str(), remote.c_str(), job.temp_path.c_str()) ||
        lstat(job.temp_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != entry.size) {
        // A failed or short download leaves no temporary file behind.
        unlink(job.temp_path.c_str());
        message("Unable to update file '%s' - download failed.", name);
        return 0;
    }
    std::string target = job.local_folder + entry.name;
    // rename replaces the old version in one step (a link in its place is
    // replaced, not followed); readers see the old file or the new one.
    if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        unlink(job.temp_path.c_str());
        message("Unable to update file '%s' - cannot remove old version.", name);
        return 0;
    }
    if (std::rename(job.temp_path.c_str(), target.c_str()) != 0) {
        unlink(job.temp_path.c_str());
        message("Unable to update file '%s' - cannot write new version.", name);
        return 0;
    }
    // Only the size was verified locally; the recorded hash is the server's.
    manifest.set(name, entry.hash.c_str(), entry.size);
    changed = 1;
    return 1;
}

int update_run::update_files(const std::vector<const mzu_manifest_entry *> &files) {
    // Rechecked just before the batch, since the run's first check.
    if (!can_create_file(job.temp_path)) {
        message("Temporary file unwriteable.");
        return 0;
    }
    if (access(job.local_folder.c_str(), W_OK) != 0) {
        message("Download base path appears to be unwriteable.");
        return 0;
    }
    // Only the wanted files count toward the total used for percentages.
    for (const mzu_manifest_entry *e : files)
        total_bytes += e->size;
    if (job.observer)
        job.observer->update_started((int)files.size(), total_bytes);
    int successes = 0;
    for (const mzu_manifest_entry *e : files) {
        // A failed file does not stop the batch. Its size still moves done_bytes forward, so the
        // percentage keeps advancing.
        successes += update_one(*e);
        done_bytes += e->size;
        save_check();
    }
    // Removed once after the batch, whatever the outcome of the last file.
    unlink(job.temp_path.c_str());
    if (changed)
        save_or_exit();
    if (log_level > 2)
        log_printf("%d/%d files successfully updated.\n", successes, (int)files.size());
    if (job.observer)
        job.observer->update_finished(successes, (int)files.size());
    // Returns 1 even when every file failed; the counts go to the log and the observer.
    return 1;
}

int update_run::run() {
    if (!preconditions())
        return 0;
    load_local_manifest();
    excluded.load(job.exclude_path.c_str());
    std::vector<mzu_manifest_entry> server;
    std::string path = job.remote_folder + "/" + job.manifest_name;
    if (http_fetch_remote_manifest_data(job.host.c_str(), job.port, path.c_str(), server, job.idle_limit_ms) < 0) {
        message("Error fetching update file '%s' from remote server, aborting update.", path.c_str());
        return 0;
    }
    // Pointers into server, which outlives update_files because the call is made inside this
    // scope.
    std::vector<const mzu_manifest_entry *> wanted;
    for (const mzu_manifest_entry &e : server) {
        if (excluded.contains(e.name)) {
            message("Skipping file '%s'.", e.name.c_str());
            continue;
        }
        const mzu_manifest_entry *local = manifest.find(e.name.c_str());
        // An entry is wanted when its size or hash differs, e.g. the same size but a new hash.
        if (!local || local->size != e.size || local->hash != e.hash)
            wanted.push_back(&e);
    }
    // Nothing to fetch: the observer is not told of a run.
    if (wanted.empty())
        return 1;
    if (wanted.size() == 1)
        message("One file to update.");
    else
        message("%d files to update.", (int)wanted.size());
    return update_files(wanted);
}

} // namespace

// Creates each '/'-ended prefix of name, but never its last part. Example: base "/s/" and name
// "a/b/c.ogg" create "/s/a" and "/s/a/b".
int mzu_make_folders_inside(const std::string &base, const std::string &name) {
    std::string path = base;
    if (!path.empty() && path.back() != '/')
        path += '/';
    size_t start = 0;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', start)) {
        path += name.substr(start, slash - start);
        // An existing entry is accepted here, and the lstat check below then rejects it if it is a
        // link or a file.
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return 0;
        if (!is_real_folder(path))
            return 0;
        path += '/';
        start = slash + 1;
    }
    return 1;
}

int run_soundpack_filesystem_update(const soundpack_update_job &job) {
    // The run lives on this stack frame, so the job reference and the manifest last exactly one
    // call.
    update_run run(job);
    return run.run();
}
