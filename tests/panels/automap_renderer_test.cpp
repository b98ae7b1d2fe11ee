// The automap model: scrolling and transitions step by step on the test
// clock, the pending list and its speed-up, wall bumps, the compass and
// click-to-walk, zoom, and the picture.
#include "draw/vesk_glyph_set.h"
#include "panels/automap_gl_config.h"
#include "panels/automap_renderer.h"
#include "tests/core/log_capture.h"
#include "tests/core/manual_clock.h"
#include "tests/panels/automap_message.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// A host that records each callback: walk commands in order, wall bumps and refreshes as counts,
// and every new cell size announced.
struct recording_host : automap_host {
    std::vector<std::string> walks;
    int bumps = 0, refreshes = 0;
    std::vector<int> sizes;
    void walk(const char *d) override { walks.push_back(d); }
    void wall_bump() override { bumps++; }
    void cell_size_changed(int s) override { sizes.push_back(s); }
    void refresh() override { refreshes++; }
};

// Counts pixels equal to c over the inclusive rectangle x0..x1, y0..y1.
int count_colour(const vesk_bitmap &b, const vesk_rgb &c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            n += b.rgb_at(x, y) == c;
    return n;
}

// The centre room (11, 11) gets the given terrain and seed 9. The room north of it, (11, 9), gets
// terrain 1 and seed 4, so maps differ only where a test asks.
std::string map_text(char move, int centre_terrain = 0, const char *tail = "") {
    automap_message m;
    m.move = move;
    m.tail = tail;
    m.room(11, 11, centre_terrain, 0, 9).room(11, 9, 1, 0, 4);
    return m.text();
}

