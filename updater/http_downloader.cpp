// Blocking HTTP/1.1 downloader.
#include "updater/http_downloader.h"

#include "core/library_code_notify.h"
#include "net/dns_cache.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Downloads one HTTP resource over a blocking loop built on a nonblocking socket. set_connection
// resolves the host first. download() then connects, writes the engine's GET request and reads the
// response in blocks, feeding them to the engine. message_received, body_data and message_complete
// check the status and length, write the body to a file opened without following links or pass it
// to the data callback, and report progress. Every path after connecting goes through finish,
// which closes the output, the socket and the engine, and turns a late write failure into a failed
// download. Timeouts use the steady clock, so wall-clock changes do not affect them.
int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// All failure texts go to the library notifier under the downloader's source.
void report(const char *text, int flags = NOTIFY_SOFTFAIL) {
    library_code_notify(text, flags, SOURCE_VESK_HTTP_DOWNLOAD);
}

} // namespace

vesk_http_downloader::~vesk_http_downloader() {
    // The output is closed before the socket, as finish does.
    close_output();
    socket.close();
}

int vesk_http_downloader::set_connection(const char *host, int p, int tls) {
    if (!host) {
        library_code_notify("Error in vesk_http_downloader::set_connection(), NULL host name.", NOTIFY_SANITY,
                            SOURCE_VESK_HTTP_DOWNLOAD);
        return 0;
    }
    port = p;
    use_tls = tls;
    // Resolution happens once here. If it fails, run reports "connect failed" without touching the
    // socket.
    address_set = dns_resolve_now(host, &address);
    return address_set;
}

int vesk_http_downloader::download(const char *host, const char *path, const char *dest) {
    if (!host || !path || !dest) {
        report(!host   ? "Error in vesk_http_downloader::download(), NULL host."
               : !path ? "Error in vesk_http_downloader::download(), NULL path."
                       : "Error in vesk_http_downloader::download(), NULL destination file name.");
        return 0;
    }
    // File and callback modes are exclusive; a set data callback rules out file downloads.
    if (on_data) {
        report("Error in vesk_http_downloader::download(), attempt to do file based download after setting data "
               "callback.");
        return 0;
    }
    // Only the pointer is stored, so the caller's string must stay valid until download returns.
    destination = dest;
    return run(host, path);
}

int vesk_http_downloader::download(const char *host, const char *path) {
    if (!host || !path) {
        report(!host ? "Error in vesk_http_downloader::download(), NULL host."
                     : "Error in vesk_http_downloader::download(), NULL path.");
        return 0;
    }
    if (!on_data) {
        report("Error in vesk_http_downloader::download(), NULL destination file name and NULL download data "
               "callback.");
        return 0;
    }
    // A null destination selects callback mode in message_received and body_data.
    destination = nullptr;
    return run(host, path);
}

int vesk_http_downloader::run(const char *host, const char *path) {
    // Per-download counters start fresh, so the downloader can be reused.
    expected = -1;
    received = 0;
    first_block = 1;
    output_failed = 0;
    if (!address_set) {
        report("Error in vesk_http_downloader::download(), connect failed.", NOTIFY_PWARN);
        return 0;
    }
    if (use_tls)
        socket.enable_ssl();
    else
        socket.disable_ssl();
    socket.set_server_name(host);
    if (socket.start_nonblocking_connect(address, port, wait_step_ms) != 1) {
        socket.close();
        report("Error in vesk_http_downloader::download(), connect failed.", NOTIFY_PWARN);
        return 0;
    }
    engine.reset();
    // A request still in progress in the engine would make this fail.
    if (!engine.start_http_GET(host, path)) {
        report("Error in vesk_http_downloader::download(), unable to start HTTP GET?");
        return finish(0);
    }
    if (!send_request())
        return finish(0);
    return finish(receive_response());
}

int vesk_http_downloader::finish(int ok) {
    close_output();
    socket.close();
    engine.reset();
    // A write failure seen after the message completed, such as a failing fclose, turns success
    // into 0.
    if (ok && output_failed)
        ok = 0;
    return ok;
}

int vesk_http_downloader::send_request() {
    char block[block_size];
    vesk_data_queue &queue = engine.outgoing();
    while (!queue.is_empty()) {
        int n = queue.read_block(block, sizeof block);
        int sent = 0;
        // The idle timer restarts for each block and after every write that sent bytes.
        int64_t last_progress = now_ms();
        while (sent < n) {
            int w = socket.nonblocking_write(block + sent, n - sent, wait_step_ms);
            if (w < 0) {
                report("Error in vesk_http_downloader::download(), blocking write failed.");
                return 0;
            }
            if (w > 0) {
                sent += w;
                last_progress = now_ms();
            } else if (idle_limit_ms >= 0 && now_ms() - last_progress >= idle_limit_ms) {
                report("Error in vesk_http_downloader::download(), blocking write timed out.");
                return 0;
            }
        }
    }
    return 1;
}

