// The main window shell on a real display: menus and marks, the first
// connect, a typed line reaching the connection, and the exit dialogs.
#include "session/wx/session_main_display.h"
#include "draw/wx/vesk_font.h"
#include "session/wx/vesk_mw.h"
#include "session/wx/vesk_mw_ticks.h"
#include "core/vesk_time.h"
#include "core/app_timer.h"
#include "session/menu_ids.h"
#include "text/received_text.h"
#include "text/vesk_ansi_palette.h"
#include "config/pconfig.h"
#include "session/menu_ids.h"
#include "session_fakes.h"
#include "text/wx/command_line_input.h"

#include "session/session_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <glib.h>
#include <memory>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/log.h>
#include <wx/menu.h>

namespace {

class gui_environment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_session_gui";
        static char *argv[] = {name, nullptr};
        // The login event writes the character's configuration file into
        // the working directory.
        char dir[] = "/tmp/palvent_gui_test.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxTheApp->CallOnInit();
        // Toolkit errors go to stderr: a message box at exit would wait forever.
        delete wxLog::SetActiveTarget(new wxLogStderr);
    }
    void TearDown() override { wxEntryCleanup(); }
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new gui_environment);

// The browser the window starts: records each URL; fails when told to.
std::vector<std::string> browser_calls;
bool browser_starts = true;
int fake_browser(const char *url) {
    browser_calls.push_back(url);
    return browser_starts ? 1 : 0;
}
// The process end the window asks for; -1 while it has not.
int exit_code_seen = -1;
void record_exit(int code) { exit_code_seen = code; }

class MainWindowTest : public ::testing::Test {
  protected:
    recording_ports settings;
    fake_link_factory links;
    fake_resolver resolver;
    vesk_mw *window = nullptr;
    std::vector<std::string> opened;
    std::string config_dir;

