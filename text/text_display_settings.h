// The character settings the text display reads, with their defaults. The
// character configuration fills one of these and hands it to the displays;
// nothing here reads files.
#pragma once

struct text_display_settings {
    int font_size = 9;           // text font point size (fixed-pitch family)
    int compact_mode = 0;        // compact text font: one pixel less line height
    int url_hotlinking = 1;      // clickable links
    int mw_scrollbar_enable = 1; // scroll bar of the main display
    int font_colors_setting = 0; // ANSI palette: 0 default, 1 bright, 2 ZMud, 3 GMud
    int colorflash_enable = 1;   // colour flash events
    int linewrap = 1;            // wrap long lines at the window's width
};
