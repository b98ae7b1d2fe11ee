// The scenario statement that runs the sky through a whole in-game day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/proto/palvent_rpc.pb.h"
#include "scenario_runner.h"

namespace {

// Keeps the sky messages a scenario sends.
class sky_io : public scenario_io {
  public:
    // Each skystate payload is parsed back into a sky_and_time and kept in order; any other
    // service is only counted. Returning 1 reports every send as successful.
    int send_packet(const char *service, const std::string &, const std::string &bytes) override {
        if (std::string(service) == "skystate") {
            palvent_rpc::sky_and_time m;
            EXPECT_TRUE(m.ParseFromString(bytes));
            skies.push_back(m);
        } else {
            others++;
        }
        return 1;
    }
    void send_raw(const std::string &) override {}
    void set_answer_pings(bool) override {}
    void close_connection(const char *) override {}
    void log(const std::string &) override {}
    // Time comes only from now, so the test moves the scenario's clock by hand.
    int64_t now_ms() override { return now; }
    std::vector<palvent_rpc::sky_and_time> skies;
    int others = 0;
    int64_t now = 1000;
};

TEST(ScenarioSkyDay, StepsThroughTheDayInTheBackground) {
    scenario s;
    std::string error;
    // On "day", the rule starts a sky step every 50 ms that adds 120 minutes, and it also sends a
    // text. The script body then waits for a command that never comes, so every later sky comes
    // from the background day.
    ASSERT_EQ(1, parse_scenario("on \"day\" skyday 50 120\non \"day\" text \"dawn\"\nwait \"never\"\n", s, error))
        << error;
    sky_io io;
    scenario_runner r(s, io);
    // The first tick only reaches the wait; the sky starts when "day" fires the rules.
    r.tick();
    r.on_command("day");
    ASSERT_EQ(io.skies.size(), 1u); // minute 0 at once
    EXPECT_EQ(io.others, 1);        // the rule's other statement runs too
    EXPECT_EQ(io.skies[0].minute_of_day(), 0);
    EXPECT_EQ(io.skies[0].printed_time_of_day_string(), "12:00 am");
    // At 49 ms the next step is not yet due; at 50 ms the second sky, minute 120, is sent.
    io.now += 49;
    r.tick();
    EXPECT_EQ(io.skies.size(), 1u);
    io.now += 1;
    r.tick();
    ASSERT_EQ(io.skies.size(), 2u);
    EXPECT_EQ(io.skies[1].minute_of_day(), 120);
    // From minute 0 in steps of 120, index i carries minute 120*i: index 6 is 720 (noon) and index
    // 7 is 840 (14:00). Index 12 would be 1440 and is held at 1439, which ends the day after 13
    // skies.
    io.now += 10000; // late ticks catch up, and the day ends at 23:59
    r.tick();
    ASSERT_EQ(io.skies.size(), 13u);
    EXPECT_EQ(io.skies[6].minute_of_day(), 720);
    EXPECT_EQ(io.skies[6].printed_time_of_day_string(), "12:00 pm");
    EXPECT_EQ(io.skies[7].cloudy(), 1); // 14:00
    EXPECT_EQ(io.skies[8].cloudy(), 0);
    EXPECT_EQ(io.skies[12].minute_of_day(), 1439);
    EXPECT_EQ(io.skies[12].printed_time_of_day_string(), "11:59 pm");
    EXPECT_EQ(io.skies[12].outdoors(), 1);
    EXPECT_EQ(io.skies[12].sky_visible(), 1);
    // Once minute 1439 has been sent, more time sends nothing.
    io.now += 10000;
    r.tick();
    EXPECT_EQ(io.skies.size(), 13u);
    EXPECT_TRUE(r.is_waiting()); // the script itself never moved on
}

TEST(ScenarioSkyDay, ParseRules) {
    const char *bad[] = {"skyday", "skyday -5", "skyday 10 0", "skyday 10 1441", "skyday 10 x", "skyday 1 2 3"};
    for (const char *line : bad) {
        scenario s;
        std::string error;
        EXPECT_EQ(0, parse_scenario(line, s, error)) << line;
        EXPECT_NE(error.find("line 1"), std::string::npos) << line << ": " << error;
    }
    scenario s;
    std::string error;
    ASSERT_EQ(1, parse_scenario("skyday 20", s, error)) << error;
    EXPECT_EQ(s.steps[0].step, 10);
    EXPECT_EQ(s.steps[0].number, 20);
}

} // namespace
