/*
 * Tests for channel_tabs, the model that routes channel text into per-channel tabs beside a
 * combined "(all)" tab over two pages, and for the tab picture drawing. recording_factory gives
 * every tab a recorded_content, so tests read back exactly what each tab's display and tooltips
 * received. channel_fixture sets text metrics and a 600 x 200 rect before any message, and say()
 * sends a newline and then the text to one channel. Further tests cover selection, paging,
 * Control-Tab stepping, layout arithmetic and the outline, paging and tab-state pictures, checked
 * as character grids or sampled pixels.
 */
#include "draw/vesk_glyph_set.h"
#include "panels/tab_pictures.h"
#include "panels/tabbed_window_model.h"

#include "tests/panels/panel_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

namespace {

// Records what each panel's display and tooltips receive.
struct recorded_content : tab_panel_content {
    std::string text, tooltip_display, tooltip_tab;
    // text accumulates tilde text and printed text in arrival order, so a tab's header and its
    // messages read back as one string.
    void display_tilde_text(const char *t, int n) override { text.append(t, size_t(n)); }
    void print_text(const char *t) override { text += t; }
    // Only the last pair of tooltips is kept.
    void set_tooltips(const char *d, const char *t) override {
        tooltip_display = d;
        tooltip_tab = t;
    }
};

struct recording_factory : channel_tabs::content_factory {
    // Each new tab gets its own recorded_content; content() downcasts it back and so holds only
    // for panels created through this factory.
    std::unique_ptr<tab_panel_content> make_content(tab_panel &) override {
        return std::make_unique<recorded_content>();
    }
};

recorded_content &content(const tab_panel *p) { return *static_cast<recorded_content *>(p->content.get()); }

struct channel_fixture {
    recording_factory factory;
    // Members initialise in declaration order, so factory exists before tabs takes its address.
    channel_tabs tabs{&factory};
    channel_fixture() {
        tabs.set_text_metrics(140, 14);
        tabs.set_rect(0, 0, 600, 200);
    }
    void say(const char *channel, const char *text) {
        // The newline goes first, so each message starts its own line and the content reads
        // "\ng1\na1..." after the header.
        tabs.display_tilde_text(channel, "\n", 1);
        tabs.display_tilde_text(channel, text, int(std::strlen(text)));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto &p : tabs.tabs())
            out.push_back(p->name);
        return out;
    }
};

TEST(ChannelTabsTest, FirstMessageMakesAllCurrentAndMarksTheChannel) {
    channel_fixture f;
    // The first message creates both "(all)" and the channel tab; "(all)" becomes current, so only
    // the channel carries the new-text mark and button state 1.
    f.say("gossip", "hello");
    ASSERT_EQ(f.names(), (std::vector<std::string>{"(all)", "gossip"}));
    EXPECT_EQ(f.tabs.current(), f.tabs.all());
    EXPECT_FALSE(f.tabs.all()->new_text);
    EXPECT_TRUE(f.tabs.tabs()[1]->new_text);
    EXPECT_EQ(f.tabs.all()->button_state(), 0);
    EXPECT_EQ(f.tabs.tabs()[1]->button_state(), 1);
}

TEST(ChannelTabsTest, TabsStayInNameOrderAndAllGetsEveryMessage) {
    channel_fixture f;
    f.say("gossip", "g1");
    f.say("auction", "a1");
    f.say("chat", "c1");
    f.say("Zed", "z1");
    f.say("1st", "n1");
    // Tabs sort by byte value after "(all)": digits before capitals before lower case.
    EXPECT_EQ(f.names(), (std::vector<std::string>{"(all)", "1st", "Zed", "auction", "chat", "gossip"}));
    std::vector<std::string> channel_names;
    for (const tab_panel *p : f.tabs.channels())
        channel_names.push_back(p->name);
    EXPECT_EQ(channel_names, f.names());
    const std::string &all = content(f.tabs.all()).text;
    // Each tab's text starts with " \n" and its tooltip line before the messages.
    EXPECT_EQ(all, " \nTabbed display for all channels combined.\ng1\na1\nc1\nz1\nn1");
    EXPECT_EQ(content(f.tabs.tabs()[4].get()).text, " \nTabbed display for channel 'chat'.\nc1");
}

TEST(ChannelTabsTest, LongNamesAreCutAndStillFindTheirTab) {
    channel_fixture f;
    const std::string name(45, 'q');
    f.say(name.c_str(), "one");
    f.say(name.c_str(), "two");
    // The name is cut to 39 characters, and the second message under the full 45-character name
    // still finds that tab rather than adding a third.
    ASSERT_EQ(f.tabs.tabs().size(), 2u);
    EXPECT_EQ(f.tabs.tabs()[1]->name, std::string(39, 'q'));
    EXPECT_EQ(content(f.tabs.tabs()[1].get()).text.substr(content(f.tabs.tabs()[1].get()).text.size() - 8),
              "\none\ntwo");
}

