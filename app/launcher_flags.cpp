// Launcher flags.
#include "app/launcher_flags.h"

#include "core/log.h"
#include "core/word_utils.h"

#include <cstring>

char launcher_version[257] = "";

void parse_launcher_args(int argc, const char *const *argv) {
    if (argc < 1 || !argv)
        return;
    bool debug = log_level > 1;
    if (debug)
        log_printf("DEBUG - Command line executable name:  %s\n", argv[0]);
    // After "-l" the next argument is stored as the version whatever it reads, so "-l -n" stores
    // "-n". A trailing "-l" leaves the version unchanged.
    bool version_expected = false;
    for (int i = 1; i < argc; i++) {
        // A null entry is read as an empty argument rather than being dereferenced.
        const char *arg = argv[i] ? argv[i] : "";
        if (word_equal(arg, "-l")) {
            if (debug)
                log_printf("DEBUG - Command line launcher flag:    %s\n", arg);
            version_expected = true;
        } else if (version_expected) {
            if (debug)
                log_printf("DEBUG - Command line launcher version: %s\n", arg);
            // At most 256 characters are copied and the last byte is forced to 0, so a longer
            // version is cut short.
            std::strncpy(launcher_version, arg, sizeof launcher_version - 1);
            launcher_version[sizeof launcher_version - 1] = 0;
            version_expected = false;
        } else if (word_equal(arg, "-n")) {
            if (debug)
                log_printf("DEBUG - Command line old launcher:     %s\n", arg);
            std::strcpy(launcher_version, "(old style launcher)");
        } else if (debug) {
            log_printf("DEBUG - Unknown command line arg:      %s\n", arg);
        }
    }
}
