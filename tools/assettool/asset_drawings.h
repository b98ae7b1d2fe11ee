// The client's built-in pictures, drawn from primitives (no copied art).
#pragma once

#include "draw/vesk_bitmap.h"

#include <memory>
#include <string>
#include <vector>

struct asset_image {
    std::string name;
    std::unique_ptr<vesk_bitmap> image;
};

// Padlock (21 x 21), five affect icons (17 x 17: no fighting, sleep, red,
// pale blue and green hand) and the game logo (172 x 43).
std::vector<asset_image> draw_builtin_images();
