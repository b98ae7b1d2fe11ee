// Test helper: runs a command line of standard tools and captures its output.
#pragma once

#include <cstdio>
#include <string>

inline std::string shell_output(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

inline std::string write_temp_file(const std::string &bytes) {
    char name[] = "/tmp/palvent_data_XXXXXX";
    int fd = mkstemp(name);
    FILE *f = fdopen(fd, "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return name;
}
