/*
 * Checks the popup helpers through tables of cases, each with its expected result: the words of
 * the options string, the window size from cells or a saved size, whether a popup is kept or moved
 * when it opens, the registry that orders bar buttons and hands out menu ids, and the place of
 * each bar button. Each registry test builds a fresh popup_registry with ids 96 to 111 and adds
 * names in a fixed order, so every expected order and id follows from that order.
 */
#include "panels/popup_model.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Words match whole and in any case, and any whitespace separates them. Null and empty strings
// leave every flag off, and "nowrapper" or the split "menu only" set nothing.
TEST(PopupOptionsTest, WordsInAnyCase) {
    struct row {
        const char *options;
        bool noscroll, nowrap, menuonly;
    } rows[] = {
        {"", false, false, false},
        {nullptr, false, false, false},
        {"nowrap menuonly", false, true, true},
        {"NoScroll\tNOWRAP\nMenuOnly", true, true, true},
        {"nowrapper menu only", false, false, false},
        {"  noscroll  ", true, false, false},
    };
    for (const row &r : rows) {
        popup_options o = parse_popup_options(r.options);
        EXPECT_EQ(o.noscroll, r.noscroll) << (r.options ? r.options : "null");
        EXPECT_EQ(o.nowrap, r.nowrap) << (r.options ? r.options : "null");
        EXPECT_EQ(o.menuonly, r.menuonly) << (r.options ? r.options : "null");
    }
}

