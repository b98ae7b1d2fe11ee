// The soundpack updater at boot.
#include "app/main/soundpack_boot.h"

#include "audio/soundpack_updater_port.h"
#include "config/system_config.h"
#include "core/event_queue.h"
#include "session/wx/session_main_display.h"
#include "session/wx/vesk_mw.h"
#include "updater/soundpack_update_report.h"
#include "updater/soundpack_updater.h"

namespace {

// On the GUI thread, at the next tick.
void print_soundpack_line(const char *text, int, int) {
    if (!main_window || !main_window->main_display())
        return;
    session_main_display *display = main_window->main_display();
    display->set_colour(display_colour::bright_white);
    display->print(text);
    display->set_colour(display_colour::normal);
    display->print("\n");
}

// From the updater's thread.
void post_soundpack_line(const char *line) {
    post_event(new vesk_text_callback_event(print_soundpack_line, line, 0, 0), 0);
}

} // namespace

soundpack_updater_port *boot_make_soundpack_updater() {
    // Lives until the process ends, as the updater's thread does.
    static vesk_soundpack_updater *updater = nullptr;
    if (!updater) {
        updater = new vesk_soundpack_updater;
        updater->set_remote_port(vesk_system_config().soundpack_web_port());
        updater->set_observer(new soundpack_update_report(post_soundpack_line));
    }
    return updater;
}
