// Labelled status values for screen readers.
#include "panels/status_values_text.h"

#include "panels/status_bar_model.h"
#include "panels/status_display_model.h"

#include <cstdio>

namespace {

// The spoken sentence drops any line equal to this text, so the enemy line for no enemy has to be
// built from this same constant.
const char *const no_enemy_line = "Enemy: none";

// A value the server has not sent yet (the model keeps -1) reads "unknown".
void append_gauge(std::string &out, const char *label, int value, int maximum) {
    // Holds the label plus two ints of at most 11 characters each; snprintf cuts a longer line
    // rather than writing past the buffer.
    char line[96];
    if (value < 0)
        std::snprintf(line, sizeof line, "%s: unknown\n", label);
    else
        std::snprintf(line, sizeof line, "%s: %d of %d\n", label, value, maximum);
    out += line;
}

} // namespace

void status_values_text(const status_display_model &gauges, std::string &out) {
    out.clear();
    append_gauge(out, "Health", gauges.bar(status_display_model::hp), gauges.bar(status_display_model::max_hp));
    append_gauge(out, "Mana", gauges.bar(status_display_model::mana), gauges.bar(status_display_model::max_mana));
    append_gauge(out, "Movement", gauges.bar(status_display_model::move), gauges.bar(status_display_model::max_move));
    const int percent = gauges.enemy_percent();
    // An enemy percent sent with an empty name also reads as no enemy.
    if (percent < 0 || gauges.enemy_name().empty()) {
        out += no_enemy_line;
        out += "\n";
    } else {
        out += "Enemy: ";
        out += gauges.enemy_name();
        out += ", " + std::to_string(percent) + "%\n";
    }
    // Only the first experience value is read; set_exp_values keeps them largest first, so this is
    // the largest bar. Integer division turns per mille into percent: 725 reads "72%", and 1 to 9
    // read "0%".
    const int experience = gauges.exp_value(0);
    if (experience > 0)
        out += "Experience: " + std::to_string(experience / 10) + "%\n";
}

std::string status_spoken_text(const status_display_model &gauges, const status_bar_model &bar) {
    std::string lines;
    status_values_text(gauges, lines);
    // The time line is added only once a time has been sent, so "Time: unknown" is never spoken.
    if (!bar.time_text().empty()) {
        std::string time;
        status_bar_values_text(bar, time);
        lines += time;
    }
    std::string spoken;
    size_t at = 0;
    // Cuts the text at each '\n'. The final newline sets `at` to the size, so the loop ends
    // without an empty last piece.
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos)
            end = lines.size();
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line == no_enemy_line)
            continue;
        if (!spoken.empty())
            spoken += ", ";
        spoken += line;
    }
    return spoken;
}

void status_bar_values_text(const status_bar_model &bar, std::string &out) {
    out = "Time: ";
    out += bar.time_text().empty() ? std::string("unknown") : bar.time_text();
    out += "\n";
}
