// Report sink of the in-house library.
#include "core/library_code_notify.h"

#include "core/event_queue.h"
#include "core/log.h"
#include "core/string_buffer.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

// One row of the source table: a module code and its printed name.
struct source_entry {
    int code;
    const char *name;
};

// Codes the client reports with, plus the library modules that never report
// in the client but share the numbering.
const source_entry source_table[] = {
    {100, "vesk_core"},
    {101, "vesk_socket"},
    {102, "vesk_http"},
    {103, "vesk_mem"},
    {104, "vesk_ssl"},
    {105, "vesk_xml"},
    {106, "vesk_threads"},
    {107, "vesk_oggdec"},
    {108, "vesk_bulk_allocate"},
    {109, "vesk_sigsafe_logfile"},
    {110, "vesk_http_download"},
    {111, "vesk_updater"},
    {112, "vesk_zip"},
    {113, "vesk_image"},
    {114, "vesk_timer"},
    {115, "vesk_process"},
    {116, "vesk_filesys"},
    {117, "vesk_hash"},
    {118, "vesk_codec"},
    {119, "vesk_db"},
    {200, "vesk_rpc_basic_framer"},
    {201, "vesk_rpc_proto_framer"},
    {202, "vesk_rpc_channel_base"},
    {203, "vesk_rpc_auth_channel"},
    {204, "vesk_rpc_channel_interface"},
    {205, "vesk_rpc_registry"},
    {206, "vesk_rpc_relay"},
    {207, "vesk_rpc_stats"},
    {300, "vesk_server_main"},
    {301, "vesk_server_socket"},
    {302, "vesk_server_listen"},
    {303, "vesk_server_accounts"},
    {304, "vesk_server_world"},
    {305, "vesk_server_commands"},
    {306, "vesk_server_rpc_socket"},
    {307, "vesk_server_save"},
    {308, "vesk_server_admin"},
    {400, "vesk_world_map"},
    {401, "vesk_world_mobs"},
    {402, "vesk_world_items"},
    {500, "vesk_script"},
    {501, "vesk_script_vm"},
    {600, "vesk_render"},
    {601, "vesk_render_font"},
    {700, "vesk_tools"},
    {701, "vesk_tools_build"},
    {800, "vesk_client_logger"},
    {801, "vesk_client_configdir"},
    {802, "vesk_client_audio_playout"},
    {803, "vesk_client_ui"},
    {804, "vesk_client_net"},
    {805, "vesk_client_misc"},
    {900, "vesk_rsalib"},
    {901, "vesk_rsalib_keygen"},
    {902, "vesk_rsalib_store"},
    {1000, "vesk_test"},
    {1001, "vesk_test_harness"},
};

// The index equals the bit position of the notify_flag value: bit 0 (0x1) is ".hardfail" and bit 9
// (0x200) is ".debug".
const char *const flag_suffixes[] = {".hardfail", ".softfail", ".sanity", ".perf", ".ferr",
                                     ".fwarn",    ".perr",     ".pwarn",  ".info", ".debug"};

// This is 1 while a report is being handled. Any second report in that time, by recursion or from
// another thread, goes raw to the log.
std::atomic<int> notify_guard{0};

void print_notification(const char *text, int flags, int source) {
    if (flags == 0)
        return;
    // Any report that carries NOTIFY_INFO needs level 3, even when it also has a failure flag; all
    // others need 1.
    int needed_level = (flags & NOTIFY_INFO) ? 3 : 1;
    if (log_level < needed_level)
        return;
    string_buffer prefix;
    notify_build_prefix(prefix, flags, source);
    // The output line is the prefix, a space and the text, for example "vesk_core.softfail could
    // not start".
    log_printf("%s %s\n", prefix.text, text ? text : "(null)");
}

} // namespace

// A linear search over the table; the first matching code wins.
const char *notify_source_name(int source) {
    for (const source_entry &entry : source_table)
        if (entry.code == source)
            return entry.name;
    return "vesk_unknown";
}

void notify_build_prefix(string_buffer &prefix, int flags, int source) {
    prefix.append(notify_source_name(source));
    // Bits above 9 have no suffix and are ignored. Example: flags 0x102 with source 100 give
    // "vesk_core.softfail.info".
    for (int bit = 0; bit < 10; bit++)
        if (flags & (1 << bit))
            prefix.append(flag_suffixes[bit]);
}

int library_code_notify(const char *text, int flags, int source) {
    // exchange returns the previous value, so only the caller that found 0 goes on.
    if (notify_guard.exchange(1)) {
        log_timestamped("Warning in library_code_notify(), reentry lock violated.  String was:  ");
        log_timestamped(text);
        return 0;
    }
    // Allocator reports clear the guard themselves and always return 0, whatever gets printed
    // later.
    if (source == SOURCE_VESK_BULK_ALLOCATE) {
        if (flags & (NOTIFY_HARDFAIL | NOTIFY_SOFTFAIL | NOTIFY_SANITY)) {
            log_timestamped_pair("bulk_alloc", text);
            log_timestamped("library_code_notify - Error in bulk allocator, system is probably going down.");
        }
        // The allocator may be reporting from deep inside a pool refill, so
        // the printing waits for the next main loop tick.
        notify_defer_to_main_loop(text, flags, source, print_notification);
        notify_guard = 0;
        return 0;
    }
    print_notification(text, flags, source);
    // The guard is dropped before the prefix is rebuilt for the return value; for example,
    // "vesk_core.info" gives 14.
    notify_guard = 0;
    string_buffer prefix;
    notify_build_prefix(prefix, flags, source);
    return prefix.length;
}

int library_code_notifyf(int flags, int source, const char *format, ...) {
    // Longer formatted text is cut at 10239 bytes and still terminated.
    char local[10240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    return library_code_notify(local, flags, source);
}
