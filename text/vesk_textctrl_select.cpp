// Text control model: hit testing, mouse selection with auto-scroll,
// copying, URL clicks and the two kinds of flash.
#include "text/vesk_textctrl_core.h"

#include "core/log.h"
#include "text/vesk_url_detect.h"

#include <algorithm>

namespace {

// Integer division rounding down for a positive b, where plain / would round towards zero. For
// example, floor_div(-1, 16) is -1 and floor_div(-17, 16) is -2, against 0 and -1.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

text_position vesk_textctrl_core::translate_xy_to_line_and_offset(int x, int y) const {
    const text_area a = area();
    const int last = lines.last_line();
    int64_t line = int64_t(view) + floor_div(y - (a.bottom - line_height), line_height);
    line = std::min<int64_t>(std::max<int64_t>(line, 0), last);
    text_position p;
    p.line = int(line);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(lines.line_text(p.line));
    const uint32_t n = lines.line_length(p.line);
    const int64_t target = std::max(x - a.left, 0);
    int64_t sum = 0;
    // The offset is the first byte whose running width reaches x. A click right of the text gets
    // n, one past the last byte. For example, with 8-pixel bytes, x 20 past the left edge gives
    // sums 8, 16, 24, so offset 2.
    p.offset = int(n);
    for (uint32_t i = 0; i < n; i++) {
        sum += lines.width_of(s[i]);
        if (sum >= target) {
            p.offset = int(i);
            break;
        }
    }
    return p;
}

// Offsets are clamped to each row's length, so an end of n, past the text, adds nothing. Rows join
// with "\r\n" only where a line really ends, so a wrapped line copies as one line.
std::string vesk_textctrl_core::selection_text() const {
    std::string out;
    if (!sel_active)
        return out;
    for (int line = sel_start.line; line <= sel_end.line && line <= lines.last_line(); line++) {
        const char *s = lines.line_text(line);
        const int n = int(lines.line_length(line));
        const int from = line == sel_start.line ? std::min(sel_start.offset, n) : 0;
        const int to = line == sel_end.line ? std::min(sel_end.offset + 1, n) : n;
        if (to > from)
            out.append(s + from, size_t(to - from));
        if (line != sel_end.line && lines.hard_end(line))
            out += "\r\n";
    }
    return out;
}

void vesk_textctrl_core::copy_selection_to_clipboard() {
    if (host && sel_active)
        host->set_clipboard_text(selection_text());
}

void vesk_textctrl_core::clear_selection() {
    if (!sel_active)
        return;
    sel_active = false;
    full_repaint = true;
    if (host)
        host->request_refresh();
}

bool vesk_textctrl_core::url_clicked_on(int line, int offset) {
    if (!url_linking)
        return false;
    // At most 5999 bytes of the row are searched for a URL.
    const int n = std::min<int>(int(lines.line_length(line)), 5999);
    url_match m;
    if (!find_url_at(lines.line_text(line), n, offset, m))
        return false;
    if (host)
        host->handle_url_click(m.text);
    // The URL is selected like a drag: m.end is exclusive while selection ends are inclusive.
    anchor = sel_start = text_position{line, m.start};
    sel_end_raw = sel_end = text_position{line, m.end - 1};
    sel_active = true;
    copy_selection_to_clipboard();
    if (host)
        host->request_refresh();
    return true;
}

// Only records the raw end; finish_selection_event orders it against the anchor and publishes it.
void vesk_textctrl_core::set_selection_end(const text_position &p) { sel_end_raw = p; }

void vesk_textctrl_core::finish_selection_event() {
    // A press without movement leaves anchor equal to the end, so nothing is selected or copied.
    sel_active = anchor != sel_end_raw;
    if (!sel_active)
        return;
    sel_start = std::min(anchor, sel_end_raw);
    sel_end = std::max(anchor, sel_end_raw);
    copy_selection_to_clipboard();
    if (host)
        host->request_refresh();
}

void vesk_textctrl_core::left_down(int x, int y) {
    autoscroll_speed = 0;
    // A new press ends whatever a URL click swallowed, even when its
    // release never arrived.
    url_click_consumed = false;
    const text_position p = translate_xy_to_line_and_offset(x, y);
    if (url_linking && url_clicked_on(p.line, p.offset)) {
        url_click_consumed = true;
        return;
    }
    // Capturing the mouse lets motion and release outside the window still reach motion and
    // left_up.
    anchor = sel_end_raw = p;
    sel_active = false;
    capturing = true;
    if (host) {
        host->capture_mouse(true);
        host->request_refresh();
    }
}

void vesk_textctrl_core::motion(int x, int y, bool left_held) {
    // Every motion resets the speed first, so moving back inside the window stops auto-scroll at
    // its next tick.
    autoscroll_speed = 0;
    if (url_click_consumed || !capturing || !left_held)
        return;
    if (y < 0 || y >= client_h) {
        const int d = y < 0 ? -y : y - client_h;
        // Speed grows with the distance beyond the edge. For example, a client_h of 400 and
        // line_height of 16 at y -50 give 50*32/400 = 4 lines per tick towards older lines.
        const int speed = int(int64_t(d) * line_height * 2 / client_h);
        autoscroll_speed = y < 0 ? -speed : speed;
        // y 0 maps to the topmost row; 2*client_h maps below the bottom and is clamped to the last
        // line.
        set_selection_end(translate_xy_to_line_and_offset(0, y < 0 ? 0 : 2 * client_h));
        if (host && !host->timer_running(vesk_textctrl_host::autoscroll_timer))
            host->start_timer(vesk_textctrl_host::autoscroll_timer, 60, 0);
    } else {
        set_selection_end(translate_xy_to_line_and_offset(x, y));
        if (anchor != sel_end_raw)
            freeze_view();
    }
    finish_selection_event();
}

void vesk_textctrl_core::left_up(int x, int y) {
    autoscroll_speed = 0;
    if (url_click_consumed) {
        url_click_consumed = false;
        return;
    }
    if (!capturing)
        return;
    set_selection_end(translate_xy_to_line_and_offset(x, y));
    capturing = false;
    if (host)
        host->capture_mouse(false);
    finish_selection_event();
}

// The selection is kept as it stood when capture went, without a new end point.
void vesk_textctrl_core::capture_lost() {
    if (log_level >= 2)
        log_printf("vesk_textctrl::mouse_capture_lost_handler()\n");
    url_click_consumed = false;
    if (!capturing)
        return;
    capturing = false;
    finish_selection_event();
}

void vesk_textctrl_core::right_down() {
    if (log_level >= 2)
        log_printf("mouse right button down\n");
    follow_bottom();
}

void vesk_textctrl_core::middle_down() {
    if (host)
        host->handle_middle_mouse_click();
}

void vesk_textctrl_core::wheel(int rotation) {
    if (!rotation)
        return;
    // A wheel step scrolls 3 lines, less on a short window (half a page) but never less than 1.
    // Positive rotation moves towards older lines.
    const int n = std::max(std::min(3, half_page()), 1);
    scroll_lines(rotation > 0 ? -n : n);
}

void vesk_textctrl_core::autoscroll_tick() {
    if (autoscroll_speed == 0) {
        if (host)
            host->stop_timer(vesk_textctrl_host::autoscroll_timer);
        return;
    }
    // A fast drag is limited to half a page per 60 ms tick.
    const int step = std::max(std::min(std::abs(autoscroll_speed), half_page()), 1);
    const bool older = autoscroll_speed < 0;
    scroll_lines(older ? -step : step);
    // 4*client_h lands past the bottom row and is clamped to the last line.
    set_selection_end(translate_xy_to_line_and_offset(0, older ? 0 : 4 * client_h));
    finish_selection_event();
}

bool vesk_textctrl_core::parse_colorflash(const char *text) {
    colour_flash f;
    if (!parse_colour_flash_text(text, f))
        return false;
    flashes.add(f);
    // paint_bg takes the flash colour at once, before the first timer tick.
    paint_bg = flashes.tick(bg);
    full_repaint = true;
    // One repeating timer serves every flash and stops when the last ends,
    // so a flash added while another runs always completes.
    if (host && !host->timer_running(vesk_textctrl_host::flash_timer))
        host->start_timer(vesk_textctrl_host::flash_timer, 60, 0);
    if (host)
        host->request_refresh();
    return true;
}

void vesk_textctrl_core::flash() {
    // 20 firings 200 ms apart. Firings 1 to 19 alternate black (odd) and white (even) two-pixel
    // inner rings; the 20th removes the ring.
    frame_flash_firings = 0;
    if (host)
        host->start_timer(vesk_textctrl_host::frame_flash_timer, 200, 20);
}

void vesk_textctrl_core::timer_fired(vesk_textctrl_host::timer_id id) {
    switch (id) {
    case vesk_textctrl_host::flash_timer:
        paint_bg = flashes.tick(bg);
        full_repaint = true;
        // The exact configured background comes back once the last flash ends, whatever the final
        // tick gave.
        if (flashes.empty()) {
            paint_bg = bg;
            if (host)
                host->stop_timer(vesk_textctrl_host::flash_timer);
        }
        break;
    case vesk_textctrl_host::frame_flash_timer: {
        const int n = ++frame_flash_firings;
        if (n < 20) {
            const vesk_rgb c = n % 2 ? vesk_rgb(0, 0, 0) : vesk_rgb(255, 255, 255);
            own_frame = std::make_unique<frame_settings>();
            own_frame->inner_width = 2;
            own_frame->inner_normal = own_frame->inner_frozen = c;
            own_frame->outer_width = 0;
        } else {
            own_frame.reset();
            if (host)
                host->stop_timer(vesk_textctrl_host::frame_flash_timer);
        }
        full_repaint = true;
        break;
    }
    case vesk_textctrl_host::autoscroll_timer:
        autoscroll_tick();
        break;
    }
    if (host)
        host->request_refresh();
}