    void SetUp() override {
        char dir[] = "/tmp/palvent_mw_test.XXXXXX";
        config_dir = mkdtemp(dir) ? dir : ".";
        settings.settings[ck_current_layout] = 2;
        settings.settings[ck_input_height] = 48;
        settings.settings[ck_status_bar] = 1;
        settings.settings[ck_keypad_walking] = 1;
        settings.settings[ck_enemy_hpbar_enable] = 1;
        vesk_mw_setup setup;
        setup.identity.server_host = "game.test";
        setup.identity.uuid = "uuid-1";
        setup.identity.config_directory = config_dir;
        setup.links = &links;
        setup.resolver = &resolver;
        setup.settings = &settings;
        setup.start_browser = fake_browser;
        browser_calls.clear();
        browser_starts = true;
        setup.exit_process = record_exit;
        exit_code_seen = -1;
        window = new vesk_mw("Sable Rune", wxDefaultPosition, wxSize(984, 728), setup);
        window->Show();
        wxYield();
    }
    void TearDown() override {
        if (main_window == window)
            window->Destroy();
        wxYield();
        if (config_dir != ".") {
            EXPECT_EQ(std::system(("rm -rf '" + config_dir + "'").c_str()), 0);
        }
    }
    // One 20 ms tick of the window.
    void tick() { window->tick_source_ready(); }
    // A menu event as the menu bar sends it.
    void choose(menu_id id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    fake_link *authenticate() {
        fake_link *link = links.last();
        link->transport_connected = true;
        window->logic().connection().link_connect_success(link);
        window->logic().connection().link_authenticated(link);
        return link;
    }
};

TEST_F(MainWindowTest, MenuBarItemsAndMarks) {
    wxMenuBar *bar = window->menus();
    ASSERT_EQ(bar->GetMenuCount(), 7u);
    const char *const titles[] = {"&File", "&Preferences", "&Themes", "P&opups", "&Maps", "Online &Info", "&Help"};
    for (size_t i = 0; i < 7; i++)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
    EXPECT_EQ(bar->FindItem(menu_file_save_and_quit)->GetItemLabel(), "Save and &Quit");
    EXPECT_TRUE(bar->IsChecked(menu_layout_left_bottom)) << "layout 2 is Left Bottom";
    EXPECT_TRUE(bar->IsChecked(menu_local_echo)) << "local echo";
    EXPECT_FALSE(bar->IsChecked(menu_direction_buttons)) << "direction buttons";
    EXPECT_FALSE(bar->IsEnabled(menu_popups_not_connected));
    window->run_menu(menu_local_echo);
    EXPECT_EQ(settings.settings[ck_local_echo], 0);
    EXPECT_FALSE(bar->IsChecked(menu_local_echo));
    window->run_menu(menu_layout_embedded);
    EXPECT_EQ(settings.settings[ck_current_layout], 0);
    EXPECT_TRUE(bar->IsChecked(menu_layout_embedded));
}

TEST_F(MainWindowTest, FindAndSessionLogMenuItems) {
    wxMenuBar *bar = window->menus();
    choose(menu_file_find);
    EXPECT_TRUE(window->search_bar_shown());
    window->close_search();
    EXPECT_FALSE(window->search_bar_shown());

    // The log opens at the first tick with the setting on while a character
    // plays, and the File menu names its file until the session ends.
    EXPECT_EQ(bar->GetLabel(menu_file_current_log), "Current Log: none");
    authenticate();
    window->logic().set_login_state(login_state_logged_in);
    choose(menu_file_session_log);
    EXPECT_EQ(settings.settings[ck_session_log], 1);
    tick();
    const session_log *log = window->current_session_log();
    ASSERT_TRUE(log && log->is_open());
    EXPECT_EQ(log->text_path().rfind(config_dir + "/logs/", 0), 0u) << log->text_path();
    const std::string file = log->text_path().substr(log->text_path().rfind('/') + 1);
    EXPECT_EQ(bar->GetLabel(menu_file_current_log), "Current Log: " + file);
    window->logic().set_login_state(login_state_not_logged_in);
    tick();
    EXPECT_FALSE(log->is_open());
    EXPECT_EQ(bar->GetLabel(menu_file_current_log), "Current Log: none");
}

TEST_F(MainWindowTest, StartsConnectingAndTypedLineReachesTheServer) {
    EXPECT_NE(window->main_display()->shown_text().find("Connecting to server...\n"), std::string::npos);
    ASSERT_NE(links.last(), nullptr);
    fake_link *link = authenticate();
    ASSERT_EQ(link->version_infos.size(), 1u);
    palvent_command_line_editor *input = window->command_line();
    input->ChangeValue("look");
    input->SetInsertionPointEnd();
    input->submit_line();
    ASSERT_EQ(link->text_blocks.size(), 1u);
    EXPECT_EQ(link->text_blocks[0], "look\n");
    EXPECT_EQ(input->GetValue(), "");
    input->history_up();
    EXPECT_EQ(input->GetValue(), "look");
}

TEST_F(MainWindowTest, CloseWhileLoggedInRaisesTheLogoffWarning) {
    fake_link *link = authenticate();
    window->logic().set_login_state(login_state_logged_in);
    window->Close();
    wxYield();
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(link->text_blocks.back(), "quit -check\n");
    vesk_warning_dialog *dialog = window->dialog(vesk_mw::pgm_exit);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Logoff Warning");
    dialog->press(wxID_NO);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(window->logic().shutdown_countdown(), 20);
}

TEST_F(MainWindowTest, LayoutPlacesInputAboveTheStatusBar) {
    // Before login the status panels are hidden and take no strip.
    window->lay_out();
    wxSize client = window->GetClientSize();
    wxWindow *input_window = window->command_line()->GetParent();
    wxRect r = input_window->GetRect();
    EXPECT_EQ(r.height, 48);
    EXPECT_EQ(r.y, client.y - 46 - 48);
    wxRect d = window->main_display()->window()->GetRect();
    EXPECT_EQ(d.y + d.height, r.y) << "no status rows before login";
    // The login shows them: the status bar under the input, two status rows
    // above it.
    authenticate();
    window->dispatch().process_kv_pair("login", "Tester", 0);
    window->lay_out();
    r = input_window->GetRect();
    EXPECT_EQ(r.y, client.y - 46 - 21 - 48);
    d = window->main_display()->window()->GetRect();
    EXPECT_EQ(d.y + d.height, r.y - 42) << "two status rows between display and input";
}

// The server's echo-off and login reach the real window: the typed password
// goes to the server but not to the display or the history, and the login
// names the window and ends password mode.
TEST_F(MainWindowTest, PasswordPromptAndLoginEvent) {
    fake_link *link = authenticate();
    const std::string prompt = "Password: \xff\xfe\x01";
    window->dispatch().process_tagged_rx_text(prompt.data(), static_cast<int>(prompt.size()));
    palvent_command_line_editor *input = window->command_line();
    ASSERT_TRUE(input->is_password_mode());
    input->ChangeValue("hunter2");
    input->SetInsertionPointEnd();
    input->submit_line();
    ASSERT_FALSE(link->text_blocks.empty());
    EXPECT_EQ(link->text_blocks.back(), "hunter2\n");
    EXPECT_EQ(window->main_display()->shown_text().find("hunter2"), std::string::npos);
    input->history_up();
    EXPECT_NE(input->GetValue(), "hunter2");

    window->dispatch().process_kv_pair("login", "Tester", 0);
    EXPECT_EQ(window->GetTitle(), "Sable Rune - Player Tester");
    EXPECT_EQ(window->logic().login_state(), login_state_logged_in);
    EXPECT_FALSE(input->is_password_mode());
    window->dispatch().process_kv_pair("event", "logoff", 0);
    EXPECT_EQ(window->logic().login_state(), login_state_logging_off);
}

bool stored_font(const recording_ports &settings, const std::string &kind, int size) {
    const std::string prefix = kind + ":", suffix = ":" + std::to_string(size);
    for (const std::string &c : settings.calls)
        if (c.compare(0, prefix.size(), prefix) == 0 && c.size() > suffix.size() &&
            c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    return false;
}

TEST_F(MainWindowTest, FontMenuItemsChangeTheFontsAndStoreThem) {
    vesk_set_text_font_size(9);
    window->run_menu(menu_bigger_font);
    EXPECT_EQ(vesk_text_font_point_size(), 10);
    EXPECT_TRUE(stored_font(settings, "text_font", 10));
    window->run_menu(menu_smaller_font);
    window->run_menu(menu_smaller_font);
    EXPECT_EQ(vesk_text_font_point_size(), 8);

    vesk_set_text_font_size(3);
    settings.forget();
    window->run_menu(menu_smaller_font);
    EXPECT_EQ(vesk_text_font_point_size(), 3) << "never below 3";
    EXPECT_FALSE(stored_font(settings, "text_font", 2));
    EXPECT_FALSE(stored_font(settings, "text_font", 3));

    window->apply_chosen_font(false, wxFont(wxFontInfo(14).Family(wxFONTFAMILY_TELETYPE)));
    EXPECT_EQ(vesk_panel_font().GetPointSize(), 14);
    EXPECT_TRUE(stored_font(settings, "panel_font", 14));
    window->apply_chosen_font(true, wxFont(wxFontInfo(11).Family(wxFONTFAMILY_TELETYPE)));
    EXPECT_EQ(vesk_text_font_point_size(), 11);
    EXPECT_TRUE(stored_font(settings, "text_font", 11));
}

// What the character configuration applies reaches the main display.
TEST_F(MainWindowTest, ConfigurationHooksReachTheDisplay) {
    vesk_main_ansi_display *view = window->main_display()->ansi_window();
    window->apply_scrollbar(0);
    EXPECT_FALSE(view->scrollbar_visible());
    window->apply_scrollbar(1);
    EXPECT_TRUE(view->scrollbar_visible());
    window->select_ansi_scheme(2);
    EXPECT_EQ(ansi_palette_current(), 2);
    window->select_ansi_scheme(0);
    EXPECT_EQ(ansi_palette_current(), 0);
    window->set_text_font(nullptr, 12);
    EXPECT_EQ(vesk_text_font_point_size(), 12);
    window->apply_compact_mode(1);
    EXPECT_EQ(vesk_text_font().option_value, 1);
    window->apply_compact_mode(0);

    std::string face;
    int size = 0;
    window->current_text_font(face, size);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(window->font_face_known("No Such Face 4711"), 0);
    EXPECT_EQ(window->font_face_known(""), 0);
    if (!face.empty()) {
        EXPECT_EQ(window->font_face_known(face.c_str()), 1);
    }
}

// The client's own messages are UTF-8; the display shows and saves them as
// the client's ASCII text.
TEST_F(MainWindowTest, ClientMessagesAreStoredAsTheyAreShown) {
    window->main_display()->print("\nSaved to /tmp/caf\xC3\xA9 \xE2\x80\x9Cnew\xE2\x80\x9D.html\n");
    window->main_display()->flush();
    EXPECT_NE(window->main_display()->shown_text().find("Saved to /tmp/cafe \"new\".html\n"), std::string::npos)
        << window->main_display()->shown_text();
}

// The window carries out what the shortcut table says.
TEST_F(MainWindowTest, ShortcutsScrollByHalfPagesAndClampSizes) {
    session_main_display *display = window->main_display();
    for (int i = 0; i < 300; i++)
        display->print("line\n");
    display->flush();
    vesk_textctrl_core &model = display->ansi_window()->model();
    const int last = model.last_line(), half = model.half_page();
    ASSERT_GT(half, 1);
    command_key_result page_up;
    page_up.action = command_action::scroll_pages;
    page_up.amount = -1;
    window->command_line_shortcut(page_up);
    EXPECT_EQ(model.view_line(), last - half);
    EXPECT_TRUE(display->is_frozen());
    command_key_result page_down;
    page_down.action = command_action::page_down_or_follow;
    window->command_line_shortcut(page_down);
    EXPECT_FALSE(display->is_frozen()) << "Page Down at the bottom follows again";

    settings.settings[ck_channel_window_height] = 78;
    command_key_result taller;
    taller.action = command_action::channel_height;
    taller.amount = 5;
    window->command_line_shortcut(taller);
    EXPECT_EQ(settings.settings[ck_channel_window_height], 80);

    // A selection in the main display is what Control+C and Escape clear.
    model.left_down(5, 100);
    model.left_up(200, 100);
    EXPECT_TRUE(window->main_display_has_selection());
    window->main_display_clear_selection();
    EXPECT_FALSE(model.selection_active());
}

// The colour of every received run whose text is `text` (or only contains
// it), in the order of arrival.
std::vector<uint32_t> colours_of(session_main_display *display, const std::string &text, bool whole = true) {
    vesk_ansi_display *window = display->ansi_window();
    window->interpreter().flush_pending();
    std::vector<std::pair<std::string, uint32_t>> runs;
    uint8_t style = 0;
    for_each_received_piece(window->model().store(), window->interpreter().held_text(), [&](const received_piece &p) {
        if (runs.empty() || p.style != style || p.held)
            runs.emplace_back(std::string(), p.rgb);
        style = p.style;
        runs.back().first.append(p.text, p.length);
    });
    std::vector<uint32_t> out;
    for (const auto &run : runs)
        if (whole ? run.first == text : run.first.find(text) != std::string::npos)
            out.push_back(run.second);
    return out;
}

// A point of the display's window on the given text of its last line, found
// with the display's own hit test.
wxPoint point_on_last_line(vesk_textctrl_core &model, const std::string &text, int client_height) {
    const int line = model.last_line();
    const std::string shown(model.store().line_text(line), model.store().line_length(line));
    const size_t at = shown.find(text);
    if (at == std::string::npos)
        return wxPoint(-1, -1);
    for (int y = client_height - 1; y >= 0; y--)
        for (int x = 0; x < 2000; x++) {
            const text_position p = model.translate_xy_to_line_and_offset(x, y);
            if (p.line == line && p.offset >= int(at) + 2 && p.offset < int(at + text.size()))
                return wxPoint(x, y);
            if (p.line != line)
                break;
        }
    return wxPoint(-1, -1);
}

void send_mouse(wxWindow *target, wxEventType type, const wxPoint &at) {
    wxMouseEvent event(type);
    event.SetEventObject(target);
    event.m_x = at.x;
    event.m_y = at.y;
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    target->GetEventHandler()->ProcessEvent(event);
}

// The client's own messages in their colours: the disconnected hint's
// words in bright yellow, the rest in the normal white.
TEST_F(MainWindowTest, ClientMessagesShowTheirColours) {
    ansi_palette_select(0);
    window->logic().show_disconnected("Connection closed.");
    for (const char *word : {"connect", "File / Connect"}) {
        const std::vector<uint32_t> colours = colours_of(window->main_display(), word);
        ASSERT_EQ(colours.size(), 1u) << word;
        EXPECT_EQ(colours[0], 0xffff55u) << word;
    }
    const std::vector<uint32_t> rest = colours_of(window->main_display(), "' or use the ");
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0], 0xa0a0a0u);
}

