// The high-contrast, large-font preset without the toolkit: the look it puts
// on (bright text colours, a larger font, the "contrast" button and
// background themes on a solid background) and the look it takes back off,
// kept packed in one setting so it survives a restart.
#pragma once

struct display_look {
    int font_colours = 0;     // font_colors_setting
    int font_size = 10;       // points
    int button_theme = 1;     // current_theme
    int background_theme = 2; // current_background_theme
    int background_style = 3; // theme_bg_setting
    bool operator==(const display_look &o) const {
        return font_colours == o.font_colours && font_size == o.font_size && button_theme == o.button_theme &&
               background_theme == o.background_theme && background_style == o.background_style;
    }
};

// The theme index of the high-contrast button and background themes.
const int high_contrast_theme = 100;
// The preset's smallest text font size.
const int high_contrast_font_size = 16;

// The preset's look for a player whose look is `from`: never a smaller font.
display_look high_contrast_look(const display_look &from);

// One setting holds the replaced look; -1 when there is none.
int pack_display_look(const display_look &look);
// False for -1 or a value no look packs to.
bool unpack_display_look(int packed, display_look &look);
