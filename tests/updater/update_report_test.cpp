// The player's lines of a soundpack update: start, each quarter once, end.
#include "updater/soundpack_update_report.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Collects every line the report shows, in order, through show.
std::vector<std::string> shown;
void show(const char *line) { shown.push_back(line); }
} // namespace

TEST(UpdateReport, StartQuartersAndEnd) {
    shown.clear();
    soundpack_update_report report(show);
    // Sizes are shown in KB rounded up: 2049 bytes show as 3 KB and 10 bytes as 1 KB.
    report.update_started(3, 2049);
    // Each call shows at most one line, for the highest quarter newly reached. 25.0 shows 25%,
    // 74.0 shows 50%, and 80.0 shows 75%. 24.9, 26.0, 99.9 and 100.0 show nothing. In the second
    // update, 60.0 shows only 50%.
    for (double p : {3.0, 24.9, 25.0, 26.0, 74.0, 80.0, 99.9, 100.0})
        report.update_progress(p);
    report.update_finished(3, 3);
    report.update_started(1, 10);
    report.update_progress(60.0);
    report.update_finished(0, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Soundpack: downloading 3 new or changed files (3 KB).",
                         "Soundpack: 25% downloaded.",
                         "Soundpack: 50% downloaded.",
                         "Soundpack: 75% downloaded.",
                         "Soundpack: up to date (3 files updated).",
                         "Soundpack: downloading 1 new or changed file (1 KB).",
                         "Soundpack: 50% downloaded.",
                         "Soundpack: 0 of 1 files updated; the rest will be tried again later.",
                     }));
}