TEST(ChannelTabsTest, ChannelTooltipIsCutToItsField) {
    // A channel name far longer than the 199-character tooltip field: the
    // tooltip is cut, nothing is written past it.
    channel_fixture f;
    const std::string name(500, 'x');
    f.say(name.c_str(), "hi");
    const std::string &tip = content(f.tabs.tabs()[1].get()).tooltip_display;
    EXPECT_EQ(tip.size(), 199u);
    EXPECT_EQ(tip.substr(0, 28), "Tabbed display for channel '");
    // tooltip_for_channel is static and builds the tooltip without a tab.
    EXPECT_EQ(channel_tabs::tooltip_for_channel("chat"), "Tabbed display for channel 'chat'.");
    EXPECT_EQ(content(f.tabs.all()).tooltip_tab, "Display of all channels combined.");
}

TEST(ChannelTabsTest, EmptyChannelNameGoesToAllOnly) {
    channel_fixture f;
    f.say("", "anon");
    f.say(nullptr, "none");
    // Empty and null channel names make no tab; their text goes only to "(all)".
    EXPECT_EQ(f.names(), (std::vector<std::string>{"(all)"}));
    EXPECT_NE(content(f.tabs.all()).text.find("\nanon\nnone"), std::string::npos);
}

TEST(ChannelTabsTest, ClickingATabSelectsItAndClearsItsMark) {
    channel_fixture f;
    f.say("gossip", "g");
    tab_panel *gossip = f.tabs.tabs()[1].get();
    f.tabs.tab_clicked(gossip);
    EXPECT_EQ(f.tabs.current(), gossip);
    EXPECT_FALSE(gossip->new_text);
    EXPECT_TRUE(gossip->content_shown);
    EXPECT_FALSE(f.tabs.all()->content_shown);
    f.say("gossip", "again");
    // A message to the shown tab isn't marked; "(all)", now hidden, takes the mark instead.
    EXPECT_FALSE(gossip->new_text); // shown: not marked
    EXPECT_TRUE(f.tabs.all()->new_text);
    EXPECT_EQ(f.tabs.all()->button_state(), 1);
}

TEST(ChannelTabsTest, ClearKeepsThePlaceholderAndThePage) {
    channel_fixture f;
    f.say("gossip", "g");
    f.tabs.flip_page();
    f.tabs.clear();
    // clear removes every tab including "(all)" but keeps the page index set by flip_page and
    // shows the placeholder without a page button.
    EXPECT_TRUE(f.tabs.tabs().empty());
    EXPECT_TRUE(f.tabs.channels().empty());
    EXPECT_EQ(f.tabs.all(), nullptr);
    EXPECT_EQ(f.tabs.page(), 1);
    ASSERT_NE(f.tabs.placeholder(), nullptr);
    EXPECT_TRUE(f.tabs.placeholder()->tab_shown);
    EXPECT_TRUE(f.tabs.placeholder()->content_shown);
    EXPECT_FALSE(f.tabs.placeholder()->has_page_button);
    // The next message makes "(all)" again.
    f.say("chat", "c");
    EXPECT_EQ(f.names(), (std::vector<std::string>{"(all)", "chat"}));
}

TEST(ChannelTabsTest, PagesKeepTheirCurrentTab) {
    channel_fixture f;
    f.say("auction", "a");
    f.say("chat", "c");
    tab_panel *chat = f.tabs.tabs()[2].get();
    f.tabs.tab_clicked(chat);
    // Moving the current tab to page 1 makes the first remaining tab current.
    f.tabs.move_to_other_page(chat);
    // Moving the current tab away makes the first remaining tab of this page current.
    EXPECT_EQ(f.tabs.current(), f.tabs.all());
    EXPECT_FALSE(chat->tab_shown);
    f.tabs.flip_page();
    EXPECT_EQ(f.tabs.page(), 1);
    // Each page remembers its own current tab, so flipping back to page 1 selects chat again,
    // placed first at x 1 on its page.
    EXPECT_EQ(f.tabs.current(), chat);
    EXPECT_TRUE(chat->tab_shown);
    EXPECT_EQ(chat->tab.x, 1); // first on its page
    f.tabs.flip_page();
    f.tabs.flip_page();
    EXPECT_EQ(f.tabs.page(), 1);
    EXPECT_EQ(f.tabs.current(), chat);
    // The page without tabs shows the placeholder.
    f.tabs.move_to_other_page(chat);
    EXPECT_TRUE(f.tabs.placeholder()->tab_shown);
    EXPECT_EQ(f.tabs.shown_tab(), f.tabs.placeholder());
}

