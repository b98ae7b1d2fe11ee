// The main window shell on a real display: menus and marks, the first
// connect, a typed line reaching the connection, and the exit dialogs.
#include "session/wx/session_main_display.h"
#include "panels/wx/vesk_font.h"
#include "session/wx/vesk_mw.h"
#include "core/app_timer.h"
#include "session/menu_ids.h"
#include "text/vesk_ansi_palette.h"
#include "session_fakes.h"
#include "text/wx/command_line_input.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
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

    void SetUp() override {
        settings.settings[ck_current_layout] = 2;
        settings.settings[ck_input_height] = 48;
        settings.settings[ck_status_bar] = 1;
        settings.settings[ck_keypad_walking] = 1;
        settings.settings[ck_enemy_hpbar_enable] = 1;
        vesk_mw_setup setup;
        setup.identity.server_host = "game.test";
        setup.identity.uuid = "uuid-1";
        setup.links = &links;
        setup.resolver = &resolver;
        setup.settings = &settings;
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
    }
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
    const char *const titles[] = {"&File", "&Preferences", "&Themes", "&Popups", "&Maps", "Online &Info", "&Help"};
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
    window->lay_out();
    wxSize client = window->GetClientSize();
    wxWindow *input_window = window->command_line()->GetParent();
    wxRect r = input_window->GetRect();
    EXPECT_EQ(r.height, 48);
    EXPECT_EQ(r.y, client.y - 46 - 21 - 48);
    wxRect d = window->main_display()->window()->GetRect();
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
