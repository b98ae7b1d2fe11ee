// The automap's map message parser and the drawing of what it parsed: any
// bytes must give a grid (or a refusal) and a map drawn inside its bitmap.
#include "panels/automap_drawing.h"
#include "panels/automap_grid.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 8192)
        return 0;
    static automap_terrain_table terrain;
    static bool ready = false;
    if (!ready) {
        terrain.set({0x808080, 0x2060c0, 0x30a030}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
        ready = true;
    }
    automap_grid grid;
    parse_map_message(reinterpret_cast<const char *>(data), int(size), grid);
    static vesk_bitmap map(23 * 5 + 1, 23 * 5 + 1);
    const vesk_rgb black;
    map.Clear(&black);
    automap_draw_passes(map, automap_draw_input{grid, terrain, 5});
    return 0;
}