// A scheme from the Themes menu changes the colours of text from now on
// and nothing else: the scrolled-back view, its lines and the selection
// stay, the old text keeps its colours.
TEST_F(MainWindowTest, ColourSchemeChangeIsPaletteOnly) {
    ansi_palette_select(0);
    window->run_menu(menu_font_colours_default);
    session_main_display *display = window->main_display();
    std::string text;
    for (int i = 0; i < 300; i++)
        text += "\x1b[31mline " + std::to_string(i) + " of the old text\n";
    display->print_ansi(text.data(), int(text.size()));
    display->refresh();
    wxYield();
    vesk_textctrl_core &model = display->ansi_window()->model();
    display->freeze(true);
    display->scroll_lines(-60);
    const wxSize size = display->window()->GetClientSize();
    send_mouse(display->window(), wxEVT_LEFT_DOWN, wxPoint(4, size.y / 2));
    send_mouse(display->window(), wxEVT_MOTION, wxPoint(40, size.y / 2 + 20));
    send_mouse(display->window(), wxEVT_LEFT_UP, wxPoint(40, size.y / 2 + 20));
    ASSERT_TRUE(model.selection_active());
    const int view = model.view_line(), lines = model.last_line();
    const text_position start = model.selection_start(), end = model.selection_end();
    ASSERT_FALSE(model.is_following());

    window->run_menu(menu_font_colours_zmud);
    for (int i = 0; i < 5; i++) {
        window->logic().on_timer();
        wxYield();
    }
    EXPECT_EQ(ansi_palette_current(), 2);
    EXPECT_EQ(settings.settings[ck_font_colors_setting], 2);
    EXPECT_TRUE(window->menus()->IsChecked(menu_font_colours_zmud));
    EXPECT_FALSE(model.is_following()) << "the view was sent to the bottom";
    EXPECT_EQ(model.view_line(), view);
    EXPECT_TRUE(model.selection_active());
    EXPECT_EQ(model.selection_start(), start);
    EXPECT_EQ(model.selection_end(), end);
    EXPECT_EQ(model.last_line(), lines + 3) << "only the message's lines were added";
    EXPECT_NE(display->shown_text().find("\n\nFuture text will now use ZMud-style ansi colors.\n"),
              std::string::npos);
    // Old text keeps the default palette's red, new red text gets ZMud's.
    EXPECT_EQ(colours_of(display, "line 5 of the old text\n", false), std::vector<uint32_t>{0xaa0000u});
    const std::string after = "\x1b[31mnew red\n";
    display->print_ansi(after.data(), int(after.size()));
    EXPECT_EQ(colours_of(display, "new red\n"), std::vector<uint32_t>{0x800000u});

    for (int id : {menu_font_colours_bright, menu_font_colours_gmud, menu_font_colours_default}) {
        window->run_menu(id);
        EXPECT_TRUE(window->menus()->IsChecked(id));
    }
    const std::string shown = display->shown_text();
    for (const char *name : {"bright", "GMud-style", "default"})
        EXPECT_NE(shown.find(std::string("Future text will now use ") + name + " ansi colors."), std::string::npos)
            << name;
    EXPECT_EQ(ansi_palette_current(), 0);
}

