// The sky strip of the status bar: a seeded star field, the sky's colour for
// the minute of the in-game day, the glow of dawn and dusk, the sun and the
// moon crossing the strip. Minutes outside 0..1439 (the server's numbers are
// not checked) are taken in 64 bits and simply place the sun, moon and stars
// outside the strip.
#pragma once

class Random;
class vesk_bitmap;

class sky_picture {
  public:
    static constexpr int star_count = 200;

    struct star {
        double x_fraction, y_fraction;
        int red, green, blue;
    };

    // Makes the star field from the generator.
    explicit sky_picture(Random &random);

    // The server's five values; returns the tooltip for them.
    void set_sky(int outdoors, int visible, int cloudy, int fourth, int minute);
    const char *tooltip() const { return tip; }

    // The whole strip, the size of the bitmap. Allocates nothing.
    void render(vesk_bitmap &b) const;

    const star &star_at(int i) const { return stars[i]; }
    int minute() const { return minute_of_day; }
    int fourth_value() const { return fourth; }

    // The daylight level L for a minute with the given peak brightness.
    static long long daylight(long long minute, int peak);

  private:
    star stars[star_count];
    int outdoors = 0, visible = 0, cloudy = 0, fourth = 0, minute_of_day = 0;
    const char *tip = "The current view of the sky is displayed here.";
};
