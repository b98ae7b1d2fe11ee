// The HTTP client: the message engine on canned responses (whole and split
// at every byte), and the downloader against the fixture server, python's
// http.server and nginx on 127.0.0.1.
#include "tests/core/log_capture.h"
#include "tests/updater/updater_test_support.h"
#include "updater/http_data_processor.h"
#include "updater/http_downloader.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Counts each message_received and message_complete call and appends every body byte in order.
// Both hooks always return 1, so the sink itself never stops the engine, and only the engine's own
// checks decide the outcome.
struct recording_sink : http_message_sink {
    int received = 0, completed = 0;
    std::string body;
    int message_received() override {
        received++;
        return 1;
    }
    int body_data(const char *data, int count) override {
        body.append(data, (size_t)count);
        return 1;
    }
    void message_complete() override { completed++; }
};

// Holds one canned server response and what the engine must make of it. A status of 0 marks a
// response whose status line is rejected. The body is what the sink should hold afterwards, even
// when the message fails: a truncated counted body still leaves "hello" behind.
struct engine_case {
    const char *name;
    std::string response;
    // run_engine calls connection_closed after the last byte only when this is set. That close is
    // what finishes "close-delimited" and what turns "truncated counted body" into a failure.
    bool closed_after; // the server closes after the bytes
    // When true, run_engine must report the message as whole, and the sink must have seen exactly
    // one message_complete.
    bool ok;           // the message is whole
    int status;
    std::string body;
};