// A click on a link in game text goes through the window's open_url: the
// browser starts at the next tick, once; one that cannot start is reported.
TEST_F(MainWindowTest, UrlClickOpensTheBrowserThroughTheWindow) {
    session_main_display *display = window->main_display();
    window->apply_url_hotlinking(1);
    window->lay_out();
    wxYield();
    for (bool works : {true, false}) {
        browser_starts = works;
        browser_calls.clear();
        const std::string text = "\nNews at http://www.game.test/news today.";
        display->print_ansi(text.data(), int(text.size()));
        display->follow_bottom();
        wxYield();
        vesk_textctrl_core &model = display->ansi_window()->model();
        const wxPoint at = point_on_last_line(model, "http://www.game.test/news",
                                              display->window()->GetClientSize().y);
        ASSERT_NE(at.x, -1);
        send_mouse(display->window(), wxEVT_LEFT_DOWN, at);
        send_mouse(display->window(), wxEVT_LEFT_UP, at);
        window->logic().on_timer();
        window->logic().on_timer();
        wxYield();
        EXPECT_EQ(browser_calls, std::vector<std::string>{"http://www.game.test/news"});
        const std::string shown = display->shown_text();
        const std::string sorry = "Sorry, but I can't seem open your browser.\n\nhttp://www.game.test/news\n";
        if (works)
            EXPECT_EQ(shown.find(sorry), std::string::npos);
        else
            EXPECT_NE(shown.find(sorry), std::string::npos) << shown;
    }
}

