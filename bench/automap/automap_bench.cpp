// The automap's costs: a full map (every room shown, with roads, doors,
// passages and markers) redrawn at cell sizes 9 and 43, one animation frame
// (map copy, player marker, compass) at 9, and parsing the map message.
#include "draw/vesk_glyph_set.h"
#include "panels/automap_drawing.h"
#include "panels/automap_renderer.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using steady = std::chrono::steady_clock;

double seconds_since(steady::time_point t) { return std::chrono::duration<double>(steady::now() - t).count(); }

// Every room shown: terrains in turn, roads everywhere, some doors, walls,
// diagonal passages and markers.
std::string full_map() {
    // The message is "A" followed by lines whose characters are 64 plus a small value, so 0
    // becomes '@', 4 becomes 'D' and 0x0a becomes 'J'.
    std::string m = "A";
    // Appends n characters, one for each index 0 to n-1 as given by value, then a newline; value
    // is generic so each section can pass its own lambda.
    auto line = [&](int n, auto value) {
        for (int i = 0; i < n; i++)
            m += char(64 + value(i));
        m += '\n';
    };
    for (int y = 0; y < 12; y++)
        line(11, [&](int i) { return (i + y) % 7 == 0 ? 4 : ((i + y) % 5 == 0 ? 2 : 0); });
    for (int y = 0; y < 11; y++)
        line(12, [&](int i) { return (i * y) % 9 == 1 ? 3 : 0; });
    for (int y = 0; y < 12; y++)
        line(12, [&](int i) { return (i + y) % 3 == 0 ? 0 : 4; });
    for (int y = 0; y < 12; y++)
        line(12, [&](int i) { return (i + 2 * y) % 4 == 0 ? 0 : 4; });
    // Eleven lines of 44 values, four for each of 11 rooms; part 2 always lies in 1 to 60, and
    // part 3 is either 0 or a single bit, e.g. room 3 at y 1 gives (3*1)%8 == 3 and so 1 << 4 =
    // 16, written as 'P'.
    for (int y = 0; y < 11; y++)
        line(44, [&](int i) {
            const int room = i / 4, part = i % 4;
            switch (part) {
            case 0:
                return (room + y) % 5;
            case 1:
                return (room + y) % 6 == 0 ? 0x0a : ((room + y) % 2 ? 2 : 4);
            case 2:
                return 1 + (room * 11 + y * 7) % 60;
            default:
                return (room * y) % 8 == 3 ? 1 << ((room + y) % 6) : 0;
            }
        });
    return m;
}

struct quiet_host : automap_host {
    void walk(const char *) override {}
};

} // namespace

int main() {
    const std::string message = full_map();
    automap_grid grid;
    automap_terrain_table terrain;
    terrain.set({0x808080, 0x2060c0, 0x30a030, 0xd0b070, 0x8a6a4a}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                {0, 0, 0, 0, 0});
    // A refused map ends the run with status 1, so no figure is ever measured on a grid the parser
    // would not take.
    if (parse_map_message(message.data(), int(message.size()), grid).refused) {
        std::fprintf(stderr, "the benchmark's map does not parse\n");
        return 1;
    }
    const vesk_rgb black;
    for (int s : {9, 43}) {
        // One extra pixel beyond 23 cells: 208 pixels a side at cell size 9, 990 at 43.
        vesk_bitmap map(23 * s + 1, 23 * s + 1);
        // The 43 bitmap has about 22 times the pixels of the 9 one, so it gets a tenth of the
        // rounds.
        const int rounds = s == 9 ? 400 : 40;
        steady::time_point t = steady::now();
        for (int i = 0; i < rounds; i++) {
            // Clearing every round makes each pass draw onto a black bitmap, not over the last
            // round's picture.
            map.Clear(&black);
            automap_draw_passes(map, automap_draw_input{grid, terrain, s});
        }
        std::printf("rebuild_ms_s%d: %.3f ms\n", s, seconds_since(t) * 1000 / rounds);
    }

    quiet_host host;
    // Built with cell size 9 so the frame figure matches the name frame_us_s9.
    automap_renderer renderer(host, 9);
    renderer.set_terrain_table({0x808080, 0x2060c0, 0x30a030, 0xd0b070, 0x8a6a4a}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                               {0, 0, 0, 0, 0});
    renderer.set_playing(true);
    renderer.set_exits(0x3ff);
    // The map is queued before the timer starts.
    renderer.queue_socket_data(message.data(), int(message.size()));
    vesk_glyph_set font;
    font.make_synthetic(7, 13);
    vesk_bitmap frame(renderer.panel_size(), renderer.panel_size());
    const int frames = 5000;
    steady::time_point t = steady::now();
    for (int i = 0; i < frames; i++)
        renderer.render(frame, font);
    // Elapsed seconds times 1e6 divided by 5000 frames gives microseconds per frame.
    std::printf("frame_us_s9: %.2f us\n", seconds_since(t) * 1e6 / frames);

    const int parses = 20000;
    t = steady::now();
    // Every parse overwrites the same grid and its result is not checked; only the time counts.
    for (int i = 0; i < parses; i++)
        parse_map_message(message.data(), int(message.size()), grid);
    std::printf("parse_us: %.2f us\n", seconds_since(t) * 1e6 / parses);
    return 0;
}
