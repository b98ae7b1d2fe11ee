// Update runs against the fixture web server on 127.0.0.1: the folder fills
// byte for byte, the local manifest follows, and a hostile or broken server
// cannot write outside the folder or replace a good file with a bad one.
// Also the lock file, forced write failures and the thread.
#include "core/log.h"
#include "platform/lock_file.h"
#include "tests/core/log_capture.h"
#include "tests/updater/updater_test_support.h"
#include "updater/file_manifest.h"
#include "updater/filesystem_updater.h"
#include "updater/soundpack_updater.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Starts from a fixed 64-bit value plus variant, then for each byte XORs it in and multiplies,
// with wraparound. The text is h, its complement and 32 bits of h shifted right by 7: 16+16+8,
// giving 40 lowercase hex characters that the manifest parser accepts. A new variant gives the
// same bytes a new hash, so the client sees them as changed.
std::string hash_of(const std::string &bytes, int variant = 0) {
    uint64_t h = 1469598103934665603ull + (uint64_t)variant;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    char text[41];
    std::snprintf(text, sizeof text, "%016llx%016llx%08x", (unsigned long long)h, (unsigned long long)~h,
                  (unsigned)(h >> 7));
    return text;
}

// The web site: ROOT/soundpack/NAME files and their gzip manifest.
struct site {
    temp_folder root;
    web_server server;
    // Maps each name to its bytes. The map is both the source for publish and the reference for
    // expect_identical.
    std::map<std::string, std::string> files;
    // Appended unchanged after the generated lines, so a test can add lines no real file backs.
    std::string extra_lines;

    std::string path(const std::string &name) const { return root / ("soundpack/" + name); }
    void put(const std::string &name, const std::string &bytes) {
        files[name] = bytes;
        write_file(path(name), bytes);
    }
    // Manifest of the files (hashes from their bytes) plus extra lines.
    void publish(int variant = 0) {
        std::string text = "# demo manifest\n";
        for (const auto &f : files)
            text += hash_of(f.second, variant) + " " + std::to_string(f.second.size()) + " " + f.first + "\n";
        write_file(path("file_manifest_audio.txt.gz"), gzip_bytes(text + extra_lines));
    }
    bool start() { return server.start_fixture(root.path); }
};

struct client {
    temp_folder top;
    // The folder path ends with '/', so file() can simply append a name.
    std::string folder() const { return top / "soundpack/"; }
    std::string file(const std::string &name) const { return folder() + name; }
    // remote_folder matches the request paths the tests count, such as "/files/soundpack/a.ogg".
    // All local paths are placed inside the folder.
    soundpack_update_job job(int port) const {
        soundpack_update_job j;
        j.host = "127.0.0.1";
        j.port = port;
        j.remote_folder = "/files/soundpack";
        j.manifest_name = "file_manifest_audio.txt.gz";
        j.local_folder = folder();
        j.local_manifest_path = folder() + "update_manifest.lst";
        j.exclude_path = folder() + "update_exclude.lst";
        j.temp_path = folder() + "tmp/update.tmp";
        j.idle_limit_ms = 1500;
        return j;
    }
};

struct recorded_messages {
    std::vector<std::string> lines;
    // Matches the plain function and user-pointer pair that the job's message field takes.
    static void add(void *user, const char *text) { static_cast<recorded_messages *>(user)->lines.push_back(text); }
    bool has(const std::string &text) const {
        for (const std::string &l : lines)
            if (l == text)
                return true;
        return false;
    }
};

} // namespace

class UpdateRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing
        // the process, which the file-size test relies on.
        signal(SIGXFSZ, SIG_IGN);
        web.put("a.ogg", pattern_bytes(30000, 1));
        web.put("music/b c.ogg", pattern_bytes(70001, 2));
        web.put("empty.ogg", "");
        web.publish();
        ASSERT_TRUE(web.start());
        // The local folder must exist before the first run.
        mkdir(me.folder().c_str(), 0755);
    }
    int run(soundpack_update_job j) {
        j.message = recorded_messages::add;
        j.message_user = &messages;
        return run_soundpack_filesystem_update(j);
    }
    int run() { return run(me.job(web.server.port)); }
    void expect_identical() {
        for (const auto &f : web.files)
            EXPECT_TRUE(read_file(me.file(f.first)) == f.second) << f.first;
    }
    site web;
    client me;
    recorded_messages messages;
    log_capture log{1};
};

