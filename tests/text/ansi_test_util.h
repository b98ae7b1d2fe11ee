// Feeds text through an ANSI display model and reads back the styled runs.
#pragma once

#include "fake_host.h"
#include "text/vesk_ansi_interpreter.h"

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

struct styled_run {
    std::string text;
    int flags, code;
    bool operator==(const styled_run &o) const {
        return std::tie(text, flags, code) == std::tie(o.text, o.flags, o.code);
    }
};

inline std::ostream &operator<<(std::ostream &os, const styled_run &r) {
    return os << "{\"" << r.text << "\"," << r.flags << "," << r.code << "}";
}

// Runs of the render list, neighbours of one state merged.
inline std::vector<styled_run> runs_of(vesk_ansi_interpreter &display) {
    display.flush_pending();
    std::vector<styled_run> out;
    display.render_list().for_each(0, [&](const char *t, size_t n, const vesk_render_list::entry &e) {
        if (!out.empty() && out.back().flags == e.flags && out.back().code == e.code)
            out.back().text.append(t, n);
        else
            out.push_back(styled_run{std::string(t, n), e.flags, e.code});
    });
    return out;
}

struct display_fixture : control_fixture {
    vesk_ansi_interpreter display{&ctrl};
};
