// Boot sequence of the client.
#include "app/main/client_boot.h"

#include "config/pconfig.h"
#include "config/config_directory.h"
#include "app/launcher_flags.h"
#include "audio/audio_output.h"
#include "app/main/soundpack_boot.h"
#include "config/system_config.h"
#include "net/peer_trust.h"
#include "net/ssl_context.h"
#include "net/vesk_server_socket.h"
#include "panels/themes.h"
#include "panels/automap_gl_config.h"
#include "session/wx/session_boot.h"
#include "session/wx/vesk_mw.h"
#include "core/log.h"
#include "core/main_loop.h"
#include "core/string_buffer.h"
#include "core/wx/client_text_wx.h"
#include "core/wx/vesk_wx.h"
#include "net/net_main_loop_hooks.h"
#include "platform/signals.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/image.h>

namespace {

// Step 1: the configuration directory "SableRune" becomes the working
// directory. Returns 1, or 0 with a reason.
int boot_enter_config_directory(string_buffer &reason) {
    return vesk_client_cd_to_config_directory("SableRune", reason);
}

// Step 3: the system configuration; on 0 the client starts from the defaults.
int boot_load_system_config() { return vesk_system_config().load_system_config_file("sable_rune.cfg"); }

// Step 9: the character configuration named by the system configuration.
void boot_setup_character_config() { PConfig::instance().setup_default_config(vesk_system_config().curr_config()); }

// Step 13: the themes of the current character configuration (background
// colour and pattern, button colour).
void boot_apply_themes() {
    PConfig &config = PConfig::instance();
    set_background_theme_color(config.get(ck_current_background_theme));
    set_background_pattern(config.get(ck_theme_bg_setting));
    set_button_theme_color(config.get(ck_current_theme));
}

// The layers below the session register their tick hooks here: the socket
// world's passes and TLS start-up, and the audio reaper (once a second).
void boot_register_layers() { register_socket_world_hooks(vesk_audio_reap_objects); }

// "--server HOST[:PORT]" or "--server=HOST[:PORT]" chooses the game server
// for this run only; a bad value is refused with its reason.
void boot_server_option(std::vector<const char *> &args) {
    std::string reason;
    if (!vesk_take_server_option(args, vesk_system_config(), reason))
        print_stdout("Ignoring --server: %s\n", reason.c_str());
    // "--soundpack-port PORT": the soundpack's web server port for this run.
    if (!vesk_take_soundpack_port_option(args, vesk_system_config(), reason))
        print_stdout("Ignoring --soundpack-port: %s\n", reason.c_str());
}

void boot_read_command_line(vesk_wx &app) {
    std::vector<string_buffer *> texts;
    std::vector<const char *> args;
    for (int i = 0; i < app.argc; i++) {
        string_buffer *text = new string_buffer;
        to_client_text(app.argv[i], *text);
        texts.push_back(text);
        args.push_back(text->text);
    }
    boot_server_option(args);
    parse_launcher_args(static_cast<int>(args.size()), args.data());
    for (string_buffer *text : texts)
        delete text;
}

// Step 14: the main window.
void boot_create_main_window(vesk_wx &app) {
    vesk_mw *window = session_create_main_window(server_main_loop_tick, launcher_version,
                                                 boot_make_soundpack_updater());
    set_app_timer_period(20);
    app.SetTopWindow(window);
}

} // namespace

void client_boot(vesk_wx &app) {
    platform_ignore_sigpipe();
    platform_install_shutdown_signals();
    boot_register_layers();

    string_buffer reason;
    if (!boot_enter_config_directory(reason)) {
        print_stdout("Sorry, unable to set up or get access to the configuration/data directory.\n");
        print_stdout("Reason:  %s\n", reason.text);
        std::exit(1);
    }
    open_logfile("palvent_log.txt");
    if (!boot_load_system_config())
        print_stdout("Unable to load initial config.  Starting from scratch.\n");
    // Trusted server keys persist in the system configuration.
    set_peer_trust_store(&vesk_system_config());
    if (log_level > 1)
        log_printf("--------------------------- BOOT START --------------------------\n");
    if (!main_loop_init_ssl()) {
        if (log_level > 0)
            log_printf("Boot failed, SSL startup is broken.\n");
        std::exit(1);
    }
    wxImage::AddHandler(new wxPNGHandler);
    // Step 7: the drawing-format probe (the automap draws by software).
    autodetect_gl_config(software_drawing_supports);
    // Step 8. join: the built-in bitmaps (drawing surface, panels layer).
    boot_setup_character_config();
    boot_read_command_line(app);
    // The working directory is the configuration directory.
    unlink("bootname.txt");
    if (!server_main_startup()) {
        if (log_level > 0)
            log_printf("Unable to start main server loop.  Exiting.\n");
        std::exit(1);
    }
    boot_apply_themes();
    boot_create_main_window(app);
}
