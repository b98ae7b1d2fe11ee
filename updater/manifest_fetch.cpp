// Inflating, splitting and parsing the server's manifest.
#include "updater/manifest_fetch.h"

#include "core/library_code_notify.h"
#include "updater/http_downloader.h"

namespace {

// Passed to mzu_parse_manifest_line for every line and printed in the too-long-line message, so
// any syntax error names where the text came from.
const char *const context = "downloaded data";

void inflate_failed() {
    library_code_notify("Error in http_fetch_remote_manifest_data::download_data_callback(), ZLip inflate failed?",
                        NOTIFY_SOFTFAIL, SOURCE_VESK_UPDATER);
}

// Bridges the downloader's data callback to the stream: user is the mzu_manifest_stream given to
// set_user_data, and feed's 1 or 0 is returned unchanged to the downloader.
int data_callback(void *user, const char *data, int count) {
    return static_cast<mzu_manifest_stream *>(user)->feed(data, count);
}

} // namespace

mzu_manifest_stream::mzu_manifest_stream(std::vector<mzu_manifest_entry> &out) : entries(out) {
    // 15 window bits plus 32: a gzip or a zlib header, found automatically.
    z_ready = inflateInit2(&z, 47) == Z_OK;
}

mzu_manifest_stream::~mzu_manifest_stream() {
    if (z_ready)
        inflateEnd(&z);
}

// Once failed is set, every later call returns 0 without touching zlib. The input is referenced
// only for this call. The loop inflates into a 64 KB stack buffer again and again, until zlib
// leaves part of the buffer empty (all input used) or the input runs out right after a stream end.
int mzu_manifest_stream::feed(const char *data, int count) {
    if (failed || !z_ready)
        return 0;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = (uInt)count;
    char out[65536];
    for (;;) {
        // With input left after a stream end, another gzip member follows. With none left, the
        // call ends with stream_ended still set, so finish() accepts a manifest that ended exactly
        // here.
        if (stream_ended) {
            if (z.avail_in == 0)
                break;
            // Another gzip member follows (concatenated gzip is one file).
            inflateReset(&z);
            stream_ended = 0;
        }
        z.next_out = reinterpret_cast<Bytef *>(out);
        z.avail_out = sizeof out;
        int r = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means zlib could make no progress with the input and space it was
        // given, as when the input ran out on a boundary, so it is treated like Z_OK.
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
            inflate_failed();
            failed = 1;
            return 0;
        }
        size_t produced = sizeof out - z.avail_out;
        if (produced && !text_in(out, produced))
            return 0;
        // Example: with 102400 bytes of output pending, the first pass fills all 65536 bytes and
        // avail_out is 0, so the loop goes on. The second pass gives 36864 bytes, avail_out is
        // non-zero, and the loop stops.
        if (r == Z_STREAM_END)
            stream_ended = 1;
        else if (z.avail_out != 0)
            break; // everything given is inflated; the rest needs more input
    }
    return 1;
}

// The limit is checked on the running inflated total before any line is parsed, so an oversized
// manifest fails as soon as it passes max_text, even mid-line.
int mzu_manifest_stream::text_in(const char *text, size_t n) {
    text_total += (int64_t)n;
    if (text_total > max_text) {
        library_code_notify("Error in http_fetch_remote_manifest_data(), manifest too large.", NOTIFY_SOFTFAIL,
                            SOURCE_VESK_UPDATER);
        failed = 1;
        return 0;
    }
    for (size_t i = 0; i < n; i++) {
        if (text[i] == '\n') {
            if (!line_done())
                return 0;
        } else if ((int)line.size() <= mzu_max_line) {
            line.push_back(text[i]);
        }
    }
    return 1;
}

// An over-long line is reported by its first 200 characters only. The line is cleared before the
// result is checked, so the next line starts empty. A refused name only warns and skips the entry.
// Results other than entry or error add nothing.
int mzu_manifest_stream::line_done() {
    if ((int)line.size() > mzu_max_line) {
        library_code_notifyf(NOTIFY_FERR, SOURCE_VESK_UPDATER,
                             "Syntax error in %s - line too long for line:", context);
        library_code_notify(line.substr(0, 200).c_str(), NOTIFY_FERR, SOURCE_VESK_UPDATER);
        failed = 1;
        return 0;
    }
    mzu_manifest_entry entry;
    mzu_line_result r = mzu_parse_manifest_line(line.c_str(), context, entry);
    line.clear();
    if (r == mzu_line_error) {
        failed = 1;
        return 0;
    }
    if (r == mzu_line_entry) {
        if (const char *why = mzu_manifest_name_refusal(entry.name.c_str()))
            library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_UPDATER,
                                 "Warning in http_fetch_remote_manifest_data(), refusing file name '%s' (%s).",
                                 entry.name.c_str(), why);
        else
            entries.push_back(std::move(entry));
    }
    return 1;
}

// A compressed stream that never reached its end counts as cut short, even if the HTTP transfer
// completed. A last line without a newline is parsed here.
int mzu_manifest_stream::finish() {
    if (failed)
        return 0;
    if (!stream_ended) {
        library_code_notify("Error in http_fetch_remote_manifest_data(), compressed manifest cut short.",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_UPDATER);
        failed = 1;
        return 0;
    }
    if (!line.empty() && !line_done())
        return 0;
    return 1;
}

// Always plain HTTP (use_tls 0) on the given port. stream.finish() runs only after the download
// succeeded. On any failure, out is cleared again because entries parsed before the failure were
// already appended.
int http_fetch_remote_manifest_data(const char *host, int port, const char *path,
                                    std::vector<mzu_manifest_entry> &out, int idle_limit_ms) {
    out.clear();
    mzu_manifest_stream stream(out);
    vesk_http_downloader downloader;
    downloader.set_data_callback(data_callback);
    downloader.set_user_data(&stream);
    downloader.set_idle_limit_ms(idle_limit_ms);
    if (!downloader.set_connection(host, port, 0) || !downloader.download(host, path) || !stream.finish()) {
        out.clear();
        return -1;
    }
    return (int)out.size();
}
