// Fuzz target: arbitrary bytes as a block of group status lines. The block
// must parse within its length, give a bounded list whose height fits, and
// draw inside a small bitmap in every option and placement.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/log.h"
#include "draw/vesk_bitmap.h"
#include "draw/vesk_glyph_set.h"
#include "panels/group_display_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    static vesk_glyph_set font;
    static bool made = false;
    if (!made) {
        font.make_synthetic(5, 8);
        made = true;
    }
    // Exactly the input's bytes, with no terminator after them.
    const size_t length = size > 100000 ? 100000 : size;
    char *copy = static_cast<char *>(malloc(length ? length : 1));
    for (size_t i = 0; i < length; i++)
        copy[i] = static_cast<char>(data[i]);
    group_display_model group;
    const bool any = group.update(copy, static_cast<int>(length));
    if (any == group.rows().empty() || static_cast<int>(group.rows().size()) > group_display_model::max_members)
        abort();
    for (const group_entry &g : group.rows())
        if (static_cast<int>(g.name.size()) > group_display_model::name_capacity)
            abort();
    const int height = group.panel_height();
    if (height < 1 || height > 100000)
        abort();
    vesk_bitmap b(61, height);
    for (int option = 0; option < 3; option++)
        for (bool inverted : {false, true})
            for (group_placement p : {group_placement::window_column, group_placement::inside_display}) {
                group.set_options(option, inverted);
                group.set_placement(p);
                group.render(b, font, vesk_rgb(192, 192, 0));
            }
    free(copy);
    return 0;
}
