// Colours from hex text and the background colour flashes the server starts
// with "//colorflash <start> <end> <ticks> [<colour> <ticks>] ...".
#pragma once

#include "draw/vesk_rgb.h"

#include <list>
#include <vector>

// RRGGBB from the first six characters; black (with a log line) otherwise.
vesk_rgb GetColorFromHexString(const char *text);

// Ticks beyond this are cut: a flash longer than an hour is a bad value.
const int colour_flash_max_ticks = 60000;

struct colour_flash {
    struct step {
        vesk_rgb target;
        int duration = 0;
        int elapsed = 0;
    };
    vesk_rgb current;
    std::vector<step> steps; // front is the step in progress
};

// Parses the flash text; false (with a log line) when the first duration is
// missing or bad. A bad later duration ends the list there.
bool parse_colour_flash_text(const char *text, colour_flash &out);
// Timer firings a flash needs: sum of durations plus the number of steps.
int colour_flash_firings(const colour_flash &flash);

// The flashes in progress; tick() advances all of them once and gives the
// background to paint.
class colour_flash_list {
  public:
    void add(const colour_flash &flash) { flashes.push_front(flash); }
    bool empty() const { return flashes.empty(); }
    void clear() { flashes.clear(); }
    // Returns the per-channel maximum of all mixes, or `normal` when no
    // flash was processed.
    vesk_rgb tick(const vesk_rgb &normal);

  private:
    std::list<colour_flash> flashes;
};
