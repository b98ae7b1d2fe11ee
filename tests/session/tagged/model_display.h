// The text layer's display model behind the tagged display interface, with
// readers for what it shows: the whole text and the colour of a run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "session/tagged/tagged_ansi_display.h"
#include "text/received_style.h"
#include "text/received_text.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_textctrl_core.h"

struct model_display {
    vesk_textctrl_core control{nullptr};
    vesk_ansi_interpreter interpreter{&control};
    tagged_ansi_display target{&interpreter, &control, nullptr};

    // The received runs as the saved log gives them back: text and style.
    std::vector<std::pair<std::string, uint8_t>> runs() {
        interpreter.flush_pending();
        std::vector<std::pair<std::string, uint8_t>> out;
        for_each_received_piece(control.store(), interpreter.held_text(), [&](const received_piece &p) {
            if (out.empty() || out.back().second != p.style || p.held)
                out.emplace_back(std::string(), p.style);
            out.back().first.append(p.text, p.length);
        });
        return out;
    }
    std::string text() {
        std::string all;
        for (const auto &run : runs())
            all += run.first;
        return all;
    }
    // Colour code (and flags, when asked) of the run holding `needle`; -1
    // when absent.
    int code_of(const std::string &needle, int *flags = nullptr) {
        for (const auto &run : runs()) {
            if (run.first.find(needle) == std::string::npos)
                continue;
            if (flags)
                *flags = received_style_flags(run.second);
            return received_style_code(run.second);
        }
        return -1;
    }
};
