// Starting the soundpack updater when the main window exists, and showing its
// progress on the main display.
#pragma once

class soundpack_updater_port;

// Sets the updater up through the soundpack's interface: the folder
// "soundpack" of the configuration directory, the web host, the remote
// folder and the gzip manifest's name; then starts it.
void start_soundpack_updater(soundpack_updater_port &updater, const char *config_directory, const char *host,
                             const char *remote_folder);

// Creates the process's one updater from the system configuration and starts
// it (boot, after the main window).
void boot_start_soundpack_updater();
