// The text control without the toolkit: the line store plus the view on it
// (following and frozen scrolling, hit testing, selection and copying, URL
// clicks, colour and frame flashes) and painting into a vesk_bitmap. The wx
// window forwards its events here; tests drive it directly.
#pragma once

#include "draw/vesk_bitmap.h"
#include "draw/vesk_glyph_set.h"
#include "text/vesk_colour_flash.h"
#include "text/line_highlights.h"
#include "text/scrollback_search.h"
#include "text/vesk_line_store.h"
#include "text/vesk_textctrl_host.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct text_position {
    int line = 0, offset = 0;
    bool operator==(const text_position &o) const { return line == o.line && offset == o.offset; }
    bool operator!=(const text_position &o) const { return !(*this == o); }
    bool operator<(const text_position &o) const { return line < o.line || (line == o.line && offset < o.offset); }
};

// Two rings round the text; their colours show whether the view is frozen.
struct frame_settings {
    int inner_width = 1;
    vesk_rgb inner_normal{128, 128, 128}, inner_frozen{192, 0, 0};
    int outer_width = 1;
    vesk_rgb outer_normal{255, 255, 255}, outer_frozen{255, 0, 0};
};

class vesk_textctrl_core {
  public:
    explicit vesk_textctrl_core(vesk_textctrl_host *host);

    // Layout inputs.
    void set_font(const vesk_glyph_set *glyphs, bool compact);
    void set_client_size(int width, int height);
    void set_scrollbar_width(int width) { scrollbar_width = width; }
    void set_linewrap(bool on);
    void set_url_linking(bool on) { url_linking = on; }
    void set_lock_free(bool on) { lock_free = on; }
    void set_frame(bool enabled, bool only_when_frozen);

    // Text.
    void add_text(const char *text);
    void add_text(const char *text, size_t length);
    // The same for a caller that already holds store_mutex() (a parser
    // feeding a whole text block under one lock).
    void add_text_unlocked(const char *text, size_t length);
    void set_colours(const vesk_rgb &foreground, const vesk_rgb &background);
    // The style byte the store's runs of the text added next carry.
    void set_run_style(uint8_t style) { run_style = style; }
    void clear_all();
    void rebuild_lines();

    // View.
    void follow_bottom();
    void freeze_view();
    void scroll_lines(int n);
    void page_up() { scroll_lines(-half_page()); }
    void page_down() { scroll_lines(half_page()); }
    void scrollbar_moved(int thumb_position);
    void update_scrollbar();
    int page() const;
    int half_page() const;

    // Mouse (client coordinates).
    void left_down(int x, int y);
    void motion(int x, int y, bool left_held);
    void left_up(int x, int y);
    void capture_lost();
    void right_down();
    void middle_down();
    void wheel(int rotation);

    text_position translate_xy_to_line_and_offset(int x, int y) const;
    std::string selection_text() const;
    void copy_selection_to_clipboard();
    // Drops the selection (the clipboard keeps what was copied).
    void clear_selection();
    bool url_clicked_on(int line, int offset);

    // Flashes.
    bool parse_colorflash(const char *text);
    void flash();
    void timer_fired(vesk_textctrl_host::timer_id id);

    // Scrollback search: marks every match of the query in view and moves
    // the view to the next match in `direction`, frozen there. A changed
    // query starts again from the newest end.
    search_hit find(const search_query &query, search_direction direction);
    // Drops the marks (the view stays where it is).
    void end_search();
    bool search_active() const { return marks_on; }
    const search_hit &search_current() const { return marks_current; }

    // Words shown in their highlight colour wherever the view shows them
    // (null: none). Call highlights_changed() when the highlights differ.
    void set_highlighter(line_highlighter *h) {
        highlighter = h;
        highlights_changed();
    }
    void highlights_changed() { full_repaint = true; }
    line_highlighter *highlights() const { return highlighter; }

    void paint(vesk_bitmap &surface);
    void request_full_repaint() { full_repaint = true; }

    // Read access for the shell, the ANSI display and tests.
    vesk_line_store &store() { return lines; }
    const vesk_line_store &store() const { return lines; }
    int view_line() const { return view; }
    int last_line() const { return lines.last_line(); }
    bool is_following() const { return following; }
    bool is_frozen() const { return frozen; }
    bool selection_active() const { return sel_active; }
    text_position selection_start() const { return sel_start; }
    text_position selection_end() const { return sel_end; }
    int get_line_height() const { return line_height; }
    vesk_rgb foreground() const { return fg; }
    vesk_rgb background() const { return bg; }
    vesk_rgb paint_background() const { return paint_bg; }
    const frame_settings &current_frame() const { return own_frame ? *own_frame : default_frame; }
    std::mutex &store_mutex() { return mutex; }

    static const vesk_rgb selection_background;
    // Matches of the search in view, and the current one (dark text on it).
    static const vesk_rgb match_background, current_match_background, current_match_foreground;

  private:
    struct text_area {
        int left, top, right, bottom;
    };
    text_area area() const;
    void after_new_lines();
    void render_lines_dropped(uint64_t count);
    void text_added(uint64_t dropped_before);
    void set_selection_end(const text_position &p);
    void finish_selection_event();
    void autoscroll_tick();
    void draw_line(vesk_bitmap &surface, int line, int x, int y, int &drawn);
    void draw_frame(vesk_bitmap &surface);
    // The search's marks on one render line, in render-line offsets.
    void collect_marks(int line);
    // The highlights on one render line, in render-line offsets.
    void collect_highlights(int line);
    void show_render_line(int line);
    void paint_all_rows(vesk_bitmap &surface, int rows);
    void paint_rows_over(vesk_bitmap &surface, int rows);

    vesk_textctrl_host *host;
    vesk_line_store lines;
    std::mutex mutex;
    const vesk_glyph_set *font = nullptr;
    int line_height = 1;
    bool glyphs_fill_rows = false; // every glyph is at least a line high
    int glyph_overhang = 0;        // how far the tallest glyph reaches below its line
    int client_w = 1, client_h = 1, scrollbar_width = 0;
    bool wrap = true, url_linking = true, lock_free = false;
    bool frame_enabled = false, frame_only_frozen = false;

    int view = 0;
    bool following = true, frozen = false;
    uint8_t run_style = 0;
    bool skip_newlines = false;
    vesk_rgb fg{255, 255, 255}, bg{0, 0, 0}, paint_bg{0, 0, 0};

    text_position anchor, sel_end_raw, sel_start, sel_end;
    bool sel_active = false, capturing = false, url_click_consumed = false;
    int autoscroll_speed = 0;

    colour_flash_list flashes;
    int frame_flash_firings = 0;
    frame_settings default_frame;
    std::unique_ptr<frame_settings> own_frame;

    std::vector<int> drawn_widths;
    bool full_repaint = true;

    struct mark {
        uint32_t from, to;
        bool current;
    };
    bool marks_on = false;
    search_query marks_query;
    search_hit marks_current;
    std::vector<mark> marks; // scratch of draw_line

    line_highlighter *highlighter = nullptr;
    // The highlights of the source line drawn last (the rows of one line
    // are drawn one after another), and those of the render line drawn.
    uint64_t highlights_of = UINT64_MAX;
    uint32_t highlights_length = 0;
    std::vector<highlight_span> source_highlights, row_highlights;
};
