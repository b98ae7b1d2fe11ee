// Fuzz target: arbitrary bytes as an HTTP response into the message engine.
// The first byte picks how the bytes are cut into reads and whether the
// connection closes at the end. The body handed out must never exceed the
// bytes fed, a counted body never its length, and a finished message stays
// finished.
#include "core/log.h"
#include "updater/http_data_processor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct checking_sink : http_message_sink {
    int64_t body = 0;
    int completed = 0;
    int message_received() override { return 1; }
    int body_data(const char *, int count) override {
        if (count <= 0)
            std::abort();
        body += count;
        return 1;
    }
    void message_complete() override {
        if (++completed > 1)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    if (size < 1)
        return 0;
    int step = 1 + data[0] % 17;
    bool close_at_end = data[0] & 0x80;
    data++;
    size--;
    checking_sink sink;
    vesk_http_data_processor_oline engine(&sink);
    engine.start_http_GET("fuzz", "/x");
    for (size_t at = 0; at < size; at += (size_t)step) {
        size_t n = size - at < (size_t)step ? size - at : (size_t)step;
        if (!engine.process_incoming(reinterpret_cast<const char *>(data) + at, (int)n))
            break;
    }
    if (close_at_end)
        engine.connection_closed();
    if (sink.body > (int64_t)size || sink.body != engine.body_delivered)
        std::abort();
    if (engine.body == vesk_http_data_processor_oline::body_counted && sink.body > engine.content_length)
        std::abort();
    if (engine.is_finished() != (sink.completed == 1))
        std::abort();
    return 0;
}
