// The status values as a screen reader reads them: each with its label, an
// unsent value as unknown, the enemy only while there is one.
#include "panels/status_bar_model.h"
#include "panels/status_display_model.h"
#include "panels/status_values_text.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusValuesText, EveryGaugeReadsWithItsLabel) {
    status_display_model gauges;
    std::string text;
    status_values_text(gauges, text);
    EXPECT_EQ(text, "Health: unknown\nMana: unknown\nMovement: unknown\nEnemy: none\n");

    const int values[] = {42, 50, 17, 30, 80, 80};
    gauges.set_bar_values(values);
    gauges.set_enemy(72, "a straw dummy");
    const int exp[] = {455, 0, 0, 0, 0, 0, 0, 0};
    gauges.set_exp_values(exp);
    status_values_text(gauges, text);
    EXPECT_EQ(text, "Health: 42 of 50\nMana: 17 of 30\nMovement: 80 of 80\nEnemy: a straw dummy, 72%\n"
                    "Experience: 45%\n");

    gauges.set_enemy(-1, "");
    status_values_text(gauges, text);
    EXPECT_NE(text.find("Enemy: none\n"), std::string::npos);
}

TEST(StatusValuesText, TheTimeOfDayReadsFromTheStatusBar) {
    status_bar_model bar;
    std::string text;
    status_bar_values_text(bar, text);
    EXPECT_EQ(text, "Time: unknown\n");
    bar.set_time_text("8:00 am");
    status_bar_values_text(bar, text);
    EXPECT_EQ(text, "Time: 8:00 am\n");
}

// The speech key's sentence: the same labelled values, joined; what was
// never sent reads "unknown", no enemy and no time yet are left out.
TEST(StatusValuesText, TheSpokenSentenceJoinsTheValues) {
    const int values[] = {42, 50, 17, 30, 80, 80};
    const int exp[] = {455, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char *name;
        bool bars, enemy, experience;
        const char *time;
        const char *spoken;
    } cases[] = {
        {"nothing sent", false, false, false, "", "Health: unknown, Mana: unknown, Movement: unknown"},
        {"gauges", true, false, false, "", "Health: 42 of 50, Mana: 17 of 30, Movement: 80 of 80"},
        {"in a fight at 8", true, true, false, "8:00 am",
         "Health: 42 of 50, Mana: 17 of 30, Movement: 80 of 80, Enemy: a straw dummy, 72%, Time: 8:00 am"},
        {"with experience", true, false, true, "dusk",
         "Health: 42 of 50, Mana: 17 of 30, Movement: 80 of 80, Experience: 45%, Time: dusk"},
    };
    for (const auto &c : cases) {
        status_display_model gauges;
        status_bar_model bar;
        if (c.bars)
            gauges.set_bar_values(values);
        if (c.enemy)
            gauges.set_enemy(72, "a straw dummy");
        if (c.experience)
            gauges.set_exp_values(exp);
        bar.set_time_text(c.time);
        EXPECT_EQ(status_spoken_text(gauges, bar), c.spoken) << c.name;
    }
}

} // namespace
