// Star field, sky colour, glow, sun and moon of the sky strip.
#include "panels/sky_picture.h"

#include "core/random.h"
#include "draw/vesk_bitmap.h"

#include <algorithm>

namespace {

long long max64(long long a, long long b) { return a > b ? a : b; }

// A centre far outside the strip is pulled in to where it is still outside,
// so the circle's own arithmetic stays within int.
int circle_centre(long long x) { return static_cast<int>(std::min(std::max(x, -(1LL << 20)), 1LL << 20)); }

// Each channel is the larger of the glow term and the sky's own channel (L/3, 2L/3, L), so the
// glow can only brighten the sky.
vesk_rgb glow_colour(long long v, long long L) {
    return vesk_rgb(static_cast<int>(max64(v, L / 3)), static_cast<int>(max64(v / 2, 2 * L / 3)),
                    static_cast<int>(max64(v / 3, L)));
}

} // namespace

// When raw()'s low two bits are not both zero, the star is bluish: blue takes the base b, and
// green and red each lean 3:1 toward the channel before. Otherwise it is reddish: red takes b, and
// green and blue lean 3:1 toward the random draw.
sky_picture::sky_picture(Random &random) {
    for (star &s : stars) {
        s.x_fraction = random.unit();
        s.y_fraction = random.unit();
        const int b = random.rnd(64) + 191;
        if (random.raw() & 3) {
            s.blue = b;
            s.green = (random.rnd(b) + 3 * b) / 4;
            s.red = (random.rnd(s.green) + 3 * s.green) / 4;
        } else {
            s.red = b;
            s.green = (3 * random.rnd(b) + b) / 4;
            s.blue = (3 * random.rnd(s.green) + s.green) / 4;
        }
    }
}

// Not visible wins over cloudy, and cloudy over clear; outdoors only picks the wording. fourth is
// kept for fourth_value, and no drawing reads it.
void sky_picture::set_sky(int outdoors_in, int visible_in, int cloudy_in, int fourth_in, int minute_in) {
    outdoors = outdoors_in;
    visible = visible_in;
    cloudy = cloudy_in;
    fourth = fourth_in;
    minute_of_day = minute_in;
    if (!visible)
        tip = "You can't see the sky from here.";
    else if (cloudy)
        tip = outdoors ? "It is cloudy and overcast." : "You can see the overcast sky from here.";
    else
        tip = outdoors ? "The sky is clear." : "You can see the clear sky from here.";
}

// Dawn ramps from minute 360 to 435 and dusk from 1125 to 1200. At peak 255, minute 400 gives 40 *
// 255 / 75 = 136. Minutes below 360 or from 1200 on, negative ones included, give 0.
long long sky_picture::daylight(long long m, int peak) {
    if (m < 360 || m >= 1200)
        return 0;
    if (m < 435)
        return (m - 360) * peak / 75;
    if (m < 1125)
        return peak;
    return (1200 - m) * peak / 75;
}

void sky_picture::render(vesk_bitmap &b) const {
    const int W = b.width(), H = b.height();
    const long long m = minute_of_day;
    // Stars, sun and moon slide two strip widths per day: with W 300, minute 720 gives an offset
    // of 300.
    const long long offset = 2 * m * W / 1440;
    static const vesk_rgb black(0, 0, 0), grey(160, 160, 160), white(255, 255, 255);
    if (!visible) {
        b.Clear(&black);
        b.DrawLine(0, 0, 0, H, &grey);
        b.DrawLine(W - 1, 0, W - 1, H, &grey);
        return;
    }
    // Cloud or being indoors caps daylight at 208 and greys the sun and moon.
    const bool dim = cloudy || !outdoors;
    const int peak = dim ? 208 : 255;
    const long long L = daylight(m, peak);
    const vesk_rgb sky(static_cast<int>(L / 3), static_cast<int>(2 * L / 3), static_cast<int>(L));
    b.Clear(&sky);

    if (m >= 330 && m <= 479) {
        // v rises to 255 at minute 405 (75 * 510 / 150). From 406 it is mirrored (510 - 258 = 252)
        // and falls to 4 at 479, so the glow peaks mid-dawn.
        long long v = (m - 330) * 510 / 150;
        if ((m - 330) * 510 >= 38400)
            v = 510 - v;
        const vesk_rgb glow = glow_colour(v, L);
        b.DrawXGradientRectangle(0, 0, W / 8, H, &glow, &sky);
    }
    if (m >= 1050 && m <= 1229) {
        // Dusk has the same shape, counted back from 1230: 255 at minute 1140, 0 at 1050 and 2 at
        // 1229.
        long long v = (1230 - m) * 510 / 180;
        if ((1230 - m) * 510 >= 46080)
            v = 510 - v;
        const vesk_rgb glow = glow_colour(v, L);
        b.DrawXGradientRectangle(W - W / 8, 0, W - 1, H, &sky, &glow);
    }

    // Stars fade as daylight rises. s reaches 0 at full daylight, where each channel's max with
    // the sky leaves only the sky colour.
    long long s = peak - L;
    if (dim)
        s /= 2;
    const long long W2 = 2LL * W;
    for (const star &st : stars) {
        // Stars sit on a loop two strips wide that wraps once, and y spans twice the height. Only
        // stars with x in 0..W-1 and y below H are drawn.
        long long x = offset + static_cast<long long>(W2 * st.x_fraction);
        if (x > W2)
            x -= W2;
        const long long y = static_cast<long long>(2.0 * H * st.y_fraction);
        if (x < W && x >= 0 && y < H)
            b.SetPixel(static_cast<int>(x), static_cast<int>(y),
                       static_cast<uint8_t>(max64(st.red * s / peak, L / 3)),
                       static_cast<uint8_t>(max64(st.green * s / peak, 2 * L / 3)),
                       static_cast<uint8_t>(max64(st.blue * s / peak, L)));
    }

    const int r = H / 5;
    // Sun and moon are one strip width apart on the loop: at minute 0 the moon stands at 0.425 W,
    // and at minute 720 the sun does.
    long long sun_x = static_cast<long long>(W) * 2052 / 1440 + offset;
    long long moon_x = static_cast<long long>(W) * 612 / 1440 + offset;
    if (sun_x > W2)
        sun_x -= W2;
    if (moon_x > W2)
        moon_x -= W2;
    static const vesk_rgb yellow(255, 255, 0), light_grey(192, 192, 192), grey128(128, 128, 128),
        grey208(208, 208, 208), grey224(224, 224, 224);
    const int sx = circle_centre(sun_x), mx = circle_centre(moon_x);
    if (!dim) {
        b.DrawFilledCircle(sx, H / 2, static_cast<float>(r + 1), &yellow);
        b.DrawFilledCircle(sx, H / 2, static_cast<float>(r), &white);
        b.DrawFilledCircle(mx, H / 2, static_cast<float>(r + 1), &light_grey);
        b.DrawFilledCircle(mx, H / 2, static_cast<float>(r), &white);
    } else {
        b.DrawFilledCircle(sx, H / 2, static_cast<float>(r + 1), &grey208);
        b.DrawFilledCircle(sx, H / 2, static_cast<float>(r), &grey224);
        b.DrawFilledCircle(mx, H / 2, static_cast<float>(r + 1), &grey128);
        b.DrawFilledCircle(mx, H / 2, static_cast<float>(r), &light_grey);
    }
    b.DrawLine(0, 0, 0, H, &white);
    b.DrawLine(W - 1, 0, W - 1, H, &white);
}