// Renderer at cell size 9 with three main colours (grey, blue and near-white) and every dark and
// light left 0 to be derived. Playing is on, so each map is drawn as it arrives.
struct fixture {
    recording_host host;
    automap_renderer map{host, 9};
    fixture() {
        map.set_terrain_table({0x808080, 0x2060c0, 0xf0f0f0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
        map.set_playing(true);
    }
    void show(const std::string &t) { map.queue_socket_data(t.data(), int(t.size())); }
    // Steps until the map rests; the count.
    int settle(int limit = 100) {
        int n = 0;
        // Stops when the map rests or after limit steps, so a map that never rests fails the count
        // checks instead of hanging.
        while (map.animating() && n < limit) {
            map.animation_step();
            n++;
        }
        return n;
    }
};

// A move starts the map displaced by two 9-pixel cells, 18 pixels, which then scroll back to 0.
// North starts at y +18 and east at x -18; diagonals combine both. Even '@' reports animating
// right after the message, though it has no offset to scroll.
TEST(AutomapRenderer, EachMoveDisplacesTheMapByTwoCells) {
    struct row {
        char move;
        int x, y;
    } rows[] = {{'A', 0, 18},    {'B', -18, 0},  {'C', 0, -18}, {'D', 18, 0}, {'E', -18, 18},
                {'F', -18, -18}, {'G', 18, -18}, {'H', 18, 18}, {'@', 0, 0}};
    for (const row &r : rows) {
        fixture f;
        f.show(map_text(r.move));
        EXPECT_EQ(f.map.x_offset(), r.x) << r.move;
        EXPECT_EQ(f.map.y_offset(), r.y) << r.move;
        EXPECT_TRUE(f.map.animating());
        // Each step moves (9 + 0..2) / 3 = 2 or 3 pixels: 18 pixels take 6 to 9.
        int steps = f.settle();
        // Only moving rows check the step count; '@' rests after however many steps its animation
        // takes.
        if (r.x || r.y) {
            EXPECT_GE(steps, 6) << r.move;
            EXPECT_LE(steps, 9) << r.move;
        }
        EXPECT_EQ(f.map.x_offset(), 0);
        EXPECT_EQ(f.map.y_offset(), 0);
        EXPECT_FALSE(f.map.animating());
    }
}

TEST(AutomapRenderer, StepsComeFromTheClockTwentyMillisecondsApart) {
    manual_clock clock;
    fixture f;
    // animation_tick runs steps from the time elapsed, one per 20 ms.
    f.map.animation_tick(clock.ms()); // the first tick runs one step
    f.show(map_text('A'));
    const int start = f.map.y_offset();
    clock.advance_ms(19);
    f.map.animation_tick(clock.ms());
    EXPECT_EQ(f.map.y_offset(), start); // not yet due
    clock.advance_ms(1);
    f.map.animation_tick(clock.ms());
    const int one = f.map.y_offset();
    EXPECT_LT(one, start);
    EXPECT_GE(one, start - 3);
    // 40 ms later two steps are due, each of 2 or 3 pixels, so the offset falls a further 4 to 6.
    clock.advance_ms(40); // two steps due
    f.map.animation_tick(clock.ms());
    EXPECT_LE(f.map.y_offset(), one - 4);
    EXPECT_GE(f.map.y_offset(), one - 6);
    // A stall of a second catches up five steps, not fifty.
    f.show(map_text('@'));
    // A fresh fixture starts its own timing at the current clock.
    fixture g;
    g.map.animation_tick(clock.ms());
    g.show(map_text('A'));
    clock.advance_ms(1000);
    g.map.animation_tick(clock.ms());
    // After a 1000 ms gap at most five steps run: 18 pixels minus five steps of 2 to 3 pixels
    // leaves 3 to 8.
    EXPECT_GE(g.map.y_offset(), 18 - 5 * 3);
    EXPECT_LE(g.map.y_offset(), 18 - 5 * 2);
}

TEST(AutomapRenderer, BacklogSpeedsTheScrollUpAndBackDown) {
    fixture f;
    for (char c : std::string("ABCDA"))
        f.show(map_text(c));
    // The first of five maps is shown at once and four wait.
    EXPECT_EQ(f.map.pending(), 4); // the first was shown at once
    std::vector<int> speeds;
    int guard = 0;
    while (f.map.animating() && guard++ < 200) {
        int before = f.map.pending();
        f.map.animation_step();
        // speed_up() is sampled each time a step takes a map off the pending list, giving 1, 2, 1,
        // 1. It reads 0 once all are drained.
        if (f.map.pending() != before)
            speeds.push_back(f.map.speed_up());
    }
    EXPECT_EQ(speeds, (std::vector<int>{1, 2, 1, 1}));
    EXPECT_EQ(f.map.speed_up(), 0);
    EXPECT_EQ(f.map.pending(), 0);
}

TEST(AutomapRenderer, PendingListIsBoundedAndDropsTheOldest) {
    log_capture log(1);
    fixture f;
    f.show(map_text('A'));
    // pending_limit + 5 quiet maps after the moving one overflow the list by five. Each overflow
    // drops the oldest waiting map and logs it.
    const int total = automap_renderer::pending_limit + 5;
    for (int i = 0; i < total; i++)
        f.show(map_text('@', i % 3));
    EXPECT_EQ(f.map.pending(), automap_renderer::pending_limit);
    EXPECT_EQ(f.map.dropped(), 5);
    EXPECT_TRUE(log.contains("the oldest dropped"));
    // The newest waits last: draining ends with its map.
    f.settle(10000);
    // Terrains cycle 0, 1, 2 with i, so the newest map (i = total - 1) has terrain (total - 1) %
    // 3. Finding it on the grid shows that map was drawn last.
    EXPECT_EQ(f.map.grid().at(11, 11, automap_grid::terrain), (total - 1) % 3);
    // A queued map over the limit is cut (and then refused as too long).
    log_capture log2(2);
    f.show(map_text('A'));
    // 5000 extra bytes exceed the queue's size limit. The log reports the full length, the queued
    // copy is cut, and its parse is then refused as too long.
    std::string big = map_text('B') + std::string(5000, 'x');
    f.show(big);
    EXPECT_TRUE(log2.contains("queue_socket_data() - automap too big, got len " + std::to_string(big.size())));
    f.settle();
    EXPECT_NE(f.map.last_parse().refused, nullptr);
    // The refused 'B' brings no move, so x stays 0 after 'A' scrolls out.
    EXPECT_EQ(f.map.x_offset(), 0);
}

// Tail 'A' starts a transition at step 1 that climbs one per animation_step to 9 and then ends at
// 0. 'B' runs the same nine steps down from 9. Each case records ten values, the first read right
// after show().
TEST(AutomapRenderer, TransitionsOpenAndClose) {
    fixture f;
    f.show(map_text('@', 0, "A"));
    std::vector<int> steps = {f.map.transition_step()};
    while (f.map.transition_step() != 0 && steps.size() < 20) {
        f.map.animation_step();
        steps.push_back(f.map.transition_step());
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    fixture g;
    g.show(map_text('@', 0, "B"));
    steps = {g.map.transition_step()};
    while (g.map.transition_step() != 0 && steps.size() < 20) {
        g.map.animation_step();
        steps.push_back(g.map.transition_step());
    }
    EXPECT_EQ(steps, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // A message during a transition waits for it.
    fixture h;
    // While a transition runs, a new map goes to the pending list instead of being shown.
    h.show(map_text('@', 0, "A"));
    h.show(map_text('A'));
    EXPECT_EQ(h.map.pending(), 1);
}

// A failed walk jolts the map 6 pixels and then settles back. Direction 0 gives y -6, 1 gives x
// +6, 2 gives y +6, 3 gives x -6, and 4 to 7 give the diagonal pairs. Direction 8, negatives,
// INT_MIN and 1000 do nothing and call no wall bump.
TEST(AutomapRenderer, WalkFailJoltsOnlyWhenIdleAndForDirectionsZeroToSeven) {
    struct row {
        int direction;
        int x, y;
        bool bump;
    } rows[] = {{0, 0, -6, true},
                {1, 6, 0, true},
                {2, 0, 6, true},
                {3, -6, 0, true},
                {4, 6, -6, true},
                {5, 6, 6, true},
                {6, -6, 6, true},
                {7, -6, -6, true},
                {8, 0, 0, false},
                {-1, 0, 0, false},
                {-2147483647 - 1, 0, 0, false},
                {1000, 0, 0, false}};
    for (const row &r : rows) {
        fixture f;
        f.map.walk_fail(r.direction);
        EXPECT_EQ(f.map.x_offset(), r.x) << r.direction;
        EXPECT_EQ(f.map.y_offset(), r.y) << r.direction;
        EXPECT_EQ(f.host.bumps, r.bump ? 1 : 0) << r.direction;
        f.settle();
        EXPECT_EQ(f.map.y_offset(), 0);
    }
    fixture f;
    f.show(map_text('A'));
    // During the 18-pixel scroll from 'A', walk_fail leaves both the offset and the bump count
    // untouched.
    f.map.walk_fail(0); // during a scroll: nothing
    EXPECT_EQ(f.map.y_offset(), 18);
    EXPECT_EQ(f.host.bumps, 0);
}

TEST(AutomapRenderer, PointerDirectionsAndClickToWalk) {
    fixture f;
    // At cell 9: P = 18 * 9 + 3 = 165 and b = 82. The arrow distance is a = 41 * 165 / 100 = 67
    // and the diagonal is m = 71 * 67 / 100 = 47. (b + 10, b - 10) sends nothing while (b + 11, b)
    // is already east. At dx 40 the east/southeast split lies between slopes 16 / 40 and 17 / 40.
    // The right-hand corners give up and down.
    const int P = f.map.panel_size(), b = P / 2, s = 9; // P = 165
    const int a = 41 * P / 100, m = 71 * a / 100;
    struct row {
        int x, y;
        const char *sent; // null: nothing
    } rows[] = {
        {b, b - a, "north"},
        {b, b + a, "south"},
        {b + a, b, "east"},
        {b - a, b, "west"},
        {b + m, b - m, "northeast"},
        {b - m, b - m, "northwest"},
        {b + m, b + m, "southeast"},
        {b - m, b + m, "southwest"},
        {P - 1, 0, "up"},
        {84 * P / 100, 16 * P / 100, "up"},
        {P - 1, P - 1, "down"},
        {84 * P / 100, 84 * P / 100, "down"},
        {b, b, nullptr},
        {b + s + 1, b - s - 1, nullptr},
        {b + s + 2, b, "east"},
        {b + 40, b + 16, "east"},
        {b + 40, b + 17, "southeast"},
        {b + 40, b - 16, "east"},
        {b + 40, b - 17, "northeast"},
    };
    for (const row &r : rows) {
        f.host.walks.clear();
        // left_click returns the command it sent, the same string passed once to host.walk; it
        // returns null when nothing is sent.
        const char *sent = f.map.left_click(r.x, r.y);
        if (r.sent) {
            ASSERT_NE(sent, nullptr) << r.x << "," << r.y;
            EXPECT_STREQ(sent, r.sent) << r.x << "," << r.y;
            EXPECT_EQ(f.host.walks, (std::vector<std::string>{r.sent}));
        } else {
            EXPECT_EQ(sent, nullptr) << r.x << "," << r.y;
            EXPECT_TRUE(f.host.walks.empty());
        }
    }
    // Hover changes refresh; leaving clears it; nothing while not playing.
    f.map.pointer_moved(b + a, b);
    EXPECT_EQ(f.map.hovered(), automap_direction::east);
    int before = f.host.refreshes;
    // pointer_moved returns false and does not refresh while the hovered direction stays east.
    EXPECT_FALSE(f.map.pointer_moved(b + a, b + 1));
    EXPECT_EQ(f.host.refreshes, before);
    f.map.pointer_left();
    EXPECT_EQ(f.map.hovered(), automap_direction::none);
    // Once not playing, clicks send nothing.
    f.map.set_playing(false);
    f.host.walks.clear();
    EXPECT_EQ(f.map.left_click(b + a, b), nullptr);
    EXPECT_TRUE(f.host.walks.empty());
}

// Sizes move by 2, from 5 up to the top of 399. set_cell_size raises 2, -7 and 1 to 5, and from 9
// a request of 8 leaves 9. The panel is 18 * size + 3 and the map bitmap 23 * size + 1 wide. Only
// a real change calls cell_size_changed, and just once.
TEST(AutomapRenderer, ZoomStaysWithinTheOptionsRange) {
    struct row {
        int from;
        const char *op;
        int arg;
        int to;
    } rows[] = {
        {5, "out", 0, 5},   {7, "out", 0, 5}, {9, "in", 0, 11},  {9, "set", 8, 9},
        {9, "set", 13, 13}, {9, "set", 2, 5}, {9, "set", -7, 5}, {11, "set", 1, 5},
    };
    for (const row &r : rows) {
        recording_host host;
        automap_renderer map(host, r.from);
        ASSERT_EQ(map.cell_size(), r.from);
        std::string op = r.op;
        if (op == "in")
            map.zoom_in();
        else if (op == "out")
            map.zoom_out();
        else
            map.set_cell_size(r.arg);
        EXPECT_EQ(map.cell_size(), r.to) << r.from << " " << r.op << " " << r.arg;
        EXPECT_EQ(map.panel_size(), 18 * r.to + 3);
        if (r.to != r.from) {
            EXPECT_EQ(host.sizes, (std::vector<int>{r.to}));
            EXPECT_EQ(map.map_bitmap()->width(), 23 * r.to + 1);
        } else {
            EXPECT_TRUE(host.sizes.empty());
        }
    }
    recording_host host;
    EXPECT_EQ(automap_renderer(host, 1).cell_size(), 5); // a small saved size is raised
    // The top: 399, the largest odd size the option (1..400) accepts. Each
    // size there is a 336 MB map, so one renderer walks it.
    automap_renderer big(host, 397);
    // At 399 the map is 23 * 399 + 1 = 9178 pixels square: 84,235,684 pixels at four bytes each,
    // about 336 MB.
    EXPECT_TRUE(big.zoom_in());
    EXPECT_EQ(big.cell_size(), 399);
    EXPECT_FALSE(big.zoom_in());
    // 400 is even and 2147483647 is past the top; both fail and leave 399.
    EXPECT_FALSE(big.set_cell_size(400));
    EXPECT_FALSE(big.set_cell_size(2147483647));
    EXPECT_EQ(big.cell_size(), 399);
}

#if defined(__SANITIZE_ADDRESS__)
// Set when building under the address sanitizer, detected through GCC's __SANITIZE_ADDRESS__ or
// Clang's __has_feature.
#define PALVENT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PALVENT_ASAN 1
#endif
#endif

// In a child process: under an address-space limit too small for the
// largest map (9178 x 9178 pixels, 336 MB) the map is not drawn, the render
// is black and the failure is logged once. Exit code 0 when all holds.
[[maybe_unused]] int failed_allocation_child() {
    log_capture log(1);
    recording_host host;
    automap_renderer map(host, 9);
    map.set_playing(true);
    rlimit old;
    getrlimit(RLIMIT_AS, &old);
    // The hard limit is copied from getrlimit; only the soft limit drops, to 200 << 20 =
    // 209,715,200 bytes, below the 336 MB a 399 map needs.
    rlimit limit = old;
    limit.rlim_cur = rlim_t(200) << 20;
    setrlimit(RLIMIT_AS, &limit);
    // Raising the size to 399 needs the 9178-pixel bitmap under that limit.
    map.set_cell_size(399);
    map.zoom_in();
    std::string t = map_text('A');
    map.queue_socket_data(t.data(), int(t.size()));
    vesk_bitmap out(50, 50);
    vesk_glyph_set font;
    map.render(out, font);
    const std::string text = log.text();
    const size_t first = text.find("no memory for a map");
    // once means the message is found and no second copy follows it.
    const bool once = first != std::string::npos && text.find("no memory for a map", first + 1) == std::string::npos;
    const bool black = out.rgb_at(25, 25) == vesk_rgb(0, 0, 0);
    const bool empty = !map.map_bitmap()->has_pixels();
    return once && black && empty ? 0 : 1;
}

TEST(AutomapRendererDeathTest, AFailedMapBitmapDrawsNothingAndSaysSoOnce) {
#ifdef PALVENT_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_EXIT runs failed_allocation_child in a child process, so the lowered address-space
    // limit never reaches the test binary. The threadsafe style re-runs the binary for the child
    // instead of forking the running process.
    EXPECT_EXIT(std::exit(failed_allocation_child()), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(AutomapRenderer, PictureMarkerCompassAndTransitionSquares) {
    fixture f;
    vesk_glyph_set font;
    font.make_synthetic(5, 8);
    const int P = f.map.panel_size(), b = P / 2;
    vesk_bitmap out(P, P);
    // The north and east exits are open; south and west stay closed.
    f.map.set_exits(exit_north | exit_east);
    f.show(map_text('@', 0));
    f.map.render(out, font);
    // Grey room (128 < 176): the marker is white; a bright room gives black.
    EXPECT_EQ(out.rgb_at(b, b), vesk_rgb(255, 255, 255));
    f.show(map_text('@', 2));
    f.map.render(out, font);
    EXPECT_EQ(out.rgb_at(b, b), vesk_rgb(0, 0, 0));
    // The 15 by 15 square around the centre holds over 100 pixels of the bright room's main
    // colour.
    EXPECT_GT(count_colour(out, vesk_rgb(240, 240, 240), b - 7, b - 7, b + 7, b + 7), 100); // the room
    // Arrows: the shaft of an open exit's arrow is dark green, of a closed
    // one dark grey; hovered and open, bright green.
    const int a = 41 * P / 100;
    // b + 3 and a - 7 place the probes on the shafts of the north and south arrows.
    EXPECT_EQ(out.rgb_at(b + 3, b - a + 7), vesk_rgb(32, 64, 32)); // N, open
    EXPECT_EQ(out.rgb_at(b + 3, b + a - 7), vesk_rgb(32, 32, 32)); // S, closed
    f.map.pointer_moved(b, b - a);
    f.map.render(out, font);
    EXPECT_EQ(out.rgb_at(b + 3, b - a + 7), vesk_rgb(64, 160, 64));
    f.map.set_compass(false);
    f.map.render(out, font);
    // With the compass off, the north arrow's pixel shows the black beyond the drawn rooms.
    EXPECT_EQ(out.rgb_at(b + 3, b - a + 7), vesk_rgb(0, 0, 0)); // no room there
    // Transition step 1: white squares round the centre, nothing else.
    f.show(map_text('@', 0, "A"));
    f.map.render(out, font);
    // (b - 9, b - 9) is one cell width off the centre on both axes.
    EXPECT_EQ(out.rgb_at(b - 9, b - 9), vesk_rgb(255, 255, 255));
    EXPECT_EQ(out.rgb_at(b, b), vesk_rgb(0, 0, 0));
    // Not playing: black.
    f.map.set_playing(false);
    f.map.render(out, font);
    EXPECT_EQ(out.rgb_at(b - 9, b - 9), vesk_rgb(0, 0, 0));
}

TEST(AutomapRenderer, ResetClearsGridOffsetsAndBacklog) {
    fixture f;
    f.show(map_text('A'));
    f.show(map_text('B'));
    // reset_map runs while the scroll from 'A' is under way and 'B' waits. It must drop the
    // pending map, zero the offsets, clear the grid and reset speed_up.
    f.map.reset_map();
    EXPECT_EQ(f.map.pending(), 0);
    EXPECT_EQ(f.map.y_offset(), 0);
    EXPECT_TRUE(f.map.grid() == automap_grid());
    EXPECT_EQ(f.map.speed_up(), 0);
}

TEST(AutomapRenderer, MapsBeforeThePlayingStateAreDrawnWhenItBegins) {
    recording_host host;
    automap_renderer map(host, 9);
    map.set_terrain_table({0x808080}, {0}, {0}, {0});
    std::string t = map_text('@');
    map.queue_socket_data(t.data(), int(t.size()));
    const vesk_rgb grey(128, 128, 128);
    // c = 11 * 9 + 5 = 104 is the centre pixel of room (11, 11) at cell size 9. None of the 225
    // pixels around it are grey before playing begins; over 200 are after.
    const int c = 11 * 9 + 5;
    EXPECT_EQ(count_colour(*map.map_bitmap(), grey, c - 7, c - 7, c + 7, c + 7), 0);
    map.set_playing(true);
    EXPECT_GT(count_colour(*map.map_bitmap(), grey, c - 7, c - 7, c + 7, c + 7), 200);
}

TEST(AutomapDisplay, TitleBarAndFrame) {
    vesk_glyph_set font;
    font.make_synthetic(5, 8);
    vesk_bitmap out(60, 80);
    automap_title_state st;
    st.frame_colour = vesk_rgb(192, 192, 0);
    st.playing = true;
    st.area_name = "Crossroads";
    out.Clear(&st.frame_colour);
    draw_automap_display(out, font, st);
    // Rows 0 and 21 at x = 10 keep the frame colour, while the corners (0, 0) and (59, 79) end up
    // black.
    EXPECT_EQ(out.rgb_at(10, 0), st.frame_colour);
    EXPECT_EQ(out.rgb_at(10, 21), st.frame_colour);
    EXPECT_EQ(out.rgb_at(0, 0), vesk_rgb(0, 0, 0));
    EXPECT_EQ(out.rgb_at(59, 79), vesk_rgb(0, 0, 0));
    // Glyph ink blends to 254 at full coverage: count white-ish and red-ish
    // pixels of the title bar.
    auto count = [&](bool red) {
        int n = 0;
        for (int y = 1; y < 21; y++)
            for (int x = 1; x < 59; x++) {
                vesk_rgb c = out.rgb_at(x, y);
                n += red ? (c.r > 200 && c.g < 140 && c.g > 100) : (c.r > 200 && c.g > 200 && c.b > 200);
            }
        return n;
    };
    // The counts sample rows 1 to 20 and columns 1 to 58 of the title bar: white-ish text in
    // normal play, red-ish in combat.
    EXPECT_GT(count(false), 0);
    EXPECT_EQ(count(true), 0);
    st.combat = true;
    draw_automap_display(out, font, st);
    EXPECT_GT(count(true), 0);
    EXPECT_EQ(count(false), 0);
    // flash 1 paints the frame white, and flash 2 paints it black.
    st.flash = 1;
    draw_automap_display(out, font, st);
    EXPECT_EQ(out.rgb_at(10, 0), vesk_rgb(255, 255, 255));
    st.flash = 2;
    draw_automap_display(out, font, st);
    EXPECT_EQ(out.rgb_at(10, 0), vesk_rgb(0, 0, 0));
}

} // namespace

namespace {

// After start(), 19 calls to fire() return true, with states alternating from 1. The twentieth
// returns false and leaves state 0.
TEST(AutomapDisplay, FlashAlternatesForTwentyFirings) {
    automap_flash f;
    f.start();
    std::string states;
    while (f.fire())
        states += char('0' + f.state);
    EXPECT_EQ(states, "1212121212121212121");
    EXPECT_EQ(f.state, 0);
}

// Each candidate configuration is checked with the given predicate and logged as success or
// failure. The preferred one is stored for gl_preferred_attributes() and the call returns 1. When
// none passes, it returns 0 with an empty list and an error. Software drawing refuses sample
// buffers 1 with 9 samples and depth 32, and accepts the plain list.
TEST(AutomapGlConfig, SoftwareDrawingPrefersThePlainFormatAndLogsEachAnswer) {
    log_capture log(3);
    EXPECT_EQ(autodetect_gl_config(software_drawing_supports), 1);
    EXPECT_EQ(gl_preferred_attributes(), (std::vector<int>{gl_rgba, gl_double_buffer, gl_end}));
    EXPECT_TRUE(log.contains(
        "autodetect_gl_config() - failure for sample buffers 1, supersample count 9, depth buffer 32.\n"));
    EXPECT_TRUE(log.contains(
        "autodetect_gl_config() - success for sample buffers 0, supersample count 0, depth buffer 0. (preferred)\n"));
    // A display with depth buffers but no multisampling prefers 32 bits.
    auto depth_only = [](const std::vector<int> &a) {
        // Scans every position except the last, keys and values alike, and refuses any list naming
        // sample buffers or samples.
        for (size_t i = 0; i + 1 < a.size(); i++)
            if (a[i] == gl_sample_buffers || a[i] == gl_samples)
                return false;
        return true;
    };
    EXPECT_EQ(autodetect_gl_config(depth_only), 1);
    EXPECT_EQ(gl_preferred_attributes(), (std::vector<int>{gl_rgba, gl_double_buffer, gl_depth, 32, gl_end}));
    log.clear();
    EXPECT_EQ(autodetect_gl_config([](const std::vector<int> &) { return false; }), 0);
    EXPECT_TRUE(gl_preferred_attributes().empty());
    EXPECT_TRUE(log.contains("Error in autodetect_gl_config() - no valid configurations found.\n"));
    // gl_attribute_list starts with rgba and double buffer, then gives sample buffers, samples and
    // depth each followed by its value, and ends with gl_end.
    EXPECT_EQ(gl_attribute_list({1, 4, 16}), (std::vector<int>{gl_rgba, gl_double_buffer, gl_sample_buffers, 1,
                                                               gl_samples, 4, gl_depth, 16, gl_end}));
}

} // namespace
