// speech-dispatcher through libspeechd, in its single-threaded mode: one
// socket, no callback thread.
#include "platform/speechd/speech_dispatcher_output.h"

#include <libspeechd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int64_t seconds_now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec);
}

// A failed connect is tried again after this long, so a missing daemon does
// not cost a spawn attempt per line.
const int64_t retry_seconds = 10;

} // namespace

struct speech_dispatcher_output::connection {
    SPDConnection *spd = nullptr;
    bool tried = false;
    int64_t failed_at = 0;
};

speech_dispatcher_output::speech_dispatcher_output() : link(new connection) {}

speech_dispatcher_output::~speech_dispatcher_output() {
    if (link->spd)
        spd_close(link->spd);
}

bool speech_dispatcher_output::connected() const { return link->spd != nullptr; }

bool speech_dispatcher_output::open() {
    if (link->spd)
        return true;
    const int64_t now = seconds_now();
    if (link->tried && now - link->failed_at < retry_seconds)
        return false;
    link->tried = true;
    char *error = nullptr;
    // A null address takes SPEECHD_ADDRESS or the user's default socket;
    // autospawn starts the daemon when none answers.
    link->spd = spd_open2("palvent", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (!link->spd) {
        std::fprintf(stderr, "palvent: speech-dispatcher not reached: %s\n", error ? error : "unknown error");
        std::free(error);
        link->failed_at = now;
        return false;
    }
    std::free(error);
    return true;
}

void speech_dispatcher_output::speak(const std::string &text) {
    if (text.empty() || !open())
        return;
    // "message" priority queues every line; "text" would let each new line
    // replace the one waiting before it.
    if (spd_say(link->spd, SPD_MESSAGE, text.c_str()) < 0) {
        // The daemon went away: open again at the next line.
        spd_close(link->spd);
        link->spd = nullptr;
        link->failed_at = seconds_now();
    }
}

void speech_dispatcher_output::cancel() {
    if (link->spd)
        spd_cancel(link->spd);
}