TEST_F(UpdateRun, FirstRunFillsTheFolderAndLaterRunsFetchOnlyChanges) {
    // The first run fetches all three files and writes a manifest listing their hashes. The
    // temporary download file is gone afterwards.
    ASSERT_EQ(run(), 1);
    expect_identical();
    EXPECT_TRUE(messages.has("3 files to update."));
    mzu_file_manifest local;
    ASSERT_EQ(local.load((me.folder() + "update_manifest.lst").c_str()), 3);
    EXPECT_EQ(local.find("music/b c.ogg")->hash, hash_of(web.files["music/b c.ogg"]));
    EXPECT_FALSE(file_exists(me.folder() + "tmp/update.tmp"));
    EXPECT_EQ(web.server.requests("/files/soundpack/a.ogg"), 1);

    // Nothing changed: nothing is fetched.
    messages.lines.clear();
    // A second run with nothing changed shows no messages and makes no request.
    ASSERT_EQ(run(), 1);
    EXPECT_TRUE(messages.lines.empty());
    EXPECT_EQ(web.server.requests("/files/soundpack/a.ogg"), 1);

    // Same size, another hash: fetched again. A file the player deleted is
    // fetched again. An excluded name is skipped even when missing.
    web.files["a.ogg"] = pattern_bytes(30000, 9);
    web.put("a.ogg", web.files["a.ogg"]);
    web.publish();
    unlink(me.file("empty.ogg").c_str());
    unlink(me.file("music/b c.ogg").c_str());
    write_file(me.folder() + "update_exclude.lst", "# not this one\nmusic/b c.ogg\n");
    messages.lines.clear();
    ASSERT_EQ(run(), 1);
    EXPECT_TRUE(messages.has("2 files to update."));
    EXPECT_TRUE(messages.has("Skipping file 'music/b c.ogg'."));
    EXPECT_TRUE(read_file(me.file("a.ogg")) == web.files["a.ogg"]);
    EXPECT_TRUE(file_exists(me.file("empty.ogg")));
    EXPECT_FALSE(file_exists(me.file("music/b c.ogg")));
    // b c.ogg was asked for only once, in the first run; now it is excluded, so it stays missing.
    EXPECT_EQ(web.server.requests("/files/soundpack/music/b%20c.ogg"), 1);
}

