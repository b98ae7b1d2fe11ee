// Starting the real client window for a benchmark.
#include "bench/flood/window_bench.h"

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include "config/config_directory.h"
#include "config/pconfig.h"
#include "config/system_config.h"
#include "core/log.h"
#include "core/main_loop.h"
#include "core/string_buffer.h"
#include "core/wx/vesk_wx.h"
#include "net/net_main_loop_hooks.h"

namespace {

// Points HOME at `home` and removes XDG_CONFIG_HOME and APPDATA, so the client's search for its
// configuration directory can only land under the fresh home. On failure it prints the reason
// after the benchmark's name.
bool enter_fresh_config_directory(const char *name, const std::string &home) {
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("APPDATA");
    string_buffer reason;
    if (!vesk_client_cd_to_config_directory("SableRune", reason)) {
        fprintf(stderr, "%s: configuration directory: %s\n", name, reason.text);
        return false;
    }
    return true;
}

} // namespace

// The steps run in a fixed order. The server starts first because its port is needed for the
// server override. The directory change comes before open_logfile so the log is written inside it.
// TLS and the server side start before the toolkit does.
bool start_window_bench(const char *name, const std::string &home, const std::vector<std::string> &server_args,
                        testserver_process &server, int argc, char **argv) {
    if (!server.start(server_args)) {
        fprintf(stderr, "%s: palvent-testserver did not start\n", name);
        return false;
    }
    if (!enter_fresh_config_directory(name, home))
        return false;
    open_logfile("palvent_log.txt");
    // Sends the client to the test server on loopback instead of the configured game server.
    vesk_system_config().override_server("127.0.0.1", server.port);
    register_socket_world_hooks(nullptr);
    if (!main_loop_init_ssl() || !server_main_startup()) {
        fprintf(stderr, "%s: TLS did not start\n", name);
        return false;
    }
    prepare_toolkit_environment();
    wxApp::SetInstance(new wxApp);
    // wxEntryStart fails when no X display is reachable, hence the xvfb-run hint.
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "%s: no display (run it under xvfb-run)\n", name);
        return false;
    }
    // SetActiveTarget returns the previous log target, which is deleted here; toolkit log messages
    // then go to stderr.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxImage::AddHandler(new wxPNGHandler);
    PConfig::instance().setup_default_config(vesk_system_config().curr_config());
    return true;
}
