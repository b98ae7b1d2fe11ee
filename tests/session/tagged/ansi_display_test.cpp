// Game text through the parser into the text layer's real display model:
// colours arrive, tags do not show, and divert/undivert and append move text
// into a popup's display.
#include <gtest/gtest.h>

#include <string>

#include "session/tagged/receive_dispatch.h"
#include "session/tagged/tagged_ansi_display.h"
#include "tests/session/tagged/model_display.h"
#include "tests/session/tagged/tagged_fakes.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_textctrl_core.h"

namespace {

// Fixture that wires one receive dispatch to a real display model as the main target. It registers
// "notes" as the popup that divert and append can name, and each test gets fresh displays.
struct ansi_display_fixture : ::testing::Test {
    model_display main_display;
    model_display popup;
    recording_panels panels;
    recording_window window;
    receive_dispatch dispatch{&main_display.target, &panels, &window};

    void SetUp() override { panels.popups["notes"] = &popup.target; }
    // Feeds one block as though the server had sent it; the length is cast to int, as the dispatch
    // takes it.
    void text(const std::string &s) { dispatch.process_tagged_rx_text(s.data(), static_cast<int>(s.size())); }
};

TEST_F(ansi_display_fixture, coloured_text_arrives_and_tags_do_not_show) {
    // A doubled ";;" shows as one ";". The smap/emap pair goes to the panels as "map XYZ" and not
    // to the screen. The tbclear tag leaves nothing in the shown text.
    text("\x1b[1m\x1b[31mA rat;; bites you!\x1b[0m\n;smap;XYZ;emap;;tbclear;Exits: north\n");
    EXPECT_EQ(main_display.text(), "A rat; bites you!\nExits: north\n");
    int flags = 0;
    EXPECT_EQ(main_display.code_of("A rat", &flags), 49);
    EXPECT_TRUE(flags & 4);
    EXPECT_TRUE(panels.has("map XYZ"));
}

TEST_F(ansi_display_fixture, colour_code_split_across_blocks_still_colours) {
    // The escape sequence is cut after "\x1b[3", so the parser must keep the partial sequence
    // until the next block completes it. Neither block may leak its bytes as visible text.
    text("plain \x1b[3");
    text("2mgreen\x1b[0m\n");
    int flags = 0;
    EXPECT_EQ(main_display.code_of("green", &flags), 50);
    EXPECT_EQ(main_display.text(), "plain green\n");
}

TEST_F(ansi_display_fixture, divert_replaces_popup_text_and_append_adds) {
    // The popup gets text directly, before any tag, so the test can show that divert throws away
    // what was already there.
    popup.target.display_ansi_text("old line\n", 9);
    // "notes" is named between the divert tags, "new line\n" goes to the popup, and ";tundivert;"
    // sends "after\n" back to the main display.
    text("before\n;sdivert;notes;edivert;new line\n;tundivert;after\n");
    EXPECT_EQ(popup.text(), "new line\n");
    EXPECT_EQ(main_display.text(), "before\nafter\n");
    // Append keeps the popup's text and adds "more\n" after it; ";tunappend;" closes the append.
    text(";sappend;notes;eappend;more\n;tunappend;");
    EXPECT_EQ(popup.text(), "new line\nmore\n");
}

} // namespace
