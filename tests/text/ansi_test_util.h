// Feeds text through an ANSI display model and reads back the styled runs
// the saved log would write.
#pragma once

#include "fake_host.h"
#include "text/received_style.h"
#include "text/received_text.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_log_save.h"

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

struct display_fixture : control_fixture {
    vesk_ansi_interpreter display{&ctrl};
    log_source received() const { return log_source{ctrl.store(), display.held_text()}; }
};

// The received text as the saved log gives it back, neighbours of one state
// merged.
inline std::vector<styled_run> runs_of(display_fixture &f) {
    f.display.flush_pending();
    std::vector<styled_run> out;
    for_each_received_piece(f.ctrl.store(), f.display.held_text(), [&](const received_piece &p) {
        const int flags = received_style_flags(p.style), code = received_style_code(p.style);
        if (!out.empty() && out.back().flags == flags && out.back().code == code)
            out.back().text.append(p.text, p.length);
        else
            out.push_back(styled_run{std::string(p.text, p.length), flags, code});
    });
    return out;
}
