// Process-wide log level and the log writers. The log goes to a file that can
// be switched at run time and falls back to standard output.
#pragma once

#include <atomic>

// 0 nothing through level-checked calls, 1 errors (default), 2 information,
// 3 debug output and info notifications.
extern std::atomic<int> log_level;

// Output channel whose write path allocates nothing and takes no lock: one
// write(2) of a complete text, with a nesting limit against report loops.
class vesk_signal_safe_logfile {
  public:
    static const int depth_limit = 25;

    vesk_signal_safe_logfile() = default;
    virtual ~vesk_signal_safe_logfile();
    vesk_signal_safe_logfile(const vesk_signal_safe_logfile &) = delete;
    vesk_signal_safe_logfile &operator=(const vesk_signal_safe_logfile &) = delete;
    int open(const char *name);
    int open_stdout();
    int write(const char *text);
    void close();
    int is_open() const { return fd >= 0; }
    int is_stdout() const { return standard_output; }

  protected:
    // The one operating-system write of a text; a seam for tests.
    virtual long system_write(const char *text, unsigned long length);

  private:
    int fd = -1;
    std::atomic<int> depth{0};
    std::atomic<int> write_failed{0};
    int standard_output = 0;
};

int log_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
int log_write(const char *text);
int log_timestamped(const char *text);
int log_timestamped_pair(const char *a, const char *b);

int open_logfile(const char *name);
int change_logfile(const char *name);
int close_logfile();
const char *get_logfile_name();
int logfile_is_open();

int print_stdout(const char *format, ...) __attribute__((format(printf, 1, 2)));
