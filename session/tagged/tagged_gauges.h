// The gauge values last given to the status display, so that a repeat of
// the same values costs no repaint, and the server's numbers are brought into
// ranges the panels can compute with.
#pragma once

#include "core/string_buffer.h"
#include "session/tagged/tagged_targets.h"

class tagged_gauges {
  public:
    // Limits on server numbers: far beyond any real game value, small
    // enough that a panel may multiply them by a width in pixels.
    static constexpr int bar_value_limit = 1000000;
    static constexpr int exp_value_limit = 1000000000;

    tagged_gauges(tagged_panels *panels, tagged_window *window);

    // Each returns 1 when a shown value changed.
    int set_bar_values(const int *values);
    int set_exp_values(const int *values);
    int set_enemy(const char *name, int hp_percent);
    void reset_enemy();
    void reset();

    int bar_value(int i) const { return bars[i]; }
    int exp_value(int i) const { return exp[i]; }
    int enemy_value() const { return enemy_percent; }
    const char *enemy_name() const { return enemy.c_str(); }

    static int clamp(long long value, int limit);

  private:
    void show_status_when_enabled();

    tagged_panels *panels;
    tagged_window *window;
    int bars[tagged_panels::bar_value_count];
    int exp[tagged_panels::exp_value_count];
    int enemy_percent = -1;
    string_buffer enemy;
};
