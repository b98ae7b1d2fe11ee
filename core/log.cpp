// Log writers and the signal-safe log channel.
#include "core/log.h"

#include "core/library_code_notify.h"
#include "core/string_buffer.h"
#include "core/vesk_time.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

// Read with a plain comparison by every level-checked caller, for example log_level > 1 before
// information lines, so a change made on any thread is seen at the next check.
std::atomic<int> log_level{1};

namespace {

// name holds the path that change_logfile last opened, cut to 4095 characters by snprintf; it is
// empty while the channel writes to standard output or nothing is open.
struct client_logger {
    vesk_signal_safe_logfile channel;
    char name[4096] = "";
};

// Built on the first call, so a log write made before any open_logfile still finds a channel to
// use.
client_logger &logger() {
    static client_logger instance;
    return instance;
}

// When nothing is open, standard output is opened and the warning line goes out once, because the
// channel stays open for later calls; if standard output is not a valid descriptor, every write
// returns 0.
int logger_write(const char *text) {
    client_logger &l = logger();
    if (!l.channel.is_open()) {
        if (!l.channel.open_stdout())
            return 0;
        l.channel.write("(warning - auto open of stdout for logging)\n");
    }
    return l.channel.write(text);
}

} // namespace

vesk_signal_safe_logfile::~vesk_signal_safe_logfile() { close(); }

// A null name leaves the current descriptor open and returns 0; the reporting flag keeps a report
// that logs back into open from reporting again while the first is still in progress.
int vesk_signal_safe_logfile::open(const char *name) {
    static std::atomic<int> reporting{0};
    if (!name) {
        if (!reporting.exchange(1)) {
            library_code_notify("Error in vesk_signal_safe_logfile::open(), NULL filename.", NOTIFY_SANITY,
                                SOURCE_VESK_SIGSAFE_LOGFILE);
            reporting = 0;
        }
        return 0;
    }
    // The old descriptor is released first; when ::open fails, fd takes -1 and the channel is left
    // closed.
    close();
    // Appending keeps earlier sessions' lines whole instead of overwriting
    // the start of the old file and leaving a stale tail behind.
    fd = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    return fd >= 0;
}

int vesk_signal_safe_logfile::open_stdout() {
    close();
    // F_GETFD fails on a closed descriptor 1; the channel then stays closed because close()
    // already ran.
    if (fcntl(STDOUT_FILENO, F_GETFD) < 0)
        return 0;
    fd = STDOUT_FILENO;
    standard_output = 1;
    return 1;
}

int vesk_signal_safe_logfile::write(const char *text) {
    if (fd < 0)
        return 0;
    // depth counts nested writes, for example a failure report that logs back through here: the
    // 25th nested call reports, and the 26th and later return 0 at once; every return path
    // decrements depth again.
    int now = ++depth;
    if (now == depth_limit)
        library_code_notify("Error in vesk_signal_safe_logfile::write(), recursion limiter triggered.",
                            NOTIFY_SOFTFAIL, SOURCE_VESK_SIGSAFE_LOGFILE);
    if (now > depth_limit) {
        --depth;
        return 0;
    }
    if (!text)
        text = "(null)";
    size_t n = std::strlen(text);
    ssize_t written = system_write(text, n);
    // A short write counts as a failure; a full write clears write_failed, so only the first
    // failure of each run of failures is reported.
    if (written == static_cast<ssize_t>(n)) {
        write_failed = 0;
        --depth;
        return 1;
    }
    if (!write_failed.exchange(1))
        library_code_notify("Error in vesk_signal_safe_logfile::write(), write failed.", NOTIFY_SOFTFAIL,
                            SOURCE_VESK_SIGSAFE_LOGFILE);
    --depth;
    return 0;
}

long vesk_signal_safe_logfile::system_write(const char *text, unsigned long length) {
    return ::write(fd, text, length);
}

void vesk_signal_safe_logfile::close() {
    // Standard output belongs to the process: forget it, never close it.
    if (fd >= 0 && !standard_output)
        ::close(fd);
    standard_output = 0;
    fd = -1;
}

// Output longer than 10239 characters is cut there before it is written.
int log_printf(const char *format, ...) {
    char local[10240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    return log_write(local);
}

int log_write(const char *text) { return logger_write(text ? text : "(null)"); }

// The stamp is 14 digits, a four-digit year followed by two digits each for month, day, hour,
// minute and second. The text goes out in four separate writes, and only the result of the last
// one is returned.
int log_timestamped(const char *text) {
    time_t seconds = static_cast<time_t>(vesk_time_seconds());
    struct tm local;
    localtime_r(&seconds, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    logger_write(stamp);
    logger_write(": ");
    logger_write(text ? text : "(null)");
    return logger_write("\n");
}

// The two texts are joined with one space in a string_buffer, so the joined line stops at 5999
// characters.
int log_timestamped_pair(const char *a, const char *b) {
    string_buffer both;
    both.append(a);
    both.append(" ");
    both.append(b);
    return log_timestamped(both.text);
}

int open_logfile(const char *name) {
    // The "Opening logfile." line goes to the new file, or to standard output if the open failed,
    // because logger_write then opens standard output itself.
    int result = change_logfile(name);
    log_timestamped("Opening logfile.");
    return result;
}

int change_logfile(const char *name) {
    client_logger &l = logger();
    int had_handle = l.channel.is_open();
    int old_was_stdout = l.channel.is_stdout();
    // The old name is copied now because l.name is overwritten once the new channel opens.
    char old_name[sizeof l.name];
    std::memcpy(old_name, l.name, sizeof old_name);
    if (had_handle) {
        string_buffer warning;
        warning.append("(warning - opening new logfile '");
        warning.append(name ? name : "stdout");
        warning.append("', automatically closing this one)\n");
        // The warning goes to the old target before it closes; the note after the open then names
        // that old target in the new one.
        l.channel.write(warning.text);
        l.channel.close();
    }
    // A null name means standard output; if the open fails, the old channel is already closed and
    // the name is cleared.
    int opened = name ? l.channel.open(name) : l.channel.open_stdout();
    if (!opened) {
        l.name[0] = 0;
        return 0;
    }
    if (had_handle) {
        string_buffer note;
        if (old_was_stdout) {
            note.append("(warning - output redirected from previously opened stdout)\n");
        } else {
            note.append("(warning - output redirected from previous logfile '");
            note.append(old_name);
            note.append("')\n");
        }
        l.channel.write(note.text);
    }
    // Standard output stores an empty name, so get_logfile_name returns nullptr for it.
    std::snprintf(l.name, sizeof l.name, "%s", name ? name : "");
    return 1;
}

int close_logfile() {
    client_logger &l = logger();
    // Written before the close, so the line ends up in the file being closed.
    log_timestamped("Closing logfile.");
    if (!l.channel.is_open())
        return 0;
    l.channel.close();
    l.name[0] = 0;
    return 1;
}

const char *get_logfile_name() {
    client_logger &l = logger();
    return l.name[0] ? l.name : nullptr;
}

int logfile_is_open() { return logger().channel.is_open(); }

// The flush makes the text appear at once; nothing here passes through the log channel.
int print_stdout(const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
    return n;
}
