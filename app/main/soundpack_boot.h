// The soundpack updater at boot, with its progress shown on the main display.
#pragma once

class soundpack_updater_port;

// The process's one updater, set up from the system configuration (web port,
// progress lines to the main display) but not started: the main window hands
// it to the soundpack, which gives it its folders and starts it.
soundpack_updater_port *boot_make_soundpack_updater();
