// The menu ids live with the character configuration, which ticks the menu
// marks from below the session layer; the session's files include them here.
#pragma once

#include "config/menu_ids.h"
