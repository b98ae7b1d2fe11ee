// The HTTP/1.1 message engine of the downloader: builds one GET request and
// parses the response (status line, headers, chunked, counted or
// close-delimited body), handing events to a sink. Bytes in, events out; no
// sockets.
#pragma once

#include "core/string_buffer.h"
#include "core/vesk_data_queue.h"

#include <cstdint>

// What the engine tells its owner about the response.
class http_message_sink {
  public:
    virtual ~http_message_sink() = default;
    // The headers are complete; 0 aborts the message.
    virtual int message_received() = 0;
    // Body bytes in arrival order; 0 aborts the message.
    virtual int body_data(const char *data, int count) = 0;
    // The whole message has arrived.
    virtual void message_complete() = 0;
};

class vesk_http_data_processor_oline {
  public:
    // Longest line (status line, header, chunk size) kept; a longer one fails.
    static const int max_line = 5999;
    // More header lines than this fail the message.
    static const int max_header_lines = 256;

    enum chunk_state { chunk_size_line = 1, chunk_data = 2, chunk_data_end = 3, chunk_trailer = 4 };
    enum body_kind { body_none, body_counted, body_chunked, body_until_close };

    explicit vesk_http_data_processor_oline(http_message_sink *sink = nullptr) : sink(sink) { reset(); }
    void set_sink(http_message_sink *s) { sink = s; }

    void reset();
    // Queues "GET path HTTP/1.1" with its headers; 0 while a message is in
    // progress.
    int start_http_GET(const char *host, const char *path);
    vesk_data_queue &outgoing() { return outgoing_data; }

    // Feeds received bytes; 0 once the message failed (reported).
    int process_incoming(const char *data, int count);
    // The peer closed the connection: ends a close-delimited body. 1 when the
    // message is complete now, 0 when it was cut short.
    int connection_closed();

    int is_failed() const { return failed; }
    int is_finished() const { return finished; }
    int is_in_progress() const { return request_sent && !finished && !failed; }

    // The response as parsed so far.
    int http_version = 20; // 10 "HTTP/1.0", 11 "HTTP/1.1", 20 any other
    int status_code = 0;
    char reason[256] = "";
    int64_t content_length = -1;
    char transfer_encoding[256] = "";
    int chunked = 0;
    int close_after_message = 0;
    int64_t body_delivered = 0;
    body_kind body = body_none;

  private:
    int byte_in(char c);
    int line_done();
    int header_line_parse(const char *line);
    int status_line_parse(const char *line);
    int headers_done();
    int chunk_size_parse(const char *line);
    int deliver(const char *data, int count);
    int complete();
    int fail();

    http_message_sink *sink;
    vesk_data_queue outgoing_data;
    string_buffer line;
    int line_too_long = 0;
    // The line end seen last ('\r' or '\n'): its partner right after it is
    // the second half of a two-byte line end.
    char pending_line_end = 0;
    int request_sent = 0;
    int header_started = 0;
    int line_count = 0;
    int in_body = 0;
    int chunk = chunk_size_line;
    int64_t chunk_remaining = 0;
    int failed = 0;
    int finished = 0;
    int content_length_seen = 0;
    int transfer_encoding_seen = 0;
};

// Overflow-checked parsers: 1 and the value, or 0. Decimal digits only (no
// sign, no blanks); hexadecimal digits of either case.
int http_parse_decimal(const char *text, int64_t limit, int64_t *out);
int http_parse_hex_prefix(const char *text, int64_t limit, int64_t *out, const char **end);
