// What the player sees of a soundpack update: a line when downloads start,
// one at each quarter, one at the end. The lines go to a function that may
// be called from the updater's thread (the program posts them to the main
// display's tick).
#pragma once

#include "updater/filesystem_updater.h"

class soundpack_update_report : public soundpack_update_observer {
  public:
    typedef void (*show_function)(const char *line);
    explicit soundpack_update_report(show_function show) : show(show) {}

    void update_started(int files, int64_t bytes) override;
    void update_progress(double percent) override;
    void update_finished(int updated, int files) override;

  private:
    show_function show;
    int quarters_shown = 0;
};