// Control-Tab's walk: the first page's tabs in order, then the second
// page's, round the ends both ways; the page turns to the tab's and its
// new-text mark goes.
TEST(ChannelTabsTest, StepTabWalksBothPagesRoundTheEnds) {
    channel_fixture f;
    // With no tabs at all step_tab returns nullptr.
    EXPECT_EQ(f.tabs.step_tab(1), nullptr);
    f.say("auction", "a");
    f.say("chat", "c");
    f.say("gossip", "g");
    tab_panel *chat = f.tabs.tabs()[2].get();
    f.tabs.move_to_other_page(chat);
    const struct {
        int step;
        const char *name;
        // Page 0 holds "(all)", auction and gossip, page 1 holds chat; the walk goes forward
        // through both pages and wraps to "(all)", then backward the same way.
        int page;
    } walk[] = {
        {1, "auction", 0}, {1, "gossip", 0},  {1, "chat", 1},     {1, "(all)", 0},
        {-1, "chat", 1},   {-1, "gossip", 0}, {-1, "auction", 0}, {-1, "(all)", 0},
    };
    for (const auto &w : walk) {
        tab_panel *got = f.tabs.step_tab(w.step);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->name, w.name) << w.step;
        EXPECT_EQ(f.tabs.current(), got);
        EXPECT_EQ(f.tabs.page(), w.page) << w.name;
        EXPECT_FALSE(got->new_text) << w.name;
        EXPECT_TRUE(got->content_shown) << w.name;
    }
}

TEST(TabbedWindowLayoutTest, TabWidthsAndPlaces) {
    struct row {
        int width, tabs, text_width;
        int expected_tab_width;
    } rows[] = {
        // A = W - th - 7 = 281 with th 12: 281 / 3 - 2 = 91.
        {300, 3, 140, 91},
        {300, 3, 80, 80}, // never wider than the measuring string
        {300, 0, 140, 140},
        {10, 2, 140, -2}, // A is at least 1
    };
    for (const row &r : rows) {
        recording_factory factory;
        channel_tabs tabs(&factory);
        tabs.set_text_metrics(r.text_width, 12);
        tabs.set_rect(10, 20, r.width, 100);
        const char *names[] = {"a", "b", "c"};
        for (int i = 0; i < r.tabs; i++)
            tabs.find_or_create(names[i], false);
        const tab_panel *first = r.tabs ? tabs.tabs()[0].get() : tabs.placeholder();
        EXPECT_EQ(first->tab.width, r.expected_tab_width) << r.width << " " << r.tabs;
        EXPECT_EQ(first->tab.x, 11);
        EXPECT_EQ(first->tab.height, 16);
        if (r.tabs > 1) {
            EXPECT_EQ(tabs.tabs()[1]->tab.x, 11 + r.expected_tab_width + 2);
        }
        EXPECT_EQ(tabs.panel_parent, (button_rect{10, 36, r.width, 84, true}));
        EXPECT_EQ(tabs.content, (button_rect{2, 1, r.width - 4, 82, true}));
        EXPECT_EQ(tabs.paging_button, (button_rect{10 + std::max(r.width - 19, 1) + 3, 22, 12, 12, true}));
    }
}

TEST(TabbedWindowLayoutTest, MissingReferenceIsLoggedAndTheTabStillAdded) {
    recording_factory factory;
    channel_tabs tabs(&factory);
    tab_panel stranger("stranger", 0);
    // The reference panel is in neither list; both adds still insert, and the result lists
    // "before" then "after".
    tabs.add_tab_after(std::make_unique<tab_panel>("after", 0), &stranger);
    tabs.add_tab_before(std::make_unique<tab_panel>("before", 0), &stranger);
    tabs.layout();
    tabs.show_tabs();
    ASSERT_EQ(tabs.tabs().size(), 2u);
    EXPECT_EQ(tabs.tabs()[0]->name, "before");
    EXPECT_EQ(tabs.tabs()[1]->name, "after");
}

TEST(TabPicturesTest, OutlineHasNoBottomAndBlackTopCorners) {
    vesk_bitmap b(8, 4);
    const vesk_rgb fill(0, 0, 80), outline(255, 255, 255);
    b.Clear(&fill);
    draw_tab_outline(b, outline);
    // The outline has a black top corner at each end, two-pixel sides with inner corners on row 1,
    // and no bottom line.
    EXPECT_EQ(picture(b, {{'f', fill}, {'o', outline}, {'k', vesk_rgb(0, 0, 0)}}),
              (std::vector<std::string>{"kooooook", "oooffooo", "ooffffoo", "ooffffoo"}));
}

