// The built-in images are real PNG files of the right sizes (checked by
// ImageMagick's identify) with transparent and opaque pixels.
#include "draw/builtin_images.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(builtin_images, EveryImageIsAValidPngOfItsSize) {
    int count = 0;
    const builtin_image *images = builtin_images(&count);
    ASSERT_EQ(7, count);
    for (int i = 0; i < count; i++) {
        // Each image is written to the build directory so that ImageMagick identify can report its
        // size, its channels and whether it is fully opaque.
        const std::string path = std::string(PALVENT_BINARY_DIR) + "/tests/builtin_" + images[i].name + ".png";
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fwrite(images[i].png, 1, images[i].size, f);
        fclose(f);
        // identify must be on the path. If it prints nothing, fgets returns null and the test
        // stops.
        FILE *p = popen(("identify -format '%w %h %[channels] %[opaque]' " + path).c_str(), "r");
        char out[128] = {0};
        ASSERT_NE(nullptr, fgets(out, sizeof out, p));
        pclose(p);
        char expected[64];
        // Expected: the declared width and height, sRGB with alpha, and not fully opaque.
        snprintf(expected, sizeof expected, "%d %d srgba false", images[i].width, images[i].height);
        EXPECT_EQ(std::string(expected), out) << images[i].name;
    }
    // An unknown name gives null, while known names give entries whose sizes are checked directly.
    EXPECT_EQ(nullptr, find_builtin_image("nothing"));
    ASSERT_NE(nullptr, find_builtin_image("padlock"));
    EXPECT_EQ(21, find_builtin_image("padlock")->width);
    EXPECT_EQ(172, find_builtin_image("logo")->width);
    EXPECT_EQ(43, find_builtin_image("logo")->height);
}

} // namespace