// Hex chunk sizes are checked against their data: 1a is 26, the length of az, and A is 10, the
// length of "0123456789". The two "close-delimited" rows differ only in closed_after. Without the
// close, the engine is never finished, so ok is false although the body bytes were delivered. A
// 204 with Content-Length 7 still completes with an empty body.
std::vector<engine_case> engine_cases() {
    std::string az = "abcdefghijklmnopqrstuvwxyz";
    // The overflow rows go past the parser's limits. Nineteen hex f's need 76 bits. The 23-digit
    // decimal length does not fit in int64_t. The 7000-character header line is over the engine's
    // line limit.
    return {
        {"counted", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, true, 200, "hello"},
        {"chunked 1a then 0", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" + az + "\r\n0\r\n\r\n",
         false, true, 200, az},
        {"chunk extension, upper-case hex",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA;x=y\r\n0123456789\r\n0\r\n", false, true, 200,
         "0123456789"},
        {"chunked wins over a length",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n", false, true,
         200, "abc"},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc", false, true, 200, "abc"},
        {"line feed then carriage return", "HTTP/1.1 200 OK\n\rContent-Length: 3\n\r\n\rabc", false, true, 200,
         "abc"},
        {"close-delimited", "HTTP/1.0 200 OK\r\n\r\nuntil the end", true, true, 200, "until the end"},
        {"close-delimited cut by nothing", "HTTP/1.0 200 OK\r\n\r\nuntil the end", false, false, 200,
         "until the end"},
        {"interim 100 then 200", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false,
         true, 200, "ok"},
        {"204 has no body", "HTTP/1.1 204 No Content\r\nContent-Length: 7\r\n\r\n", false, true, 204, ""},
        {"404 with body", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnot", false, true, 404, "not"},
        {"no reason text", "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", false, true, 200, ""},
        {"same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\nok", false, true, 200,
         "ok"},
        {"truncated counted body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true, false, 200, "hello"},
        {"chunked without its last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", true,
         false, 200, "abc"},
        {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 3\r\n\r\nhello", false,
         false, 200, ""},
        {"length overflows", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nhello", false, false,
         200, ""},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nhello", false, false, 200, ""},
        {"chunk size overflows", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffffff\r\nabc",
         false, false, 200, ""},
        {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc", false, false, 200,
         ""},
        {"chunk data without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcX\r\n0\r\n",
         false, false, 200, "abc"},
        {"bad version", "HTTP/x.y 200 OK\r\nContent-Length: 0\r\n\r\n", false, false, 0, ""},
        {"not a response", "SSH-2.0-server\r\n\r\n", false, false, 0, ""},
        {"status not three digits", "HTTP/1.1 2000 OK\r\n\r\n", false, false, 0, ""},
        {"over-long header line", "HTTP/1.1 200 OK\r\nX: " + std::string(7000, 'x') + "\r\nContent-Length: 0\r\n\r\n",
         false, false, 200, ""},
    };
}

// Starts a GET first because the engine reads a response only for a request in flight. It then
// feeds the response in pieces of split bytes, with a shorter last piece. For example, "counted"
// is 43 bytes, so a split of 7 gives six pieces of 7 and one of 1.
void run_engine(const engine_case &c, size_t split, vesk_http_data_processor_oline &engine, bool &ok) {
    engine.start_http_GET("h", "/");
    bool fed = true;
    for (size_t at = 0; at < c.response.size() && fed; at += split) {
        size_t n = std::min(split, c.response.size() - at);
        // Feeding stops at the first return other than 1, so bytes after a rejected piece are
        // never offered.
        fed = engine.process_incoming(c.response.data() + at, (int)n) == 1;
    }
    // The close is reported only if every byte was accepted; a rejected message stays failed.
    if (fed && c.closed_after)
        engine.connection_closed();
    // Success needs three things: every piece accepted, the engine finished, and no failure flag.
    ok = fed && engine.is_finished() && !engine.is_failed();
}

} // namespace

TEST(HttpEngine, ResponsesWholeAndSplitAtEveryByte) {
    log_capture quiet(0);
    for (const engine_case &c : engine_cases()) {
        // The first split is the whole response at once. Splits of 1, 2 and 7 cut each line and
        // header at every position.
        for (size_t split : {c.response.size(), (size_t)1, (size_t)2, (size_t)7}) {
            SCOPED_TRACE(std::string(c.name) + " split " + std::to_string(split));
            recording_sink sink;
            vesk_http_data_processor_oline engine(&sink);
            bool ok = false;
            // A zero split would keep at from ever advancing. The ternary keeps the step at 1 or
            // more.
            run_engine(c, split ? split : 1, engine, ok);
            EXPECT_EQ(ok, c.ok);
            EXPECT_EQ(engine.status_code, c.status);
            EXPECT_EQ(sink.body, c.body);
            // message_complete must fire exactly once for a whole message and never for a failed
            // one.
            EXPECT_EQ(sink.completed, ok ? 1 : 0);
        }
    }
}

TEST(HttpEngine, RequestEscapesThePathAndRefusesWhileAMessageRuns) {
    log_capture log(1);
    vesk_http_data_processor_oline engine;
    // The path is percent-escaped with lowercase hex. The space becomes %20, and ä, which is the
    // UTF-8 bytes c3 a4, becomes %c3%a4.
    ASSERT_EQ(engine.start_http_GET("example.test", "/sound pack/ä.ogg"), 1);
    char buffer[512] = "";
    // Reading one byte less than the buffer leaves room for the terminator written at buffer[n].
    int n = engine.outgoing().read_block(buffer, sizeof buffer - 1);
    buffer[n] = 0;
    EXPECT_STREQ(buffer, "GET /sound%20pack/%c3%a4.ogg HTTP/1.1\r\nHost: example.test\r\nContent-Length: 0\r\n"
                         "Accept-Encoding: identity\r\n\r\n");
    // The first request has had no response yet, so a second start is refused and logged.
    EXPECT_EQ(engine.start_http_GET("example.test", ""), 0);
    EXPECT_TRUE(log.contains("attempt to 'start_http_GET' without completing previous message."));
    engine.reset();
    // After reset a new request is accepted, and an empty path is sent as "/".
    ASSERT_EQ(engine.start_http_GET("example.test", ""), 1);
    n = engine.outgoing().read_block(buffer, sizeof buffer - 1);
    buffer[n] = 0;
    EXPECT_EQ(std::string(buffer).substr(0, 16), "GET / HTTP/1.1\r\n");
    // The reset comes first so that the refusal below can only come from the CR LF inside the
    // host.
    engine.reset();
    // A host that would split the request's lines.
    EXPECT_EQ(engine.start_http_GET("a\r\nX-Evil: 1", "/"), 0);
}

// The second argument is the largest value allowed. INT64_MAX itself parses, one more fails, and
// 2147483648 fails against the 32-bit limit. A trailing non-digit or an empty string also fails.
// The hex parser stops at the first non-hex character and points end at it. Seventeen hex digits,
// which is 2^64, are over the limit.
TEST(HttpEngine, NumbersAreCheckedForOverflow) {
    int64_t v = 0;
    EXPECT_EQ(http_parse_decimal("9223372036854775807", INT64_MAX, &v), 1);
    EXPECT_EQ(v, INT64_MAX);
    EXPECT_EQ(http_parse_decimal("9223372036854775808", INT64_MAX, &v), 0);
    EXPECT_EQ(http_parse_decimal("2147483648", 2147483647, &v), 0);
    EXPECT_EQ(http_parse_decimal("12a", INT64_MAX, &v), 0);
    EXPECT_EQ(http_parse_decimal("", INT64_MAX, &v), 0);
    const char *end = nullptr;
    EXPECT_EQ(http_parse_hex_prefix("7fffffffffffffff;x", INT64_MAX, &v, &end), 1);
    EXPECT_EQ(v, INT64_MAX);
    EXPECT_STREQ(end, ";x");
    EXPECT_EQ(http_parse_hex_prefix("10000000000000000", INT64_MAX, &v, &end), 0);
}

namespace {

// One call's outcome. progress collects (received, expected) pairs in callback order. fetch always
// overwrites expected with the downloader's expected_length.
struct download_result {
    int ok = 0;
    std::string body;
    int64_t expected = -2;
    std::vector<std::pair<int64_t, int64_t>> progress;
    double seconds = 0;
};

// user is the download_result passed to set_user_data. Returning 1 accepts the bytes.
int collect(void *user, const char *data, int count) {
    static_cast<download_result *>(user)->body.append(data, (size_t)count);
    return 1;
}

void progress(void *user, int64_t received, int64_t expected) {
    static_cast<download_result *>(user)->progress.push_back({received, expected});
}

// A fresh downloader is built for each call. required goes to set_expected_size: the /keepalive
// body of 5000 bytes passes with 5000 and fails with 4999. The measured seconds let the caller
// tell an end on the framing apart from an end on the idle limit.
download_result fetch(int port, const std::string &path, int idle_ms = 3000, int64_t required = -1) {
    download_result r;
    vesk_http_downloader d;
    d.set_data_callback(collect);
    d.set_progress_callback(progress);
    d.set_user_data(&r);
    d.set_idle_limit_ms(idle_ms);
    d.set_expected_size(required);
    EXPECT_EQ(d.set_connection("127.0.0.1", port, 0), 1);
    auto start = std::chrono::steady_clock::now();
    r.ok = d.download("127.0.0.1", path.c_str());
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.expected = d.expected_length();
    return r;
}

} // namespace

class HttpDownload : public ::testing::Test {
  protected:
    // Each test gets its own temporary root and a fixture server serving it. The log is captured
    // for the whole test.
    void SetUp() override { ASSERT_TRUE(server.start_fixture(root.path)); }
    temp_folder root;
    web_server server;
    log_capture log{1};
};

// An expected of -1 belongs to bodies with no length, framed by chunks or by the close. A value of
// -2 means the length is not compared.
TEST_F(HttpDownload, CallbackModeAgainstTheFixtureServer) {
    const std::string body = pattern_bytes(5000);
    struct row {
        const char *path;
        int ok;
        const char *body_or_null; // null: the 5000 pattern bytes
        int64_t expected;
    } rows[] = {
        // Kept-alive connections: finished on the length or the last chunk,
        // long before the 3 s idle limit.
        {"/keepalive", 1, nullptr, 5000},
        {"/same-length", 1, nullptr, 5000},
        {"/chunked", 1, "abcdefghijklmnopqrstuvwxyz", -1},
        {"/chunked-ext", 1, nullptr, 3},
        {"/close", 1, nullptr, -1},
        {"/lf-only", 1, nullptr, 5000},
        {"/interim", 1, nullptr, 5000},
        {"/404", 0, "", 9},
        {"/301", 0, "", 0},
        {"/truncated", 0, "", 5000},
        {"/truncated-chunked", 0, "", -1},
        {"/oversize-header", 0, "", -2},
        {"/dup-length", 0, "", -2},
        {"/huge-length", 0, "", -2},
        {"/bad-chunk", 0, "", -1},
        {"/bad-status", 0, "", -2},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.path);
        download_result got = fetch(server.port, r.path);
        EXPECT_EQ(got.ok, r.ok);
        // Every row must end well under the 3 s idle limit, so a download that waited for the
        // limit fails here.
        EXPECT_LT(got.seconds, 2.0);
        if (r.ok) {
            EXPECT_TRUE(got.body == (r.body_or_null ? std::string(r.body_or_null) : body)) << got.body.size();
        }
        // Rows with -2 leave out the length check; the download ends before any length is known or
        // trusted.
        if (r.expected != -2) {
            EXPECT_EQ(got.expected, r.expected);
        }
        // A successful download reports progress from 0 up to exactly the number of body bytes
        // delivered.
        if (r.ok) {
            ASSERT_FALSE(got.progress.empty());
            EXPECT_EQ(got.progress.front().first, 0);
            EXPECT_EQ(got.progress.back().first, (int64_t)got.body.size());
        }
    }
    // The cut bodies are refused with the cut, not by the idle limit.
    EXPECT_TRUE(log.contains("connection closed before the whole message arrived"));
    // This line comes from /dup-length, which sends two different Content-Length values.
    EXPECT_TRUE(log.contains("got conflicting content lengths"));
}

