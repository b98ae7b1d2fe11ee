// The server's manifest: gzip (or zlib) bytes inflated as they arrive, cut
// into lines and parsed into entries; and its download.
#pragma once

#include "updater/file_manifest.h"

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

class mzu_manifest_stream {
  public:
    // Inflated text beyond this fails the manifest.
    static const int64_t max_text = (int64_t)64 << 20;

    explicit mzu_manifest_stream(std::vector<mzu_manifest_entry> &out);
    ~mzu_manifest_stream();
    mzu_manifest_stream(const mzu_manifest_stream &) = delete;
    mzu_manifest_stream &operator=(const mzu_manifest_stream &) = delete;

    // Compressed bytes; 0 (reported) on an inflate or syntax error.
    int feed(const char *data, int count);
    // The compressed stream must have ended with its checksum and length
    // checked; the last line counts with or without its line end. 1, or 0.
    int finish();
    int is_failed() const { return failed; }

  private:
    int text_in(const char *text, size_t n);
    int line_done();

    std::vector<mzu_manifest_entry> &entries;
    z_stream z{};
    int z_ready = 0;
    int stream_ended = 0;
    int failed = 0;
    int64_t text_total = 0;
    std::string line;
};

// Downloads host:port path and parses it; the number of entries, or -1 when
// the download or the manifest failed (out is then empty). Entries whose
// names may not be written are left out with a warning.
int http_fetch_remote_manifest_data(const char *host, int port, const char *path,
                                    std::vector<mzu_manifest_entry> &out, int idle_limit_ms);
