// Built-in images decoded by the toolkit's PNG handler into bitmaps with
// alpha (made once at start-up).
#pragma once

#include "draw/vesk_bitmap.h"

#include <memory>

// nullptr when the name is unknown or the PNG cannot be decoded.
std::unique_ptr<vesk_bitmap> load_builtin_bitmap(const char *name);
