// Soundpack updater figures:
//   files_per_s       200 files of 50 KB fetched by a real update run from
//                     python's http.server on 127.0.0.1 (new connection each)
//   manifest_ms_10k   inflating and parsing a 10,000-entry gzip manifest,
//                     loading a 10,000-entry local manifest and comparing
#include "core/log.h"
#include "tests/updater/updater_test_support.h"
#include "updater/file_manifest.h"
#include "updater/filesystem_updater.h"
#include "updater/manifest_fetch.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Wall time from start until now in seconds, taken from the steady clock so that changes to the
// system clock cannot skew a figure.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds a 64-character hash text for index i. The product wraps modulo 2^32, so it has at most 8
// significant hex digits and is left-padded with zeros. Because the multiplier is odd, different
// indices always give different texts.
std::string hash_for(int i) {
    char text[65];
    std::snprintf(text, sizeof text, "%064x", (unsigned)(i * 2654435761u));
    return text;
}

// Builds a site of 200 files and a gzip manifest listing each one as "hash size name". It serves
// the site over HTTP and times one full update run into an empty client folder.
void files_per_second() {
    temp_folder site, client;
    std::string manifest;
    const int files = 200, size = 50 * 1024;
    for (int i = 0; i < files; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "sounds/file_%03d.ogg", i);
        // Each file's bytes are seeded by its index, so the files differ from one another.
        write_file(site / (std::string("soundpack/") + name), pattern_bytes(size, (unsigned)i));
        manifest += hash_for(i) + " " + std::to_string(size) + " " + name + "\n";
    }
    write_file(site / "soundpack/file_manifest_audio.txt.gz", gzip_bytes(manifest));
    web_server server;
    // Without a Python server the figure is reported as zero rather than skipped, so the output
    // line always appears.
    if (!server.start_python(site.path)) {
        std::printf("files_per_s: 0 files/s (no web server)\n");
        return;
    }
    // The update uses this folder as its local folder, so it has to exist first.
    mkdir((client / "soundpack").c_str(), 0755);
    soundpack_update_job job;
    job.host = "127.0.0.1";
    job.port = server.port;
    job.remote_folder = "/soundpack";
    job.manifest_name = "file_manifest_audio.txt.gz";
    job.local_folder = client / "soundpack/";
    job.local_manifest_path = job.local_folder + "update_manifest.lst";
    job.exclude_path = job.local_folder + "update_exclude.lst";
    job.temp_path = job.local_folder + "tmp/update.tmp";
    // Only the update run is timed; building the site and starting the server are not counted.
    auto start = std::chrono::steady_clock::now();
    int ok = run_soundpack_filesystem_update(job);
    double s = seconds_since(start);
    mzu_file_manifest local;
    // The local manifest written by the update must list every file. A failed run, or any smaller
    // count, reports zero instead of a rate. For example, 200 files in 0.5 s prints 400 files/s.
    int got = local.load(job.local_manifest_path.c_str());
    if (!ok || got != files)
        std::printf("files_per_s: 0 files/s (%d of %d files)\n", got, files);
    else
        std::printf("files_per_s: %.0f files/s\n", files / s);
}

// Times three steps: parsing a 10,000-entry gzip manifest fed in 8192-byte chunks, loading a local
// manifest, and counting the entries to fetch. The best of five rounds is reported.
void manifest_ms() {
    const int entries = 10000;
    std::string text;
    // Names contain a space ("sound 12.ogg"). A parser that stopped at that space would give names
    // that never match the local ones, and the check below would fail.
    for (int i = 0; i < entries; i++)
        text += hash_for(i) + " " + std::to_string(1000 + i) + " music/area_" + std::to_string(i / 100) + "/sound " +
                std::to_string(i) + ".ogg\n";
    std::string compressed = gzip_bytes(text);
    temp_folder dir;
    std::string local_path = dir / "update_manifest.lst";
    {
        mzu_file_manifest local;
        // Every tenth entry differs locally.
        for (int i = 0; i < entries; i++)
            local.set(("music/area_" + std::to_string(i / 100) + "/sound " + std::to_string(i) + ".ogg").c_str(),
                      hash_for(i % 10 ? i : i + 1).c_str(), 1000 + i);
        local.save_file(local_path.c_str());
    }
    double best = 1e9;
    for (int round = 0; round < 5; round++) {
        auto start = std::chrono::steady_clock::now();
        std::vector<mzu_manifest_entry> server;
        mzu_manifest_stream stream(server);
        // The last chunk is the remainder; for example, 20000 bytes are fed as 8192, 8192 and
        // 3616.
        for (size_t at = 0; at < compressed.size(); at += 8192)
            stream.feed(compressed.data() + at, (int)std::min<size_t>(8192, compressed.size() - at));
        stream.finish();
        mzu_file_manifest local;
        local.load(local_path.c_str());
        int wanted = 0;
        for (const mzu_manifest_entry &e : server) {
            const mzu_manifest_entry *l = local.find(e.name.c_str());
            // An entry is wanted when it is missing locally or its size or hash differs. With
            // every tenth local hash changed, that is 1000 of the 10000 entries.
            wanted += !l || l->size != e.size || l->hash != e.hash;
        }
        double ms = seconds_since(start) * 1000.0;
        // A wrong result in any round aborts with a zero figure, so a fast but broken parser
        // cannot report a time.
        if (server.size() != (size_t)entries || wanted != entries / 10) {
            std::printf("manifest_ms_10k: 0 ms (wrong result: %zu entries, %d to fetch)\n", server.size(), wanted);
            return;
        }
        if (ms < best)
            best = ms;
    }
    std::printf("manifest_ms_10k: %.1f ms\n", best);
}

} // namespace

int main() {
    // Silences logging during the timed runs.
    log_level = 0;
    files_per_second();
    manifest_ms();
    return 0;
}