TEST_F(HttpDownload, AStalledServerMeetsTheIdleLimit) {
    for (const char *path : {"/stall", "/stall-headers"}) {
        SCOPED_TRACE(path);
        // An 800 ms idle limit: the run must wait at least 0.7 s but end long before 3 s, whether
        // the stall comes in the body or in the headers.
        download_result got = fetch(server.port, path, 800);
        EXPECT_EQ(got.ok, 0);
        EXPECT_GE(got.seconds, 0.7);
        EXPECT_LT(got.seconds, 3.0);
    }
    EXPECT_TRUE(log.contains("server sent nothing for too long"));
}

TEST_F(HttpDownload, ARequiredSizeStopsOversizeAndOtherLengths) {
    // /endless never ends its body, so only the 20000-byte requirement stops it, and no more than
    // that many bytes reach the callback.
    download_result endless = fetch(server.port, "/endless", 3000, 20000);
    EXPECT_EQ(endless.ok, 0);
    EXPECT_LE(endless.body.size(), 20000u);
    EXPECT_EQ(fetch(server.port, "/keepalive", 3000, 4999).ok, 0);
    EXPECT_EQ(fetch(server.port, "/keepalive", 3000, 5000).ok, 1);
}

TEST_F(HttpDownload, FileModeWritesOnlyOnSuccess) {
    temp_folder out;
    write_file(root / "a file.bin", pattern_bytes(70000, 3));
    vesk_http_downloader d;
    ASSERT_EQ(d.set_connection("localhost", server.port, 0), 1);
    // The space in the path goes out as %20, and the server counts exactly one request for the
    // escaped form.
    EXPECT_EQ(d.download("localhost", "/files/a file.bin", (out / "got").c_str()), 1);
    EXPECT_TRUE(read_file(out / "got") == pattern_bytes(70000, 3));
    EXPECT_EQ(server.requests("/files/a%20file.bin"), 1);

    // A failed download leaves no file at the destination, and the failure names that file in the
    // log.
    EXPECT_EQ(d.download("localhost", "/404", (out / "missing").c_str()), 0);
    EXPECT_FALSE(file_exists(out / "missing"));
    EXPECT_TRUE(log.contains("download failed for file '" + (out / "missing") + "'.  Aborting download."));

    // A link planted where the file goes is not followed.
    write_file(out / "victim", "keep");
    ASSERT_EQ(symlink((out / "victim").c_str(), (out / "link").c_str()), 0);
    // The destination is a symbolic link, so the download fails, and the file the link points to
    // keeps its bytes.
    EXPECT_EQ(d.download("localhost", "/files/a file.bin", (out / "link").c_str()), 0);
    EXPECT_EQ(read_file(out / "victim"), "keep");

    // A data callback set first makes the file download a mistake.
    d.set_data_callback(collect);
    // Once a data callback is set, a download to a file is refused and logged.
    EXPECT_EQ(d.download("localhost", "/files/a file.bin", (out / "got2").c_str()), 0);
    EXPECT_TRUE(log.contains("attempt to do file based download after setting data callback."));
}

