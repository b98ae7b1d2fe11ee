// Player lines of a soundpack update.
#include "updater/soundpack_update_report.h"

#include <cstdio>

// Resets the quarter counter so each update reports from its own start. Bytes are rounded up to
// whole KB, so 1025 bytes shows as 2 KB.
void soundpack_update_report::update_started(int files, int64_t bytes) {
    quarters_shown = 0;
    char line[160];
    std::snprintf(line, sizeof line, "Soundpack: downloading %d new or changed file%s (%lld KB).", files,
                  files == 1 ? "" : "s", (long long)((bytes + 1023) / 1024));
    show(line);
}

void soundpack_update_report::update_progress(double percent) {
    // Truncation picks the quarter: 49.9 gives 1, shown as 25%. A repeated or lower quarter shows
    // nothing, and 100 or more gives 4, which is left to update_finished.
    int quarter = (int)(percent / 25.0);
    if (quarter <= quarters_shown || quarter >= 4)
        return;
    quarters_shown = quarter;
    char line[80];
    std::snprintf(line, sizeof line, "Soundpack: %d%% downloaded.", quarter * 25);
    show(line);
}

void soundpack_update_report::update_finished(int updated, int files) {
    char line[160];
    if (updated == files)
        std::snprintf(line, sizeof line, "Soundpack: up to date (%d file%s updated).", updated,
                      files == 1 ? "" : "s");
    else
        std::snprintf(line, sizeof line, "Soundpack: %d of %d files updated; the rest will be tried again later.",
                      updated, files);
    show(line);
}
