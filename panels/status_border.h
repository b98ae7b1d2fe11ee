// The border and the flash shared by the status bar and the status display:
// the main window chooses which edges carry a bevel; a flash blinks the border
// white and black for about four seconds.
#pragma once

class vesk_bitmap;

// DrawBorder edge bits.
enum status_edge { status_edge_top = 1, status_edge_right = 2, status_edge_bottom = 4, status_edge_left = 8 };

enum class flash_state { none = 0, white = 1, black = 2 };

// The blink of a status panel's border, driven by a repeating timer of
// flash_period_ms that fires flash_firings times.
class status_flash {
  public:
    static constexpr int flash_period_ms = 200;
    static constexpr int flash_firings = 20;

    // Starts (or restarts) the blink; the caller starts its timer.
    void start() { fired = 0; }
    // One timer firing: returns true when this was the last one, after
    // which the state is none again and the timer is to be freed.
    bool tick();
    flash_state state() const { return current; }
    bool running() const { return fired >= 0; }

  private:
    int fired = -1; // -1: not flashing
    flash_state current = flash_state::none;
};

// Draws the border for the edges and the flash state; nothing when edges is 0.
void draw_status_border(vesk_bitmap &b, int edges, flash_state state);