TEST(HttpDownloadServers, PythonHttpServerAndNginx) {
    log_capture log(1);
    temp_folder root, out;
    write_file(root / "sub/one.ogg", pattern_bytes(123457, 5));
    write_file(root / "empty.ogg", "");
    web_server python;
    ASSERT_TRUE(python.start_python(root.path));
    web_server nginx;
    bool have_nginx = nginx.start_nginx(root.path);
    // Python's server always runs. nginx is added when it starts, and a missing nginx is recorded
    // as a failure without skipping the Python checks.
    std::vector<int> ports = {python.port};
    if (have_nginx)
        ports.push_back(nginx.port);
    else
        ADD_FAILURE() << "nginx is not installed (tools/dev.sh installs it)";
    for (int port : ports) {
        SCOPED_TRACE(port);
        vesk_http_downloader d;
        ASSERT_EQ(d.set_connection("127.0.0.1", port, 0), 1);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(d.download("127.0.0.1", "/sub/one.ogg", (out / "one").c_str()), 1);
        // A zero-length file still downloads successfully and leaves an empty file behind.
        EXPECT_EQ(d.download("127.0.0.1", "/empty.ogg", (out / "empty").c_str()), 1);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 2.0); // nginx keeps the connection: finished on the length
        EXPECT_TRUE(read_file(out / "one") == pattern_bytes(123457, 5));
        EXPECT_TRUE(file_exists(out / "empty"));
        EXPECT_EQ(read_file(out / "empty"), "");
        // A missing file fails and creates nothing at the destination.
        EXPECT_EQ(d.download("127.0.0.1", "/nothing.ogg", (out / "nothing").c_str()), 0);
        EXPECT_FALSE(file_exists(out / "nothing"));
        EXPECT_EQ(d.download("127.0.0.1", "/sub", (out / "dir").c_str()), 0); // 301 to "/sub/"
        EXPECT_FALSE(file_exists(out / "dir"));
        // The outputs are removed so the next server's downloads start from absent files.
        unlink((out / "one").c_str());
        unlink((out / "empty").c_str());
    }
}
