// A small PNG encoder for 8-bit RGBA images (zlib for the data stream).
#pragma once

#include "draw/vesk_bitmap.h"

#include <string>

// The bitmap's pixels as a PNG file image, alpha included.
std::string encode_png(const vesk_bitmap &image);
