// Boot sequence of the client.
#include "core/main/client_boot.h"

#include "core/launcher_flags.h"
#include "core/log.h"
#include "core/main_loop.h"
#include "core/string_buffer.h"
#include "core/wx/client_text_wx.h"
#include "core/wx/vesk_plain_window.h"
#include "core/wx/vesk_wx.h"
#include "platform/signals.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>
#include <wx/image.h>

namespace {

// Step 1. join: configuration directory (the config layer's
// vesk_client_cd_to_config_directory with "SableRune"). Until it lands the
// client stays in the directory it was started in. Returns 1 or 0 with a reason.
int boot_enter_config_directory(string_buffer &reason) {
    (void)reason;
    return 1;
}

// Step 3. join: system configuration (the config layer's
// load_system_config_file with "sable_rune.cfg"). Until it lands the
// built-in defaults are all there is, so there is nothing that can fail.
int boot_load_system_config() { return 1; }

// Step 9. join: character configuration (the config layer's
// setup_default_config for the system configuration's curr_config).
void boot_setup_character_config() {}

// Step 13. join: themes (background colour and variant, button colour from
// the current character configuration, panels layer).
void boot_apply_themes() {}

// The layers below the session register their tick hooks here.
// join: socket world (read/process/pulse/write sockets, init_ssl) and audio
// (reap objects).
void boot_register_layers() {}

void boot_read_command_line(vesk_wx &app) {
    std::vector<string_buffer *> texts;
    std::vector<const char *> args;
    for (int i = 0; i < app.argc; i++) {
        string_buffer *text = new string_buffer;
        to_client_text(app.argv[i], *text);
        texts.push_back(text);
        args.push_back(text->text);
    }
    parse_launcher_args(static_cast<int>(args.size()), args.data());
    for (string_buffer *text : texts)
        delete text;
}

// Step 14. join: the full main window (session layer) replaces the plain one.
void boot_create_main_window(vesk_wx &app) {
    vesk_plain_window *window = new vesk_plain_window("Sable Rune");
    window->Show(true);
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
    if (log_level > 1)
        log_printf("--------------------------- BOOT START --------------------------\n");
    if (!main_loop_init_ssl()) {
        if (log_level > 0)
            log_printf("Boot failed, SSL startup is broken.\n");
        std::exit(1);
    }
    wxImage::AddHandler(new wxPNGHandler);
    // Steps 7 and 8. join: OpenGL attribute probe (automap) and the built-in
    // bitmaps (drawing surface), both panels layer.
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
