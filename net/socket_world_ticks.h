// The socket world as a source of work for the tick scheduler.
#pragma once

#include "core/tick_scheduler.h"

// Busy while bytes arrived in the last read pass, a connect, handshake,
// delayed close or partial write is under way, or TLS holds read bytes;
// its descriptors wake a sleeping loop.
tick_source socket_world_tick_source();
