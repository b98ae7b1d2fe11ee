// The text layer's display model behind the tagged display interface, with
// readers for what it shows: the whole text and the colour of a run.
#pragma once

#include <string>

#include "session/tagged/tagged_ansi_display.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_textctrl_core.h"

struct model_display {
    vesk_textctrl_core control{nullptr};
    vesk_ansi_interpreter interpreter{&control};
    tagged_ansi_display target{&interpreter, &control, nullptr};

    std::string text() {
        interpreter.flush_pending();
        std::string all;
        interpreter.render_list().for_each(
            0, [&](const char *t, size_t n, const vesk_render_list::entry &) { all.append(t, n); });
        return all;
    }
    // Colour code (and flags, when asked) of the run holding `needle`; -1
    // when absent.
    int code_of(const std::string &needle, int *flags = nullptr) {
        interpreter.flush_pending();
        int code = -1;
        interpreter.render_list().for_each(0, [&](const char *t, size_t n, const vesk_render_list::entry &e) {
            if (code < 0 && std::string(t, n).find(needle) != std::string::npos) {
                code = e.code;
                if (flags)
                    *flags = e.flags;
            }
        });
        return code;
    }
};
