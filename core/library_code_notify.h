// The single report sink of the in-house library: a message, a set of class
// flags and the code of the reporting module.
#pragma once

enum notify_flag {
    NOTIFY_HARDFAIL = 0x1,
    NOTIFY_SOFTFAIL = 0x2,
    NOTIFY_SANITY = 0x4,
    NOTIFY_PERF = 0x8,
    NOTIFY_FERR = 0x10,
    NOTIFY_FWARN = 0x20,
    NOTIFY_PERR = 0x40,
    NOTIFY_PWARN = 0x80,
    NOTIFY_INFO = 0x100,
    NOTIFY_DEBUG = 0x200,
};

enum notify_source {
    SOURCE_VESK_CORE = 100,
    SOURCE_VESK_SOCKET = 101,
    SOURCE_VESK_HTTP = 102,
    SOURCE_VESK_SSL = 104,
    SOURCE_VESK_XML = 105,
    SOURCE_VESK_THREADS = 106,
    SOURCE_VESK_OGGDEC = 107,
    SOURCE_VESK_BULK_ALLOCATE = 108,
    SOURCE_VESK_SIGSAFE_LOGFILE = 109,
    SOURCE_VESK_HTTP_DOWNLOAD = 110,
    SOURCE_VESK_UPDATER = 111,
    SOURCE_VESK_RPC_BASIC_FRAMER = 200,
    SOURCE_VESK_RPC_PROTO_FRAMER = 201,
    SOURCE_VESK_RPC_CHANNEL_BASE = 202,
    SOURCE_VESK_RPC_AUTH_CHANNEL = 203,
    SOURCE_VESK_RPC_CHANNEL_INTERFACE = 204,
    SOURCE_VESK_SERVER_MAIN = 300,
    SOURCE_VESK_SERVER_SOCKET = 301,
    SOURCE_VESK_SERVER_RPC_SOCKET = 306,
    SOURCE_VESK_CLIENT_LOGGER = 800,
    SOURCE_VESK_CLIENT_CONFIGDIR = 801,
    SOURCE_VESK_CLIENT_AUDIO_PLAYOUT = 802,
    SOURCE_VESK_RSALIB = 900,
};

// Name printed in front of a report from this source; "vesk_unknown" for
// codes not in the table.
const char *notify_source_name(int source);

// Appends the source name and the suffix of every set flag, in bit order.
struct string_buffer;
void notify_build_prefix(string_buffer &prefix, int flags, int source);

int library_code_notify(const char *text, int flags, int source);

// Formats with printf rules, then reports.
int library_code_notifyf(int flags, int source, const char *format, ...) __attribute__((format(printf, 3, 4)));
