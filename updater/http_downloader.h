// Blocking HTTP/1.1 download over one bounded-wait connection: GET one path
// into a file or through a data callback, with progress after every block.
// Succeeds only when the whole message arrived. For worker threads.
#pragma once

#include "net/vesk_tcp_socket.h"
#include "updater/http_data_processor.h"

#include <cstdint>
#include <cstdio>
#include <netinet/in.h>

class vesk_http_downloader : private http_message_sink {
  public:
    typedef int (*data_callback)(void *user, const char *data, int count);
    typedef void (*progress_callback)(void *user, int64_t received, int64_t expected);

    static const int block_size = 8192;
    static const int wait_step_ms = 5000;
    // Default limit on how long the server may send nothing.
    static const int default_idle_limit_ms = 60000;

    vesk_http_downloader() : engine(this) {}
    ~vesk_http_downloader() override;
    vesk_http_downloader(const vesk_http_downloader &) = delete;
    vesk_http_downloader &operator=(const vesk_http_downloader &) = delete;

    // Resolves host now (blocking); 1 when it resolved.
    int set_connection(const char *host, int port, int use_tls);
    // File mode: the body goes to destination (created or truncated).
    int download(const char *host, const char *path, const char *destination);
    // Callback mode: the body goes to the data callback.
    int download(const char *host, const char *path);

    void set_data_callback(data_callback f) { on_data = f; }
    void set_progress_callback(progress_callback f) { on_progress = f; }
    void set_user_data(void *u) { user = u; }
    // Longest silence of the server (or of its receive window) before the
    // download fails; negative: no limit.
    void set_idle_limit_ms(int ms) { idle_limit_ms = ms; }
    // The body must be exactly this long (negative: any length): another
    // Content-Length, or more bytes, end the download at once.
    void set_expected_size(int64_t size) { required_size = size; }

    int64_t expected_length() const { return expected; }
    int64_t received_bytes() const { return received; }
    int status_code() const { return engine.status_code; }

  private:
    int run(const char *host, const char *path);
    int send_request();
    int receive_response();
    int finish(int ok);
    void close_output();

    int message_received() override;
    int body_data(const char *data, int count) override;
    void message_complete() override;

    vesk_http_data_processor_oline engine;
    vesk_tcp_socket socket;
    sockaddr_in address{};
    int address_set = 0;
    int use_tls = 0;
    int port = 80;
    const char *destination = nullptr;
    FILE *output = nullptr;
    int output_failed = 0;
    int64_t expected = -1;
    int64_t received = 0;
    int64_t required_size = -1;
    int first_block = 1;
    int idle_limit_ms = default_idle_limit_ms;
    data_callback on_data = nullptr;
    progress_callback on_progress = nullptr;
    void *user = nullptr;
};
