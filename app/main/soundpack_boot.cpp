// The soundpack updater at boot.
#include "app/main/soundpack_boot.h"

#include "audio/soundpack_updater_port.h"
#include "config/config_directory.h"
#include "config/system_config.h"
#include "core/event_queue.h"
#include "session/wx/session_main_display.h"
#include "session/wx/vesk_mw.h"
#include "updater/soundpack_update_report.h"
#include "updater/soundpack_updater.h"

#include <string>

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

void start_soundpack_updater(soundpack_updater_port &updater, const char *config_directory, const char *host,
                             const char *remote_folder) {
    std::string base = config_directory ? config_directory : ".";
    updater.set_local_soundpack_path((base + "/soundpack").c_str());
    updater.set_remote_host_parameters(host, remote_folder, "file_manifest_audio.txt.gz");
    updater.start();
}

void boot_start_soundpack_updater() {
    vesk_client_system_config &config = vesk_system_config();
    // Both live until the process ends, as the updater's thread does.
    static vesk_soundpack_updater *updater = nullptr;
    if (updater)
        return;
    updater = new vesk_soundpack_updater;
    updater->set_remote_port(config.soundpack_web_port());
    updater->set_observer(new soundpack_update_report(post_soundpack_line));
    // join: the soundpack (audio layer) holds the updater; its start_updater
    // makes these calls once the soundpack exists.
    start_soundpack_updater(*updater, vesk_client_get_config_directory(), config.web_site_host(),
                            config.soundpack_web_folder());
}
