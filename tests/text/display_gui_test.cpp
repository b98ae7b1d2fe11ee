// One real window on a (virtual) X display: coloured game text must appear
// on the screen in its colours, read back from the X server with xwd.
#include "text/clipboard_policy.h"
#include "text/wx/command_line_input.h"
#include "text/wx/vesk_ansi_display.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/scrolbar.h>

namespace {

struct screen_image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    vesk_rgb at(int x, int y) const {
        const unsigned char *p = &rgb[3 * (size_t(y) * width + x)];
        return vesk_rgb(p[0], p[1], p[2]);
    }
};

// The X server's framebuffer, as a PPM converted by ImageMagick.
bool grab_screen(screen_image &out) {
    FILE *p = popen("xwd -root -silent | convert xwd:- ppm:-", "r");
    if (!p)
        return false;
    // Header: "P6", then width, height and maximum, with "#" comment lines.
    std::vector<int> numbers;
    std::string word;
    int c;
    while (numbers.size() < 3 && (c = fgetc(p)) != EOF) {
        if (c == '#') {
            while ((c = fgetc(p)) != EOF && c != '\n') {
            }
        } else if (isspace(c)) {
            if (!word.empty() && word != "P6")
                numbers.push_back(std::stoi(word));
            word.clear();
        } else {
            word += char(c);
        }
    }
    // The blank after the maximum has been read; pixel bytes follow.
    if (numbers.size() != 3 || numbers[2] != 255) {
        pclose(p);
        return false;
    }
    out.width = numbers[0];
    out.height = numbers[1];
    out.rgb.resize(size_t(out.width) * out.height * 3);
    const size_t got = fread(out.rgb.data(), 1, out.rgb.size(), p);
    pclose(p);
    return got == out.rgb.size();
}

void settle() {
    for (int i = 0; i < 30; i++) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
}

// The toolkit starts once for all tests of this program.
class wx_environment : public ::testing::Environment {
  public:
    void SetUp() override {
        int argc = 1;
        char name[] = "display_gui_test";
        char *argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxTheApp->CallOnInit();
    }
    void TearDown() override { wxEntryCleanup(); }
};
::testing::Environment *const wx_env = ::testing::AddGlobalTestEnvironment(new wx_environment);

TEST(display_gui, ColouredTextReachesTheScreen) {
    {
        wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "display test", wxPoint(20, 20), wxSize(500, 300));
        auto *display = new vesk_main_ansi_display(frame, wxID_ANY, wxDefaultPosition, wxSize(500, 300));
        frame->Show();
        settle();
        const std::string text = std::string("\x1b[31m") + std::string(40, '#') + "\x1b[32m" + std::string(40, '#') +
                                 "\n\x1b[1m\x1b[34mbright blue\n";
        display->xdisplay_ansi_text(text.data(), int(text.size()));
        display->text_changed();
        display->Update();
        settle();

        screen_image screen;
        ASSERT_TRUE(grab_screen(screen));
        const wxPoint origin = display->ClientToScreen(wxPoint(0, 0));
        const wxSize size = display->GetClientSize();
        int red = 0, green = 0, blue = 0, white_frame = 0;
        for (int y = 0; y < size.GetHeight(); y++)
            for (int x = 0; x < size.GetWidth(); x++) {
                const int sx = origin.x + x, sy = origin.y + y;
                if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height)
                    continue;
                const vesk_rgb c = screen.at(sx, sy);
                red += c.r > 120 && c.g < 40 && c.b < 40;
                green += c.g > 120 && c.r < 40 && c.b < 40;
                blue += c.b > 200 && c.r > 60 && c.r < 100;
                white_frame += x == 0 && c == vesk_rgb(255, 255, 255);
            }
        EXPECT_GT(red, 100);
        EXPECT_GT(green, 100);
        EXPECT_GT(blue, 20);                          // bright blue 5050ff
        EXPECT_GT(white_frame, size.GetHeight() / 2); // the frame's outer ring

        // While text streams in, the scroll bar may lag a moment behind, but
        // it ends up showing every line.
        wxScrollBar *bar = nullptr;
        for (wxWindow *child : display->GetChildren())
            if (auto *b = dynamic_cast<wxScrollBar *>(child))
                bar = b;
        ASSERT_NE(bar, nullptr);
        for (int tick = 0; tick < 20; tick++) {
            const std::string lines(50, '\n');
            display->xdisplay_ansi_text(lines.data(), int(lines.size()));
            display->text_changed();
            wxTheApp->Yield(true);
        }
        settle();
        EXPECT_EQ(bar->GetRange(), display->model().store().last_line());
        EXPECT_EQ(bar->GetThumbPosition() + bar->GetThumbSize(), bar->GetRange()) << "at the bottom";
        frame->Destroy();
        settle();
    }
}

// Selects a whole screen line of the display with the mouse model.
void select_line(vesk_textctrl_core &model, int line) {
    const int h = model.get_line_height();
    const int rows_below = model.view_line() - line;
    const int y_bottom_row = 200 - 2 - h / 2; // the display is 200 high, its frame 2 wide
    const int y = y_bottom_row - rows_below * h;
    model.left_down(3, y);
    model.left_up(400, y);
}

TEST(display_gui, CopyGivesTheCharactersOfGameAndClientText) {
    wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "copy test", wxPoint(20, 20), wxSize(500, 200));
    auto *display = new vesk_main_ansi_display(frame, wxID_ANY, wxDefaultPosition, wxSize(500, 200));
    frame->SetClientSize(500, 200);
    display->SetSize(0, 0, 500, 200);
    frame->Show();
    settle();
    // Game text bytes from 128 are shown as "." and copied as shown.
    const std::string game = "caf\xE9 costs \x80"
                             "5\n";
    display->xdisplay_ansi_text(game.data(), int(game.size()));
    display->text_changed();
    settle();
    vesk_textctrl_core &model = display->model();
    select_line(model, model.last_line() - 1);
    ASSERT_TRUE(model.selection_active());
    wxString copied;
    ASSERT_EQ(get_clipboard_data(copied), 1);
    EXPECT_EQ(std::string(copied.utf8_str()), "caf. costs .5");
    // The client's messages (here the log save's, with a UTF-8 file name)
    // are transliterated like everything the client sends.
    display->print_client_text("saved to caf\xC3\xA9.html\n");
    display->text_changed();
    settle();
    select_line(model, model.last_line() - 1);
    ASSERT_EQ(get_clipboard_data(copied), 1);
    EXPECT_EQ(std::string(copied.utf8_str()), "saved to cafe.html");
    frame->Destroy();
    settle();
}

TEST(display_gui, PasteGoesThroughTheClipboardHelperAndItsLimit) {
    wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "paste test", wxPoint(20, 20), wxSize(500, 100));
    auto *line = new vesk_command_line_input(frame, "paste test input");
    frame->Show();
    settle();
    // Another program's clipboard may hold more than the helpers move.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString(wxUniChar('a'), clipboard_text_limit + 1000)));
    wxTheClipboard->Close();
    line->manual_clipboard_paste();
    EXPECT_EQ(line->GetValue().length(), clipboard_text_limit);
    ASSERT_EQ(set_clipboard_data(wxString::FromUTF8("say caf\xC3\xA9")), 1);
    line->Clear();
    line->manual_clipboard_paste();
    EXPECT_EQ(std::string(line->GetValue().utf8_str()), "say caf\xC3\xA9");
    frame->Destroy();
    settle();
}

} // namespace