TEST_F(UpdateRun, AHostileManifestWritesNothingOutsideTheFolder) {
    std::string outside_dir = me.top / "outside";
    mkdir(outside_dir.c_str(), 0755);
    write_file(outside_dir + "/victim.ogg", "precious");
    // Served files behind the hostile names, so a client that asked would get
    // bytes.
    write_file(web.root / "evil.ogg", "evil");
    write_file(web.root / "soundpack/linked/x.ogg", "evil");
    write_file(web.root / "soundpack/victim-link.ogg", "replaced");
    // Links the player (or someone) left inside the folder.
    ASSERT_EQ(symlink(outside_dir.c_str(), me.file("linked").c_str()), 0);
    ASSERT_EQ(symlink((outside_dir + "/victim.ogg").c_str(), me.file("victim-link.ogg").c_str()), 0);
    std::string h = hash_of("x");
    // Every name here is refused by the name check except linked/x.ogg and victim-link.ogg. Those
    // two pass the check and meet the links planted inside the folder.
    web.extra_lines = h + " 4 ../evil.ogg\n" + h + " 4 ../../evil.ogg\n" + h + " 4 /tmp/evil.ogg\n" + h +
                      " 4 music/../../evil.ogg\n" + h + " 4 linked/x.ogg\n" + h + " 8 victim-link.ogg\n" + h +
                      " 4 update_manifest.lst\n" + h + " 4 download.lck\n" + h + " 4 tmp/update.tmp\n" + h +
                      " 4 bell\x07.ogg\n";
    web.publish();
    // Refused names do not fail the run; the three real files still arrive.
    ASSERT_EQ(run(), 1);
    expect_identical();
    EXPECT_EQ(read_file(outside_dir + "/victim.ogg"), "precious");
    EXPECT_FALSE(file_exists(outside_dir + "/x.ogg"));
    EXPECT_FALSE(file_exists(me.top / "evil.ogg"));
    EXPECT_FALSE(file_exists("/tmp/evil.ogg"));
    // A refused name is never requested from the server.
    EXPECT_EQ(web.server.requests("/files/soundpack/../evil.ogg"), 0);
    // linked/x.ogg passes the name check, but its directory is a link leading outside, so that one
    // file fails and is reported.
    EXPECT_TRUE(messages.has("Unable to update file 'linked/x.ogg' - cannot create directory."));
    // The link inside the folder is replaced by the file, not followed.
    struct stat st;
    // lstat looks at the link itself: a regular file now stands where the link was.
    ASSERT_EQ(lstat(me.file("victim-link.ogg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(me.file("victim-link.ogg")), "replaced");
    EXPECT_TRUE(log.contains("refusing file name '../evil.ogg'"));
    EXPECT_TRUE(log.contains("refusing file name 'update_manifest.lst'"));
    EXPECT_TRUE(log.contains("refusing file name 'tmp/update.tmp'"));
}

TEST_F(UpdateRun, ATemporaryFolderOrLockThatIsALinkIsRefused) {
    std::string outside_dir = me.top / "outside";
    mkdir(outside_dir.c_str(), 0755);
    // tmp is a link to a directory outside, so the run stops before any download.
    ASSERT_EQ(symlink(outside_dir.c_str(), me.file("tmp").c_str()), 0);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(messages.has("Unable to access temporary download file '" + me.file("tmp/update.tmp") +
                             "', aborting update."));
    EXPECT_FALSE(file_exists(outside_dir + "/update.tmp"));

    write_file(outside_dir + "/lockme", "keep");
    ASSERT_EQ(symlink((outside_dir + "/lockme").c_str(), me.file("download.lck").c_str()), 0);
    // Locking through a link returns -1, and the file the link points to keeps its bytes.
    EXPECT_EQ(vesk_create_and_lock_file(me.file("download.lck").c_str()), -1);
    EXPECT_EQ(read_file(outside_dir + "/lockme"), "keep");
}

TEST_F(UpdateRun, ACutOrWrongSizedBodyNeverReplacesAGoodFile) {
    ASSERT_EQ(run(), 1);
    std::string good_a = web.files["a.ogg"], good_b = web.files["music/b c.ogg"];
    // The server now offers new versions: a's body is cut, b's has another
    // size than its manifest line says.
    web.put("a.ogg", pattern_bytes(30000, 5));
    // The empty ".cut" file next to a.ogg has the fixture server cut a.ogg's body.
    write_file(web.path("a.ogg") + ".cut", "");
    // Variant 1 changes every listed hash, so the client sees all three files as changed.
    web.publish(1);
    std::string b_new = pattern_bytes(70001, 6);
    // The manifest still lists b with 70001 bytes, but 70002 are served.
    write_file(web.path("music/b c.ogg"), b_new + "x");
    // Failed files do not fail the run. The old bytes and the old manifest entry stay.
    ASSERT_EQ(run(), 1);
    EXPECT_TRUE(messages.has("Unable to update file 'a.ogg' - download failed."));
    EXPECT_TRUE(messages.has("Unable to update file 'music/b c.ogg' - download failed."));
    EXPECT_TRUE(read_file(me.file("a.ogg")) == good_a);
    EXPECT_TRUE(read_file(me.file("music/b c.ogg")) == good_b);
    mzu_file_manifest local;
    local.load((me.folder() + "update_manifest.lst").c_str());
    EXPECT_EQ(local.find("a.ogg")->hash, hash_of(good_a));

    // Whole bodies framed by the close or in chunks are taken.
    unlink((web.path("a.ogg") + ".cut").c_str());
    // The marker files ask for a.ogg with no length, framed by the close, and for b in chunks. b
    // now has the size its manifest line gives.
    write_file(web.path("a.ogg") + ".nolength", "");
    write_file(web.path("music/b c.ogg"), b_new);
    write_file(web.path("music/b c.ogg") + ".chunked", "");
    ASSERT_EQ(run(), 1);
    EXPECT_TRUE(read_file(me.file("a.ogg")) == pattern_bytes(30000, 5));
    EXPECT_TRUE(read_file(me.file("music/b c.ogg")) == b_new);
}

TEST_F(UpdateRun, ABrokenServerManifestFailsTheRun) {
    std::string gz = read_file(web.path("file_manifest_audio.txt.gz"));
    // Without its last four bytes the gzip trailer is incomplete, so the run fails before any file
    // is written.
    write_file(web.path("file_manifest_audio.txt.gz"), gz.substr(0, gz.size() - 4));
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(messages.has("Error fetching update file '/files/soundpack/file_manifest_audio.txt.gz' from remote "
                             "server, aborting update."));
    EXPECT_FALSE(file_exists(me.file("a.ogg")));
    unlink(web.path("file_manifest_audio.txt.gz").c_str());
    EXPECT_EQ(run(), 0);
}

TEST_F(UpdateRun, WritesBeyondTheFileSizeLimitFailWithoutDamage) {
    ASSERT_EQ(run(), 1);
    web.put("a.ogg", pattern_bytes(30000, 3));
    web.put("music/b c.ogg", pattern_bytes(70001, 4));
    web.publish(2);
    std::string old_b = read_file(me.file("music/b c.ogg"));
    // The file-size limit is set only in the child, so the test process itself keeps no limit. The
    // child's exit code carries the run's return value.
    pid_t child = fork();
    if (child == 0) {
        // Files up to 40000 bytes: a fits, b does not.
        rlimit limit = {40000, 40000};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(run() == 1 ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(read_file(me.file("a.ogg")) == web.files["a.ogg"]);
    // b was larger than the limit, so it keeps its old bytes and its old hash. a, under the limit,
    // is replaced and listed with the variant 2 hash.
    EXPECT_TRUE(read_file(me.file("music/b c.ogg")) == old_b);
    mzu_file_manifest local;
    local.load((me.folder() + "update_manifest.lst").c_str());
    EXPECT_EQ(local.find("a.ogg")->hash, hash_of(web.files["a.ogg"], 2));
    EXPECT_EQ(local.find("music/b c.ogg")->hash, hash_of(old_b));
}

TEST_F(UpdateRun, AManifestThatCannotBeSavedEndsTheProcess) {
    mkdir((me.folder() + "update_manifest.lst.tmp").c_str(), 0755);
    // A directory blocks the manifest's temporary file. EXPECT_EXIT runs the update in a child
    // process, which must end with exit code 1.
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "");
}

TEST_F(UpdateRun, TheManifestIsSavedDuringALongRunAndTheLockKeepsASecondUpdaterOut) {
    // The stalling file sorts last, and the marker file makes the server stall on it.
    web.put("z-stalls.ogg", pattern_bytes(20000, 7));
    write_file(web.path("z-stalls.ogg") + ".stall", "");
    web.publish();
    vesk_soundpack_updater first, second;
    for (vesk_soundpack_updater *u : {&first, &second}) {
        u->set_local_soundpack_path(me.folder().c_str());
        u->set_remote_host_parameters("127.0.0.1", "files/soundpack/", "file_manifest_audio.txt.gz");
        u->set_remote_port(web.server.port);
        u->set_idle_limit_ms(3000);
        // A save interval of 0 lets the manifest be saved while the run is still going.
        u->set_save_interval_s(0);
    }
    // Log level 3 lets the "% complete." progress lines reach the log.
    log_level = 3;
    std::atomic<int> first_sleep{-1};
    std::thread t([&] { first_sleep = first.run_once(); });
    // Files are in place before the last one stalls; the manifest on disk
    // already lists them.
    mzu_file_manifest local;
    bool saved = false;
    // Polls for up to 2 s until the stalled file has been requested, the other files are in place
    // and the saved manifest lists all three.
    for (int i = 0; i < 200 && !saved; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        saved = web.server.requests("/files/soundpack/z-stalls.ogg") == 1 && file_exists(me.file("empty.ogg")) &&
                local.load((me.folder() + "update_manifest.lst").c_str()) == 3;
    }
    EXPECT_TRUE(saved);
    // While the first run holds the lock, a second updater does nothing and asks to retry later.
    EXPECT_EQ(second.run_once(), vesk_soundpack_updater::retry_sleep_s);
    EXPECT_TRUE(log.contains("Soundpack update already in progress, doing nothing."));
    t.join();
    EXPECT_EQ(first_sleep, vesk_soundpack_updater::success_sleep_s);
    // The stall ends on the idle limit. The run still counts as a success, but the stalled file is
    // never written.
    EXPECT_FALSE(file_exists(me.file("z-stalls.ogg")));
    EXPECT_TRUE(log.contains("Soundpack update success, sleeping 21600 seconds."));
    EXPECT_TRUE(log.contains("% complete."));
    // The lock is free again.
    int fd = vesk_create_and_lock_file(me.file("download.lck").c_str());
    EXPECT_GE(fd, 0);
    vesk_unlock_and_close_file(fd);
}

TEST(SoundpackUpdater, TheThreadRunsOnItsScheduleAndSettingsAreFixedWhileRunning) {
    log_capture log(1);
    site web;
    web.put("a.ogg", pattern_bytes(1000, 1));
    web.publish();
    ASSERT_TRUE(web.start());
    client me;
    auto u = std::make_unique<vesk_soundpack_updater>();
    u->set_local_soundpack_path((me.top / "soundpack").c_str());
    // The folder is stored with a trailing '/' added.
    EXPECT_EQ(u->local_folder(), me.top / "soundpack/");
    u->set_remote_host_parameters("127.0.0.1", "files/soundpack", "file_manifest_audio.txt.gz");
    u->set_remote_port(web.server.port);
    u->set_schedule(200, 1, 1);
    u->start();
    bool done = false;
    // Polls for up to 6 s for the first run's file.
    for (int i = 0; i < 300 && !done; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done = read_file(me.file("a.ogg")) == pattern_bytes(1000, 1);
    }
    EXPECT_TRUE(done);
    // A second start while running is refused. So are setting changes, and local_folder keeps its
    // old value.
    u->start();
    u->set_local_soundpack_path("/elsewhere");
    u->set_remote_host_parameters(nullptr, "x", "y");
    EXPECT_EQ(u->local_folder(), me.top / "soundpack/");
    EXPECT_TRUE(log.contains("Error in vesk_soundpack_updater::start(), this updater is already running."));
    EXPECT_TRUE(
        log.contains("Error in vesk_soundpack_updater::set_local_soundpack_path(), cannot change config while "
                     "updater is running."));
    // The next run, a second later, takes a new file.
    web.put("b.ogg", pattern_bytes(500, 2));
    web.publish();
    done = false;
    for (int i = 0; i < 300 && !done; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done = read_file(me.file("b.ogg")) == pattern_bytes(500, 2);
    }
    EXPECT_TRUE(done);
    // Stopped, it leaves the folder alone and takes settings again.
    u->stop();
    EXPECT_FALSE(u->is_running());
    web.put("c.ogg", pattern_bytes(10, 3));
    web.publish();
    // After stop, 1.5 s passes without the new file arriving, and the settings can be changed
    // again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(file_exists(me.file("c.ogg")));
    u->set_local_soundpack_path("/elsewhere");
    EXPECT_EQ(u->local_folder(), "/elsewhere/");
}
