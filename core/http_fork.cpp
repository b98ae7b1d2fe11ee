// Browser opener.
#include "core/http_fork.h"

#include "core/library_code_notify.h"
#include "core/string_buffer.h"
#include "platform/spawn.h"

#include <cstring>
#include <strings.h>

namespace {

bool has_allowed_scheme(const char *url) {
    static const char *const allowed[] = {"http://", "https://", "ftp://"};
    for (const char *scheme : allowed)
        if (strncasecmp(url, scheme, std::strlen(scheme)) == 0)
            return true;
    return false;
}

// Control characters have no place in a URL and could confuse the opener.
bool has_control_characters(const char *url) {
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(url); *p; p++)
        if (*p < 32 || *p == 127)
            return true;
    return false;
}

} // namespace

int vesk_http_fork(const char *url) {
    if (!url || !*url)
        return 0;
    string_buffer report;
    report.append("vesk_http_fork() - '");
    report.append(url);
    report.append("'.");
    library_code_notify(report.text, NOTIFY_INFO, SOURCE_VESK_CORE);
    string_buffer full;
    full.quiet = 1;
    if (!std::strstr(url, "://"))
        full.append("http://");
    full.append(url);
    // A URL cut off at the buffer capacity is refused rather than opened in part.
    if (full.is_overflowed() || has_control_characters(full.text) || !has_allowed_scheme(full.text)) {
        library_code_notify("Error in vesk_http_fork(), refusing URL that is not http, https or ftp.",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_CORE);
        return 0;
    }
    // The URL travels as a single argument, and the null entry ends the vector.
    const char *argv[] = {"xdg-open", full.text, nullptr};
    if (!vesk_spawn_detached("xdg-open", argv)) {
        library_code_notify("Error in vesk_http_fork(), could not start xdg-open.", NOTIFY_SOFTFAIL,
                            SOURCE_VESK_CORE);
        return 0;
    }
    return 1;
}
