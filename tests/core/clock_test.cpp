/*
 * Checks the clock against a fake source that SetUp installs and TearDown removes. Readings start
 * half a second into the wall second and then follow the monotonic counter. When the wall clock
 * moves, the reading slews towards it five milliseconds per call and never decreases. The fake
 * readings are globals that each test edits between calls.
 */
#include "core/vesk_time.h"

#include <gtest/gtest.h>

namespace {

int64_t mono_ms = 0;
int64_t wall_s = 1000;
int64_t fake_monotonic() { return mono_ms; }
int64_t fake_wall() { return wall_s; }
const vesk_clock_source fake = {fake_monotonic, fake_wall};

class ClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mono_ms = 0;
        wall_s = 1000;
        vesk_time_set_source(&fake);
    }
    void TearDown() override { vesk_time_set_source(nullptr); }
};

TEST_F(ClockTest, StartsHalfASecondIntoTheWallSecondAndFollowsTheCounter) {
    // Wall second 1000 is 1000000 ms, and the extra 500 is the half second.
    EXPECT_EQ(vesk_time_ms(), 1000500);
    mono_ms = 300;
    EXPECT_EQ(vesk_time_ms(), 1000800);
    EXPECT_EQ(vesk_time_seconds(), 1000);
    EXPECT_EQ(vesk_time_us(), 1000800000);
}

TEST_F(ClockTest, SlewsAtMostFiveMillisecondsAReadingTowardsTheWallClock) {
    // This first reading fixes the starting point before the wall clock is moved.
    vesk_time_ms();
    wall_s = 1002; // the wall clock was stepped two seconds ahead
    int64_t previous = vesk_time_ms();
    EXPECT_EQ(previous, 1000505);
    for (int i = 0; i < 50; i++) {
        int64_t now = vesk_time_ms();
        EXPECT_EQ(now - previous, 5);
        previous = now;
    }
}

TEST_F(ClockTest, NeverGoesBackwards) {
    mono_ms = 1000;
    int64_t before = vesk_time_ms();
    // Even though the wall clock is now ten seconds behind, each later reading must be at least
    // the one before it.
    wall_s = 990; // stepped back: the clock slews down but never reports less
    for (int i = 0; i < 20; i++) {
        int64_t now = vesk_time_ms();
        EXPECT_GE(now, before);
        before = now;
    }
    mono_ms = 5000;
    EXPECT_GT(vesk_time_ms(), before);
}

} // namespace
