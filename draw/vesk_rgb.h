// The colour record every drawing operation takes: three channels 0..255.
#pragma once

#include <cstdint>

struct vesk_rgb {
    int32_t r = 0, g = 0, b = 0;

    constexpr vesk_rgb() = default;
    constexpr vesk_rgb(int32_t red, int32_t green, int32_t blue) : r(red), g(green), b(blue) {}

    // Packed as the low three bytes of a pixel word (0x00RRGGBB).
    uint32_t packed() const { return (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255); }
    static vesk_rgb from_packed(uint32_t p) { return vesk_rgb((p >> 16) & 255, (p >> 8) & 255, p & 255); }
    bool operator==(const vesk_rgb &o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const vesk_rgb &o) const { return !(*this == o); }
};