TEST(TabPicturesTest, PagingButtonsShowTheirPage) {
    const button_theme &theme = *find_button_theme(1);
    button_image_set set;
    draw_paging_images(set, 8, 8, theme);
    const vesk_rgb lit = theme.colour(theme_slot::lit_background),
                   toggle = theme.colour(theme_slot::toggle_pressed_background);
    const std::vector<std::pair<char, vesk_rgb>> key = {{'w', vesk_rgb(255, 255, 255)},
                                                        {'g', vesk_rgb(192, 192, 192)},
                                                        {'k', vesk_rgb(0, 0, 0)},
                                                        {'.', lit},
                                                        {'-', toggle}};
    // Normal: lit fill inside a white frame with black corners and a two-pixel diagonal mark.
    EXPECT_EQ(picture(*set.get(image_normal), key),
              (std::vector<std::string>{"kwwwwwwk", "w......w", "w......w", "w..w...w", "w...w..w", "w......w",
                                        "w......w", "kwwwwwwk"}));
    // Disabled: toggle-pressed fill in a grey frame, with the mark on the opposite diagonal;
    // pressed draws the same picture.
    EXPECT_EQ(picture(*set.get(image_disabled), key),
              (std::vector<std::string>{"kggggggk", "g------g", "g------g", "g---g--g", "g--g---g", "g------g",
                                        "g------g", "kggggggk"}));
    EXPECT_EQ(picture(*set.get(image_pressed), key), picture(*set.get(image_disabled), key));
}

TEST(TabPicturesTest, TabAreaIsOpenUnderTheShownTab) {
    vesk_bitmap b(12, 4);
    tab_panel shown("x", 0);
    shown.tab = button_rect{13, 0, 6, 16, true}; // the area starts at x 10
    // The shown tab starts at x 13 in an area starting at x 10, so the gap opens around local
    // columns 3 onwards and widens on rows 1 and 2; without a shown tab the top row is solid
    // white.
    draw_tab_area(b, &shown, 10);
    const std::vector<std::pair<char, vesk_rgb>> key = {{'w', vesk_rgb(255, 255, 255)}, {'k', vesk_rgb(0, 0, 0)}};
    EXPECT_EQ(picture(b, key),
              (std::vector<std::string>{"wwwwkkkkwwww", "wwkkkkkkkkww", "wwkkkkkkkkww", "wwwwwwwwwwww"}));
    draw_tab_area(b, nullptr, 10);
    EXPECT_EQ(picture(b, key)[0], "wwwwwwwwwwww");
}

TEST(TabPicturesTest, TabStatesHaveTheirColours) {
    vesk_glyph_set font;
    font.make_synthetic(6, 10);
    const button_theme &theme = *find_button_theme(90);
    button_image_set set;
    draw_tab_images(set, 40, 16, "ab", font, theme);
    // Column 0 is the outline: white on the normal picture, mid grey on pressed and disabled;
    // column 5 at row 8 is fill.
    EXPECT_EQ(set.get(image_normal)->rgb_at(5, 8), theme.colour(theme_slot::lit_background));
    EXPECT_EQ(set.get(image_normal)->rgb_at(0, 8), vesk_rgb(255, 255, 255));
    EXPECT_EQ(set.get(image_pressed)->rgb_at(5, 8), theme.colour(theme_slot::toggle_pressed_background));
    EXPECT_EQ(set.get(image_pressed)->rgb_at(0, 8), vesk_rgb(128, 128, 128));
    EXPECT_EQ(set.get(image_disabled)->rgb_at(0, 8), vesk_rgb(128, 128, 128));
    // New text: a red label; no mark: a light grey one.
    auto has = [](const vesk_bitmap &b, const vesk_rgb &c) {
        for (int y = 0; y < b.height(); y++)
            for (int x = 0; x < b.width(); x++)
                if (b.rgb_at(x, y) == c)
                    return true;
        return false;
    };
    // Pressed carries the red new-text label; disabled carries only the light grey one.
    EXPECT_TRUE(has(*set.get(image_pressed), vesk_rgb(254, 0, 0)));
    EXPECT_TRUE(has(*set.get(image_disabled), vesk_rgb(191, 191, 191)));
    EXPECT_FALSE(has(*set.get(image_disabled), vesk_rgb(254, 0, 0)));
}

} // namespace
