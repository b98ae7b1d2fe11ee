// Change detection and range checks of the status display's values.
#include "session/tagged/tagged_gauges.h"

#include <cstring>

tagged_gauges::tagged_gauges(tagged_panels *panels_in, tagged_window *window_in)
    : panels(panels_in), window(window_in) {
    reset();
}

void tagged_gauges::reset() {
    // Cached values are zeroed without telling the panels; the next set call reports a change for
    // any nonzero value and repaints.
    memset(bars, 0, sizeof bars);
    memset(exp, 0, sizeof exp);
    enemy_percent = -1;
    enemy.reset();
    enemy.append("(no enemy)");
}

int tagged_gauges::clamp(long long value, int limit) {
    // The range is symmetric: clamp(3000000, bar_value_limit) gives 1000000 and clamp(-3000000,
    // bar_value_limit) gives -1000000.
    if (value > limit)
        return limit;
    if (value < -static_cast<long long>(limit))
        return -limit;
    return static_cast<int>(value);
}

int tagged_gauges::set_bar_values(const int *values) {
    int changed = 0;
    for (int i = 0; i < tagged_panels::bar_value_count; i++) {
        int v = clamp(values[i], bar_value_limit);
        if (v != bars[i])
            changed = 1;
        bars[i] = v;
    }
    // The panel always gets the current values; only a change costs a refresh.
    panels->status_set_bar_values(bars);
    if (changed)
        panels->status_refresh();
    return changed;
}

int tagged_gauges::set_exp_values(const int *values) {
    int changed = 0;
    for (int i = 0; i < tagged_panels::exp_value_count; i++) {
        int v = clamp(values[i], exp_value_limit);
        if (v != exp[i])
            changed = 1;
        exp[i] = v;
    }
    panels->status_set_exp_values(exp);
    // Experience values are stored and passed on even when hidden, but repainted only when the
    // experience display is enabled.
    if (changed && window->config().exp_display)
        panels->status_refresh();
    return changed;
}

void tagged_gauges::show_status_when_enabled() {
    tagged_config_view c = window->config();
    panels->status_show(c.enemy_hpbar_enable || c.hpbar_enable || c.exp_display);
}

int tagged_gauges::set_enemy(const char *name, int hp_percent) {
    if (!name || !*name) {
        reset_enemy();
        return 1;
    }
    // The percentage is held to 0 to 100, so 130 shows as 100 and -5 as 0.
    int value = hp_percent < 0 ? 0 : hp_percent > 100 ? 100 : hp_percent;
    int changed = value != enemy_percent;
    enemy_percent = value;
    if (strcmp(name, enemy.c_str()) != 0) {
        enemy.reset();
        enemy.append(name);
        changed = 1;
    }
    panels->status_set_enemy(enemy_percent, enemy.c_str());
    if (changed)
        panels->status_refresh();
    show_status_when_enabled();
    return changed;
}

void tagged_gauges::reset_enemy() {
    enemy_percent = -1;
    enemy.reset();
    enemy.append("(no enemy)");
    panels->status_set_enemy(enemy_percent, enemy.c_str());
    // With the enemy bar disabled, the bar is switched off instead of being repainted.
    if (window->config().enemy_hpbar_enable)
        panels->status_refresh();
    else
        panels->status_enemy_bar_off();
}
