// The boot sequence that turns the bare process into a running client.
#pragma once

class vesk_wx;

// Runs the fourteen boot steps; ends the process with exit code 1 when the
// configuration directory, TLS or the main loop cannot start.
void client_boot(vesk_wx &app);
