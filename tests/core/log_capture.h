// Test fixture helper: sends the log to a fresh temporary file at a chosen
// level and reads back what was written.
#pragma once

#include "core/log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class log_capture {
  public:
    explicit log_capture(int level = 1) : saved_level(log_level.load()) {
        char name[] = "/tmp/palvent_log_XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path = name;
        // From a closed log, so no redirect notice lands in the new file.
        close_logfile();
        change_logfile(path.c_str());
        log_level = level;
    }
    ~log_capture() {
        close_logfile();
        log_level = saved_level;
        unlink(path.c_str());
    }
    std::string text() const {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool contains(const std::string &needle) const { return text().find(needle) != std::string::npos; }
    void clear() const {
        if (truncate(path.c_str(), 0) != 0)
            std::abort();
    }

  private:
    int saved_level;
    std::string path;
};
