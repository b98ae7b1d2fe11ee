// The status panels' values as labelled lines, as a screen reader reads
// them: "Health: 42 of 50", "Enemy: a straw dummy, 72%", "Time: 8:00 am".
#pragma once

#include <string>

class status_display_model;
class status_bar_model;

void status_values_text(const status_display_model &gauges, std::string &out);
void status_bar_values_text(const status_bar_model &bar, std::string &out);
