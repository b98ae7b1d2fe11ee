// Clipboard retries.
#include "text/clipboard_policy.h"

// Calls try_open at most clipboard_open_tries times. The sleep comes only between tries, so the
// total wait is at most 299 × 10 ms.
bool open_clipboard_with_retries(const std::function<bool()> &try_open, const std::function<void(int)> &sleep_ms) {
    for (int attempt = 0; attempt < clipboard_open_tries; attempt++) {
        if (attempt > 0)
            sleep_ms(clipboard_retry_ms);
        if (try_open())
            return true;
    }
    return false;
}
