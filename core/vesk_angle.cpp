// Vector direction.
#include "core/vesk_angle.h"

#include <cmath>

int vesk_angle_degrees(int dx, int dy) {
    if (dx == 0)
        return dy >= 0 ? 90 : 270;
    double ratio = std::fabs(static_cast<double>(dy) / static_cast<double>(dx));
    // When a rounds to 0 below the axis (dx=1000, dy=-1 gives 360 - 0), the modulo maps 360 back
    // to 0.
    int a = static_cast<int>(std::floor(std::atan(ratio) * 180.0 / M_PI + 0.5));
    int angle;
    if (dx > 0)
        angle = dy >= 0 ? a : 360 - a;
    else
        angle = dy >= 0 ? 180 - a : 180 + a;
    return angle % 360;
}
