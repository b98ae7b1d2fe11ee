// Main window creation at boot.
#include "session/wx/session_boot.h"

#include "config/pconfig.h"
#include "config/config_directory.h"
#include "core/http_fork.h"
#include "config/system_config.h"
#include "session/dns_host_resolver.h"
#include "session/pconfig_settings.h"
#include "session/rpc_link/session_links.h"
#include "session/wx/frame_sync.h"
#include "session/wx/vesk_mw.h"

// Missing values get defaults: host "localhost", port 3103 when the configured port is zero or
// negative, an empty uuid and launcher version, and "." as the config directory. The three web
// values are taken as the system configuration returns them.
session_identity session_identity_from_config(const char *launcher_version) {
    vesk_client_system_config &system = vesk_system_config();
    session_identity ids;
    ids.server_host = system.server_host() ? system.server_host() : "localhost";
    ids.server_port = system.server_port() > 0 ? system.server_port() : 3103;
    ids.uuid = system.get_uuid() ? system.get_uuid() : "";
    ids.launcher_version = launcher_version ? launcher_version : "";
    const char *directory = vesk_client_get_config_directory();
    ids.config_directory = directory ? directory : ".";
    ids.web_site = system.web_site_host();
    ids.help_web_server = system.help_web_server_host();
    ids.soundpack_web_folder = system.soundpack_web_folder();
    return ids;
}

namespace {

// Lives as long as the process: sockets may still report after the window.
struct session_services {
    dns_host_resolver resolver;
    pconfig_settings settings;
};

// Fits vesk_http_fork to the start_browser function that the window setup takes.
int open_browser(const char *url) { return vesk_http_fork(url); }

} // namespace

vesk_mw *session_create_main_window(void (*main_loop_tick)(), const char *launcher_version,
                                    soundpack_updater_port *soundpack_updater) {
    // Created on the first call and never deleted, so the resolver and settings outlive the
    // window. Any later call reuses the same services.
    static session_services *services = new session_services;
    vesk_mw_setup setup;
    setup.identity = session_identity_from_config(launcher_version);
    setup.main_loop_tick = main_loop_tick;
    setup.resolver = &services->resolver;
    setup.settings = &services->settings;
    setup.start_browser = open_browser;
    setup.links = session_link_factory();
    setup.soundpack_updater = soundpack_updater;
    // A 984 by 728 window at the toolkit's default position.
    vesk_mw *window = new vesk_mw("Sable Rune", wxDefaultPosition, wxSize(984, 728), setup);
    // The character configuration loaded at boot reaches the new window:
    // marks, colours, display switches and fonts.
    PConfig &config = PConfig::instance();
    // The hooks are set on the new window first. Only then are the loaded configuration and fonts
    // applied, and the menu check marks are set after that.
    config.set_hooks(window);
    config.apply_to_window();
    config.apply_fonts();
    window->set_check_marks();
    window->Show(true);
    // Comes after Show, since the window must be shown before frame synchronisation can be
    // dropped.
    drop_frame_sync_without_window_manager(*window);
    return window;
}
