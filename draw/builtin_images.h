// The client's built-in PNG images (padlock, affect icons, logo), drawn by
// tools/assettool and compiled in at build time.
#pragma once

#include <cstddef>

struct builtin_image {
    const char *name;
    const unsigned char *png;
    size_t size;
    int width, height;
};

// nullptr for an unknown name. Names: "padlock", "affect_no_fighting",
// "affect_sleep", "affect_red_hand", "affect_blue_hand",
// "affect_green_hand", "logo".
const builtin_image *find_builtin_image(const char *name);
const builtin_image *builtin_images(int *count);
