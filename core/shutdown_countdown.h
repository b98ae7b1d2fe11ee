// The shutdown countdown the main window runs after each tick: an orderly
// close after 19 ticks, a forced exit one tick later if the process is
// still alive.
#pragma once

enum class shutdown_step {
    none,
    close_window, // stop audio, store popups, save the character configuration, close
    force_exit,   // end the process with exit code 0
};

struct vesk_shutdown_countdown {
    static const int start_value = 20;
    int shutdown_countdown = 0;

    // system_shutdown_handler's part: logs and starts the count at 20.
    void start();
    int is_running() const { return shutdown_countdown > 0; }
    // One 20 ms tick: logs, counts down and says what the window must do now.
    shutdown_step tick();
};
