// The launcher's command line flags: "-l <version>" from the current
// launcher, "-n" from the old one.
#pragma once

// Empty, or the launcher's version; shown by the version display.
extern char launcher_version[257];

// Reads the arguments (already converted to client text); argument 0 is the
// program name. Logs each at log level above 1.
void parse_launcher_args(int argc, const char *const *argv);
