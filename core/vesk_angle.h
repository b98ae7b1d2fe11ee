// Direction of a vector in whole degrees, 0..359, counter-clockwise from +x.
#pragma once

int vesk_angle_degrees(int dx, int dy);
