// Palette tables and lookups.
#include "text/vesk_ansi_palette.h"

#include "core/log.h"

#include <atomic>

namespace {

// Rows by setting 0 default, 1 bright, 2 ZMud, 3 GMud.
const uint32_t palettes[4][24] = {
    {0x606060, 0xa0a0a0, 0xffffff, 0x550000, 0xaa0000, 0xff5555, 0x774000, 0xaa8800,
     0xffff55, 0x005500, 0x00aa00, 0x55ff55, 0x008060, 0x0080aa, 0x40ffff, 0x000088,
     0x0000cc, 0x5050ff, 0x550088, 0xaa00cc, 0xff40ff, 0x606060, 0xa0a0a0, 0xffffff},
    {0x404040, 0xcccccc, 0xffffff, 0x800000, 0xcc0000, 0xff8080, 0x808000, 0xcccc00,
     0xffff80, 0x008000, 0x00cc00, 0x80ff80, 0x008080, 0x00cccc, 0x80ffff, 0x000080,
     0x0000cc, 0x8080ff, 0x800080, 0xcc00cc, 0xff80ff, 0x404040, 0xcccccc, 0xffffff},
    {0x404040, 0x808080, 0xffffff, 0x400000, 0x800000, 0xff0000, 0x404000, 0x808000,
     0xffff00, 0x008000, 0x00b300, 0x00ff00, 0x004040, 0x008080, 0x00ffff, 0x000040,
     0x000080, 0x0000ff, 0x400040, 0x800080, 0xff00ff, 0x404040, 0x808080, 0xffffff},
    {0x404040, 0xffffff, 0x808080, 0x400000, 0x800000, 0xff0000, 0x404000, 0x808000,
     0xffff00, 0x008000, 0x00b300, 0x00ff00, 0x004040, 0x008080, 0x00ffff, 0x000040,
     0x000080, 0x0000ff, 0x400040, 0x800080, 0xff00ff, 0x404040, 0xffffff, 0x808080},
};

// First palette entry (the dim form) of each colour code 49..55.
const int code_base[7] = {3, 9, 6, 15, 18, 12, 0};
const char *const code_names[7] = {"red", "green", "yellow", "blue", "purple", "cyan", "white"};

// The palette choice for new text; ansi_palette_select stores only 0..3 here, and
// ansi_palette_current reads it back, atomically across threads.
std::atomic<int> current_setting{0};

// Gives the offset inside a three-entry colour group: 0 dim, 1 normal, 2 bright. Bright wins when
// both flags are set, so ansi_bright|ansi_dim gives 2.
int shade(int flags) { return (flags & ansi_bright) ? 2 : (flags & ansi_dim) ? 0 : 1; }

} // namespace

const char *const ansi_palette_entry_names[21] = {
    "dwhite", "white", "bwhite", "dred",  "red",   "bred", "dyellow", "yellow",  "byellow", "dgreen", "green",
    "bgreen", "dcyan", "cyan",   "bcyan", "dblue", "blue", "bblue",   "dpurple", "purple",  "bpurple"};

bool ansi_colour_code_valid(int code) { return code == 0 || (code >= 49 && code <= 55); }

int ansi_palette_index(int flags, int code) {
    // The default colour has its own group at entries 21..23: plain text (flags 0) gives 22.
    if (code == 0)
        return 21 + shade(flags);
    if (code < 49 || code > 55)
        return -1;
    // Example: blue (52) with ansi_dim gives code_base[3] + 0 = 15, the "dblue" entry.
    return code_base[code - 49] + shade(flags);
}

uint32_t ansi_palette_rgb(int setting, int index) {
    // An unknown setting falls back to the default row rather than failing.
    if (setting < 0 || setting > 3)
        setting = 0;
    // Any index outside 0..23, including the -1 for a bad code, gives 0.
    return index >= 0 && index < 24 ? palettes[setting][index] : 0;
}

vesk_rgb ansi_colour(int setting, int flags, int code) {
    // A bad code reaches ansi_palette_rgb as index -1, so it comes out as packed 0.
    return vesk_rgb::from_packed(ansi_palette_rgb(setting, ansi_palette_index(flags, code)));
}

void ansi_palette_select(int setting) { current_setting = setting >= 0 && setting <= 3 ? setting : 0; }

int ansi_palette_current() { return current_setting; }

const char *ansi_palette_name(int setting) {
    switch (setting) {
    case 1:
        return "bright";
    case 2:
        return "ZMud-style";
    case 3:
        return "GMud-style";
    default:
        return "default";
    }
}

const char *ansi_palette_change_message(int setting) {
    switch (setting) {
    case 1:
        return "Future text will now use bright ansi colors.";
    case 2:
        return "Future text will now use ZMud-style ansi colors.";
    case 3:
        return "Future text will now use GMud-style ansi colors.";
    default:
        return "Future text will now use default ansi colors.";
    }
}

const char *ansi_html_class(int flags, int code) {
    // The default code borrows the white group, because the 21 class names have no default
    // entries; bright default gives "bwhite".
    const int c = code == 0 ? 55 : code;
    if (c < 49 || c > 55) {
        // The line is logged only at verbose levels, but "bogus" is returned either way.
        if (log_level >= 2)
            log_printf("error in render_get_html_color() - bad color '%d'?\n", code);
        return "bogus";
    }
    return ansi_palette_entry_names[code_base[c - 49] + shade(flags)];
}