int vesk_http_downloader::receive_response() {
    char block[block_size];
    int64_t last_data = now_ms();
    for (;;) {
        int wait = wait_step_ms;
        if (idle_limit_ms >= 0) {
            // Example: a limit of 60000 with 59500 ms since the last data gives a wait of 500 ms.
            // At 60000 or more, the read stops.
            int64_t left = idle_limit_ms - (now_ms() - last_data);
            if (left <= 0) {
                report("Error in vesk_http_downloader::download(), server sent nothing for too long.");
                return 0;
            }
            if (left < wait)
                wait = (int)left;
        }
        int n = socket.nonblocking_read(block, sizeof block, wait);
        // Zero means nothing arrived within the wait, and the idle check runs again.
        if (n == 0)
            continue;
        if (n > 0) {
            last_data = now_ms();
            if (!engine.process_incoming(block, n)) {
                report("Error in vesk_http_downloader::download(), http data fetch failed.");
                return 0;
            }
            // A complete message ends the download; no need to wait for the
            // server to close a kept-alive connection.
            if (engine.is_finished())
                return 1;
            continue;
        }
        // A negative result with no recorded read error is taken as the peer closing the
        // connection.
        if (socket.last_read_error == 0) {
            if (engine.connection_closed())
                return 1;
            report("Error in vesk_http_downloader::download(), connection closed before the whole message "
                   "arrived.");
            return 0;
        }
        report(expected >= 0 && received == expected
                   ? "Error in vesk_http_downloader::download(), blocking read failed but all data received."
                   : "Error in vesk_http_downloader::download(), blocking read failed, not all bytes read.");
        return 0;
    }
}

int vesk_http_downloader::message_received() {
    // -1 when the response had no Content-Length, e.g. a chunked one.
    expected = engine.content_length;
    received = 0;
    if (!destination) {
        // Only status 200 is accepted. In callback mode any other status aborts before any data is
        // handed over.
        if (engine.status_code != 200) {
            report("Warning in vesk_http_downloader::callback_message_received(), download failed in callback mode.",
                   NOTIFY_PWARN);
            return 0;
        }
    } else if (engine.status_code != 200) {
        library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_HTTP_DOWNLOAD,
                             "Warning in vesk_http_downloader::callback_message_received(), download failed for "
                             "file '%s'.  Aborting download.",
                             destination);
        return 0;
    }
    // Example: a required size of 1000 and Content-Length 999 abort before the file is opened.
    if (required_size >= 0 && expected >= 0 && expected != required_size) {
        library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_HTTP_DOWNLOAD,
                             "Warning in vesk_http_downloader::callback_message_received(), length %lld where %lld "
                             "was expected.  Aborting download.",
                             (long long)expected, (long long)required_size);
        return 0;
    }
    if (destination) {
        // Never through a link planted where the file goes.
        int fd = ::open(destination, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        // O_TRUNC drops any earlier content of the temporary file. If fdopen fails, the descriptor
        // is closed separately.
        output = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!output) {
            if (fd >= 0)
                ::close(fd);
            library_code_notifyf(
                NOTIFY_PWARN, SOURCE_VESK_HTTP_DOWNLOAD,
                "Warning in vesk_http_downloader::callback_message_received(), unable to open output "
                "file '%s'.  Aborting download.",
                destination);
            return 0;
        }
    }
    return 1;
}

int vesk_http_downloader::body_data(const char *data, int count) {
    if (first_block && on_progress)
        on_progress(user, 0, expected);
    first_block = 0;
    // This also bounds chunked and close-delimited bodies, whose length is unknown. Example:
    // required 1000 with 990 received refuses a 20-byte block.
    if (required_size >= 0 && received + count > required_size) {
        report("Warning in vesk_http_downloader::callback_content_data_received(), more data than expected.  "
               "Bailing.",
               NOTIFY_PWARN);
        return 0;
    }
    if (!destination) {
        if (!on_data(user, data, count))
            return 0;
    } else if (!output || fwrite(data, 1, (size_t)count, output) != (size_t)count) {
        report("Warning in vesk_http_downloader::callback_content_data_received(), unable to write all data to "
               "disk.  Bailing.",
               NOTIFY_PWARN);
        output_failed = 1;
        return 0;
    }
    received += count;
    if (on_progress)
        on_progress(user, received, expected);
    return 1;
}

// Closing at message end flushes the file before download returns, so the caller's size check sees
// every byte.
void vesk_http_downloader::message_complete() { close_output(); }

void vesk_http_downloader::close_output() {
    if (!output)
        return;
    // Buffered bytes that cannot be written make the file short.
    if (fclose(output) != 0) {
        report(
            "Warning in vesk_http_downloader::callback_content_data_received(), unable to write all data to disk.  "
            "Bailing.",
            NOTIFY_PWARN);
        output_failed = 1;
    }
    // Cleared so later calls from finish or the destructor do nothing.
    output = nullptr;
}