// The command line writes in the shared text font and follows Bigger and
// Smaller Font, from the menu and from Ctrl +/-.
TEST_F(MainWindowTest, CommandLineUsesTheTextFont) {
    palvent_command_line_editor *input = window->command_line();
    auto same_as_text_font = [&]() {
        const wxFont font = input->GetFont();
        return font.GetPointSize() == vesk_text_font_point_size() &&
               font.GetFaceName() == vesk_text_font().GetFaceName();
    };
    vesk_set_text_font_size(9);
    window->run_menu(menu_bigger_font);
    EXPECT_EQ(vesk_text_font_point_size(), 10);
    EXPECT_TRUE(same_as_text_font()) << input->GetFont().GetPointSize();
    command_key_result key;
    key.action = command_action::font_bigger;
    window->command_line_shortcut(key);
    EXPECT_EQ(input->GetFont().GetPointSize(), 11);
    key.action = command_action::font_smaller;
    window->command_line_shortcut(key);
    window->command_line_shortcut(key);
    EXPECT_EQ(input->GetFont().GetPointSize(), 9);
    window->set_text_font(nullptr, 13);
    EXPECT_EQ(input->GetFont().GetPointSize(), 13);
    window->apply_chosen_font(true, wxFont(wxFontInfo(12).Family(wxFONTFAMILY_TELETYPE)));
    EXPECT_TRUE(same_as_text_font());
    vesk_set_text_font_size(9);
}