// With the 8 x 16 cells passed below, the rows expect width = columns * 8 and height = lines * 16
// + 8, so 40 x 8 cells give 320 x 136. Counts of 0 or less fall back to 80 x 24. A saved size is
// used only when both sides are positive. Every result is clipped to the 1920 x 1040 work area,
// also for INT_MAX, where the products would overflow int.
TEST(PopupSizeTest, CellsSavedSizesAndTheWorkArea) {
    const popup_area work{0, 0, 1920, 1040};
    struct row {
        const char *name;
        int saved_w, saved_h, columns, lines;
        int expected_w, expected_h;
    } rows[] = {
        {"defaults for 0 and -5", 0, 0, 0, -5, 80 * 8, 24 * 16 + 8},
        {"cells", 0, 0, 40, 8, 320, 136},
        {"saved size wins", 500, 300, 40, 8, 500, 300},
        {"half a saved size is no size", 500, 0, 40, 8, 320, 136},
        {"huge cell counts do not wrap", 0, 0, INT_MAX, INT_MAX, 1920, 1040},
        {"huge saved size", INT_MAX, INT_MAX, 40, 8, 1920, 1040},
        {"negative saved size", -5, -5, 10, 2, 80, 40},
    };
    for (const row &r : rows) {
        int w = 0, h = 0;
        popup_window_size(r.saved_w, r.saved_h, r.columns, r.lines, 8, 16, work, &w, &h);
        EXPECT_EQ(w, r.expected_w) << r.name;
        EXPECT_EQ(h, r.expected_h) << r.name;
    }
    // An empty work area still yields a 1 x 1 window, not zero.
    int w = 0, h = 0;
    popup_window_size(0, 0, 40, 8, 8, 16, popup_area{0, 0, 0, 0}, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

// With width 400 on a 1920 x 1080 screen, x is kept from -199 to 1719 and y from 0 to 1059. A
// coordinate outside its range is reset to 48, and the call returns true exactly when it moved the
// popup.
TEST(PopupPositionTest, OpeningBringsAPopupBackOnTheScreen) {
    struct row {
        int x, y, width;
        int expected_x, expected_y;
    } rows[] = {
        {-500, 100, 400, 48, 100},                                // -500 < 1 - 200
        {-199, 100, 400, -199, 100},                              // 1 - 200 = -199 is the last kept
        {-200, 100, 400, 48, 100},   {1719, 100, 400, 1719, 100}, // 1920 - 200 = 1720 is the first refused
        {1720, 100, 400, 48, 100},   {300, -1, 400, 300, 48},
        {300, 1059, 400, 300, 1059}, // 1080 - 20 = 1060 is the first refused
        {300, 1060, 400, 300, 48},   {INT_MAX, INT_MIN, 400, 48, 48},
    };
    for (const row &r : rows) {
        int x = r.x, y = r.y;
        EXPECT_EQ(popup_open_position(&x, &y, r.width, 1920, 1080), r.x != r.expected_x || r.y != r.expected_y);
        EXPECT_EQ(x, r.expected_x) << r.x << "," << r.y;
        EXPECT_EQ(y, r.expected_y) << r.x << "," << r.y;
    }
}

// Turns entry pointers into their names, so a whole order can be checked in one comparison.
std::vector<std::string> names(const std::vector<popup_entry *> &entries) {
    std::vector<std::string> out;
    for (const popup_entry *e : entries)
        out.push_back(e->name);
    return out;
}

TEST(PopupRegistryTest, OrderOfButtonsAndControlDigits) {
    popup_registry r(96, 111);
    ASSERT_NE(r.add("notes", false), nullptr);
    ASSERT_NE(r.add("map", false), nullptr);
    ASSERT_NE(r.add("who", true), nullptr);
    ASSERT_NE(r.add("score", false), nullptr);
    EXPECT_EQ(r.add("map", true), nullptr); // a name only once
    EXPECT_EQ(r.add("", false), nullptr);
    EXPECT_EQ(r.add(nullptr, false), nullptr);
    // The bar holds only the popups added with false, newest first. all() lists those and then the
    // menu-only ones.
    EXPECT_EQ(names(r.bar()), (std::vector<std::string>{"score", "map", "notes"}));
    EXPECT_EQ(names(r.all()), (std::vector<std::string>{"score", "map", "notes", "who"}));
    // nth counts from 1 over the order of all(), so 0 and any index past the last give null.
    EXPECT_EQ(r.nth(1)->name, "score");
    EXPECT_EQ(r.nth(4)->name, "who");
    EXPECT_EQ(r.nth(5), nullptr);
    EXPECT_EQ(r.nth(0), nullptr);
    EXPECT_EQ(r.find("who")->name, "who");
    EXPECT_EQ(r.find("WHO"), nullptr); // names compare exactly
}

// Each menu item opens the popup whose name it shows, also when menu-only
// popups are counted in between (counting n-th buttons from the item's id
// would give another popup).
TEST(PopupRegistryTest, MenuItemsBelongToTheirPopups) {
    popup_registry r(96, 111);
    r.add("notes", false);
    r.add("map", false);
    r.add("who", true);
    // Menu ids go out from 96 in the order of adding, and menu-only popups get one too.
    EXPECT_EQ(r.for_menu_id(96)->name, "notes");
    EXPECT_EQ(r.for_menu_id(97)->name, "map");
    EXPECT_EQ(r.for_menu_id(98)->name, "who");
    EXPECT_EQ(r.for_menu_id(99), nullptr);
    EXPECT_EQ(r.for_menu_id(0), nullptr);
}

TEST(PopupRegistryTest, SeventeenthPopupHasNoMenuItem) {
    popup_registry r(96, 111);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(r.add(("p" + std::to_string(i)).c_str(), false)->menu_id, 96 + i);
    popup_entry *last = r.add("p16", false);
    ASSERT_NE(last, nullptr);
    // There are sixteen ids, 96 to 111. The seventeenth popup is still added and appears on the
    // bar, but with menu id 0.
    EXPECT_EQ(last->menu_id, 0);
    EXPECT_EQ(r.menu_items_made(), 16);
    EXPECT_EQ(r.bar().size(), 17u);
    // clear empties the registry and restarts the ids at 96.
    r.clear();
    EXPECT_EQ(r.menu_items_made(), 0);
    EXPECT_EQ(r.add("p0", false)->menu_id, 96);
}

// Names are kept cut to the capacity: two long names that differ only
// beyond it are one popup, found by either, never two popups of one name.
TEST(PopupRegistryTest, LongNamesAlikeUpToTheCapacityAreOnePopup) {
    popup_registry r(96, 111);
    const std::string stem(popup_name_capacity + 20, 'n');
    const std::string a = stem + "a", b = stem + "b";
    popup_entry *first = r.add(a.c_str(), false);
    ASSERT_NE(first, nullptr);
    // The kept name is one character shorter than the capacity.
    EXPECT_EQ(first->name.size(), size_t(popup_name_capacity - 1));
    EXPECT_EQ(r.add(b.c_str(), false), nullptr);
    EXPECT_EQ(r.find(b.c_str()), first);
    EXPECT_EQ(r.all().size(), 1u);
}

// Button index sits at x + 4 + index * (size - 3), y + 4, with sides of size - 7. For size 46 the
// buttons are 39 pixels wide and 43 apart.
TEST(PopupRegistryTest, BarPlaces) {
    EXPECT_EQ(popup_bar_place(0, 358, 600, 46), (button_rect{362, 604, 39, 39, true}));
    EXPECT_EQ(popup_bar_place(2, 358, 600, 46), (button_rect{362 + 2 * 43, 604, 39, 39, true}));
    // Even a size of 3 gives a button of one pixel, placed at x 9.
    EXPECT_EQ(popup_bar_place(1, 0, 0, 3), (button_rect{9, 4, 1, 1, true}));
}

} // namespace
