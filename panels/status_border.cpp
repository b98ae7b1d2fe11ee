// Border and flash of the status panels.
#include "panels/status_border.h"

#include "draw/vesk_bitmap.h"

// After start, the first tick shows white, then black and white alternate. The twentieth tick, 4 s
// in with a 200 ms period, returns to none. A tick while not running just returns true.
bool status_flash::tick() {
    if (fired < 0)
        return true;
    fired++;
    if (fired >= flash_firings) {
        fired = -1;
        current = flash_state::none;
        return true;
    }
    current = (fired % 2) ? flash_state::white : flash_state::black;
    return false;
}

void draw_status_border(vesk_bitmap &b, int edges, flash_state state) {
    if (edges == 0)
        return;
    static const vesk_rgb white(255, 255, 255), black(0, 0, 0);
    // Both flash colours also force the top edge on.
    switch (state) {
    case flash_state::white:
        b.DrawBorder(edges | status_edge_top, &white, &white);
        break;
    case flash_state::black:
        b.DrawBorder(edges | status_edge_top, &black, &black);
        break;
    case flash_state::none:
        b.DrawBorder(edges, nullptr, nullptr);
        break;
    }
}