// A first run: the configuration manager exists before the window; when the
// window arrives, the 9-point fonts stay and their faces are recorded.
TEST_F(MainWindowTest, FirstRunKeepsTheNinePointFonts) {
    vesk_set_text_font(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE)));
    vesk_set_panel_font(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE)));
    PConfig config(nullptr, nullptr);
    config.setup_default_config("");
    config.set_hooks(window);
    config.apply_fonts();
    EXPECT_EQ(vesk_text_font_point_size(), 9);
    EXPECT_EQ(vesk_panel_font().GetPointSize(), 9);
    EXPECT_EQ(window->command_line()->GetFont().GetPointSize(), 9);
    EXPECT_FALSE(config.font().empty());
    EXPECT_EQ(config.font(), std::string(vesk_text_font().GetFaceName().utf8_str()));
    EXPECT_EQ(config.get(ck_font_size), 9);
    EXPECT_FALSE(config.button_font().empty());
    EXPECT_EQ(config.get(ck_button_font_size), 9);
    config.set_hooks(nullptr);
}

// "Docked Map" from the menu bar: a hidden automap is shown first, both
// marks follow and the map-size items come alive.
TEST_F(MainWindowTest, DockedMapShowsTheAutomapAndDocksIt) {
    settings.settings[ck_automap_display] = 0;
    settings.settings[ck_automap_docked] = 0;
    window->set_check_marks();
    window->refresh_map_menu();
    wxMenuBar *bar = window->menus();
    ASSERT_FALSE(bar->IsEnabled(menu_big_map));
    choose(menu_docked_map);
    EXPECT_EQ(settings.settings[ck_automap_display], 1);
    EXPECT_EQ(settings.settings[ck_automap_docked], 1);
    EXPECT_TRUE(bar->IsChecked(menu_automap));
    EXPECT_TRUE(bar->IsChecked(menu_docked_map));
    EXPECT_TRUE(bar->IsEnabled(menu_big_map));
    choose(menu_docked_map);
    EXPECT_EQ(settings.settings[ck_automap_docked], 0);
    EXPECT_FALSE(bar->IsChecked(menu_docked_map));
    EXPECT_TRUE(bar->IsChecked(menu_automap));
}

// The countdown closes the real window after 19 ticks; its timer dies with
// it, and the application timer still forces the exit one tick later.
TEST_F(MainWindowTest, ForcedExitComesAfterTheWindowIsGone) {
    window->logic().system_shutdown_handler();
    for (int i = 0; i < 19; i++)
        window->logic().on_timer();
    EXPECT_TRUE(settings.called("save_config"));
    EXPECT_EQ(exit_code_seen, -1);
    wxYield();
    ASSERT_EQ(main_window, nullptr) << "the window was not destroyed";
    // What the application timer runs every 20 ms.
    app_timers_tick(20);
    EXPECT_EQ(exit_code_seen, 0);
    exit_code_seen = -1;
    app_timers_tick(20);
    EXPECT_EQ(exit_code_seen, -1) << "the exit is asked for once";
}

} // namespace

