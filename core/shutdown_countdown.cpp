// Shutdown countdown.
#include "core/shutdown_countdown.h"

#include "core/log.h"

// Calling this again while a countdown runs starts it over at 20.
void vesk_shutdown_countdown::start() {
    if (log_level > 1)
        log_printf("vesk_mw system_shutdown_handler.\n");
    shutdown_countdown = start_value;
}

// Starting from 20, the 19th tick takes the count from 2 to 1 and returns close_window; the 20th
// finds 1, returns force_exit and leaves 0, and every tick after that returns none.
shutdown_step vesk_shutdown_countdown::tick() {
    if (shutdown_countdown <= 0)
        return shutdown_step::none;
    if (log_level > 1)
        log_printf("vesk_mw::shutdown flag %d.\n", shutdown_countdown);
    int before = shutdown_countdown--;
    if (before == 1) {
        if (log_level > 1)
            log_printf("vesk_mw::shutdown - exit forced.\n");
        return shutdown_step::force_exit;
    }
    if (shutdown_countdown == 1) {
        if (log_level > 1)
            log_printf("vesk_mw::shutdown - requested exit\n");
        return shutdown_step::close_window;
    }
    return shutdown_step::none;
}
