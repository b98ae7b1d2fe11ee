// The text an ANSI display received, given back in order as its saved logs
// write it: the line store's lines with their tabs and line ends restored,
// then the text a suspension still holds back in the render list.
#pragma once

#include "text/line_highlights.h"
#include "text/vesk_line_store.h"
#include "text/vesk_render_list.h"

#include <cstddef>
#include <cstdint>
#include <functional>

struct received_piece {
    const char *text;
    size_t length;
    uint8_t style; // text/received_style.h
    uint32_t rgb;  // 0xRRGGBB as shown
    bool held;     // a whole received run of the render list
};

// With a highlighter, the stored lines' highlights are runs of their own.
void for_each_received_piece(const vesk_line_store &store, const vesk_render_list &held,
                             const std::function<void(const received_piece &)> &f,
                             line_highlighter *highlights = nullptr);