// The tick's source on the toolkit's loop. Its run_tick here does what the
// scheduler does after a tick with nothing to do: it empties the pipe and
// sleeps again, a minute long, so a tick within the test means a watched
// descriptor ended the sleep.
class TickPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        port = std::make_unique<vesk_mw_tick_port>([this] {
            ticks++;
            char byte;
            while (read(pipe_ends[0], &byte, 1) == 1) {
            }
            if (sleep_after_tick)
                port->sleep(60000, {pipe_ends[0]});
        });
    }
    void TearDown() override {
        port.reset();
        close_pipe();
    }
    void open_pipe() { ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK), 0); }
    void close_pipe() {
        for (int &end : pipe_ends)
            if (end >= 0)
                close(end);
        pipe_ends[0] = pipe_ends[1] = -1;
    }
    // Runs the loop without blocking for about `ms`.
    // On the steady clock: vesk_time_ms() follows the wall clock and may
    // step a few milliseconds at a call to catch up with it, which would
    // cut a short wait shorter.
    void run_loop_for(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            usleep(1000);
        }
    }
    std::unique_ptr<vesk_mw_tick_port> port;
    int pipe_ends[2] = {-1, -1};
    int ticks = 0;
    bool sleep_after_tick = true;
};

TEST_F(TickPortTest, ASleepEndsAtOnceWhenAWatchedDescriptorIsReadable) {
    int first_number = -1;
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round ? "a new pipe under the numbers of a closed one" : "a pipe");
        open_pipe();
        if (round == 0)
            first_number = pipe_ends[0];
        else
            ASSERT_EQ(pipe_ends[0], first_number) << "the kernel gives the lowest free number again";
        port->sleep(60000, {pipe_ends[0]});
        run_loop_for(30);
        EXPECT_EQ(ticks, round) << "nothing to read: the sleep goes on";
        ASSERT_EQ(write(pipe_ends[1], "x", 1), 1);
        run_loop_for(30);
        EXPECT_EQ(ticks, round + 1) << "a byte to read ends the sleep";
        close_pipe();
    }
}

TEST_F(TickPortTest, TickingRunsEveryPeriodAndIgnoresDescriptors) {
    open_pipe();
    sleep_after_tick = false;
    port->sleep(60000, {pipe_ends[0]});
    port->tick_every_period();
    ASSERT_EQ(write(pipe_ends[1], "x", 1), 1);
    run_loop_for(5);
    EXPECT_EQ(ticks, 0) << "while ticking, a readable descriptor does not bring the tick forward";
    run_loop_for(200);
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 11) << "one tick every 20 ms";
    port->stop();
    const int stopped_at = ticks;
    run_loop_for(60);
    EXPECT_EQ(ticks, stopped_at) << "no tick after stop";
}

// The input window's bevel as the screen shows it: drawn at first, and
// still there after a repaint of the command line alone (a caret blink),
// which the input window leaves to the command line.
TEST_F(MainWindowTest, InputBevelStaysThroughARepaintOfTheCommandLine) {
    window->lay_out();
    wxWindow *input_window = window->command_line()->GetParent();
    auto settle = [] {
        for (int i = 0; i < 20; i++) {
            wxYield();
            usleep(10000);
        }
    };
    auto screen = [&] {
        const wxRect r = input_window->GetScreenRect();
        wxBitmap shot(r.width, r.height);
        wxMemoryDC to(shot);
        wxScreenDC from;
        to.Blit(0, 0, r.width, r.height, &from, r.x, r.y);
        to.SelectObject(wxNullBitmap);
        return shot.ConvertToImage();
    };
    auto grey = [](const wxImage &image, int x, int y) {
        return int(image.GetRed(x, y)) * 1000000 + image.GetGreen(x, y) * 1000 + image.GetBlue(x, y);
    };
    const int light = 160160160, dark = 64064064;
    settle();
    for (const char *when : {"shown", "after the command line alone repainted"}) {
        SCOPED_TRACE(when);
        const wxImage image = screen();
        ASSERT_TRUE(image.IsOk());
        const int w = image.GetWidth(), h = image.GetHeight();
        EXPECT_EQ(grey(image, w / 2, 0), light) << "top edge";
        EXPECT_EQ(grey(image, 0, h / 2), light) << "left edge";
        EXPECT_EQ(grey(image, w / 2, h - 1), dark) << "bottom edge";
        EXPECT_EQ(grey(image, w - 1, h / 2), dark) << "right edge";
        window->command_line()->Refresh();
        settle();
    }
}
