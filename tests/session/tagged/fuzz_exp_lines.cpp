// Fuzz target: arbitrary bytes as the server's experience line (the "xpp"
// tag: up to eight blank-separated numbers) with gauge values and an enemy,
// through the tag router and the gauge range checks into the status
// display's model, which is then laid out, painted, asked for tooltips and
// read out as text in every switch combination. The model must keep the
// values the router passed, largest first.
//   byte 0: panel width, byte 1: panel height, then the line up to a zero
//   byte, then 24 bytes of gauge values (big-endian), then the enemy's name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log.h"
#include "draw/vesk_bitmap.h"
#include "draw/vesk_glyph_set.h"
#include "panels/status_display_model.h"
#include "panels/status_values_text.h"
#include "session/tagged/tagged_data_router.h"
#include "session/tagged/tagged_gauges.h"
#include "tests/session/tagged/quiet_window.h"

namespace {

class quiet_display : public tagged_display {
  public:
    void display_ansi_text(const char *, int) override {}
    void display_tilde_text(const char *, int) override {}
    void flush() override {}
    void clear_text_arrived() override {}
    int text_arrived() const override { return 0; }
    void refresh() override {}
    void scroll_to_last_line() override {}
    int scroll_position() const override { return 0; }
    void set_scroll_position(int) override {}
    void suspend_updates() override {}
    void resume_updates() override {}
    void clear() override {}
    void reset_colour() override {}
    void parse_colorflash(const char *) override {}
};

// The status display's model behind the panels the gauges drive.
class model_panels : public tagged_panels {
  public:
    void status_set_exp_values(const int *v) override {
        std::copy(v, v + exp_value_count, passed);
        model.set_exp_values(v);
    }
    void status_set_bar_values(const int *v) override { model.set_bar_values(v); }
    void status_set_enemy(int percent, const char *name) override { model.set_enemy(percent, name); }
    status_display_model model;
    int passed[exp_value_count] = {0};
};

int read_int(const uint8_t *p) {
    return static_cast<int>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    if (size < 2 || size > 20000)
        return 0;
    static vesk_glyph_set font;
    static bool made = false;
    if (!made) {
        font.make_synthetic(6, 10);
        made = true;
    }
    const int width = 1 + data[0] * 4, height = 1 + data[1] / 2;
    const uint8_t *rest = data + 2;
    const size_t rest_size = size - 2;
    const uint8_t *zero = static_cast<const uint8_t *>(std::memchr(rest, 0, rest_size));
    const size_t line_length = zero ? size_t(zero - rest) : rest_size;
    const std::string line(reinterpret_cast<const char *>(rest), line_length);

    quiet_display display;
    model_panels panels;
    quiet_window window;
    tagged_gauges gauges(&panels, &window);
    tagged_data_router router(&display, &panels, &window, &gauges);
    router.process_tagged_data("xpp", line.c_str(), static_cast<int>(line.size()));
    // The model holds what the gauges passed, range-checked, largest first.
    int sorted[tagged_panels::exp_value_count];
    std::copy(panels.passed, panels.passed + tagged_panels::exp_value_count, sorted);
    std::sort(sorted, sorted + tagged_panels::exp_value_count, [](int a, int b) { return a > b; });
    for (int i = 0; i < tagged_panels::exp_value_count; i++) {
        if (panels.passed[i] != gauges.exp_value(i) || panels.model.exp_value(i) != sorted[i])
            abort();
        if (sorted[i] > tagged_gauges::exp_value_limit || sorted[i] < -tagged_gauges::exp_value_limit)
            abort();
    }

    if (zero) {
        const size_t after = line_length + 1;
        if (after + 24 <= rest_size) {
            int bars[tagged_panels::bar_value_count];
            for (int i = 0; i < tagged_panels::bar_value_count; i++)
                bars[i] = read_int(rest + after + 4 * i);
            gauges.set_bar_values(bars);
            const std::string name(reinterpret_cast<const char *>(rest + after + 24), rest_size - after - 24);
            gauges.set_enemy(name.c_str(), bars[0] % 128);
        }
    }

    vesk_bitmap picture(width, height);
    std::string text;
    for (int switches = 0; switches < 8; switches++) {
        panels.model.set_switches(switches & 1, switches & 2, switches & 4);
        panels.model.lay_out(width, height, font);
        panels.model.render(picture, font);
        for (int y = -1; y <= height; y += std::max(1, height / 7))
            for (int x = -1; x <= width; x += std::max(1, width / 13))
                if (const char *tip = panels.model.tooltip_at(x, y))
                    if (!*tip)
                        abort();
        status_values_text(panels.model, text);
        if (text.empty())
            abort();
    }
    return 0;
}
