// The status panels' values as labelled lines, as a screen reader reads
// them: "Health: 42 of 50", "Enemy: a straw dummy, 72%", "Time: 8:00 am";
// and as one sentence for the speech key.
#pragma once

#include <string>

class status_display_model;
class status_bar_model;

void status_values_text(const status_display_model &gauges, std::string &out);
void status_bar_values_text(const status_bar_model &bar, std::string &out);
// The same values as one spoken sentence, the labelled lines joined by
// commas: "Health: 42 of 50, Mana: 17 of 30, Movement: 80 of 80, Enemy: a
// straw dummy, 72%, Time: 8:00 am". No enemy and a time not sent yet are
// left out, so the player hears only what there is.
std::string status_spoken_text(const status_display_model &gauges, const status_bar_model &bar);
