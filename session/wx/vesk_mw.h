// The client's single top-level window: owns every child window, the menu
// bar and the dialogs, lays them out, and drives the whole client with its
// 20 ms timer. The behaviour lives in main_window_logic; this is its shell.
#pragma once

#include "config/pconfig_hooks.h"
#include "session/layout_geometry.h"
#include "session/main_window_logic.h"
#include "session/tagged/receive_dispatch.h"
#include "session/tagged/receive_dispatch_handlers.h"
#include "session/tagged/tagged_pconfig_window.h"
#include "session/wx/vesk_mw_dialogs.h"
#include "text/command_line_host.h"

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

class palvent_command_line_editor;
class vesk_input_window;
class session_main_display;
class vesk_automap_display;
class vesk_automap_frame;

// What the program around the window provides.
struct vesk_mw_setup {
    session_identity identity;
    void (*main_loop_tick)() = nullptr;
    rpc_link_factory *links = nullptr;
    host_resolver *resolver = nullptr;
    session_settings_port *settings = nullptr;
    // Opens a URL in the system browser; 1 on success.
    int (*start_browser)(const char *url) = nullptr;
    // Ends the process; null: flush the log and exit.
    void (*exit_process)(int code) = nullptr;
};

class vesk_mw : public wxFrame,
                public command_line_port,
                public session_panels_port,
                public session_host_port,
                public command_line_host,
                public tagged_pconfig_window,
                public pconfig_hooks,
                public menu_window_port,
                public tagged_panels,
                public receive_message_panels {
  public:
    enum { timer_tick_id = 114, timer_save_id = 115 };

    vesk_mw(const wxString &title, const wxPoint &position, const wxSize &size, const vesk_mw_setup &setup);
    ~vesk_mw() override;

    main_window_logic &logic() { return *session; }
    palvent_command_line_editor *command_line() { return input; }
    session_main_display *main_display() { return display.get(); }
    wxMenuBar *menus() { return GetMenuBar(); }
    vesk_warning_dialog *dialog(int which) { return dialogs[which]; }
    // Applies every setting to its menu mark.
    void set_check_marks();
    // Shared by the character configuration and the menu dispatch.
    void check_menu_item(int id, int on) override;

    // pconfig_hooks: what a configuration change does to the window.
    void request_relayout() override { session->request_relayout(); }
    void apply_keypad_walking(int on) override;
    void apply_cmd_pushthrough(int on) override;
    void apply_layout(int) override { session->request_relayout(); }
    void current_text_font(std::string &face, int &size) override;
    void current_panel_font(std::string &face, int &size) override;
    int font_face_known(const char *face) override;
    void set_text_font(const char *face, int size) override;
    void set_panel_font(const char *face, int size) override;
    void apply_compact_mode(int on) override;
    void select_ansi_scheme(int scheme) override;
    void apply_scrollbar(int on) override;
    void apply_url_hotlinking(int on) override;
    void set_automap_cell_size(int size) override;
    bool character_logged_in() override { return session->logged_in(); }
    // A menu item chosen (by id), as the menu bar and the shortcuts do.
    void run_menu(int id);

    // menu_window_port (the rest are shared with the hooks above)
    void show_outcome(exit_outcome outcome) override;
    void save_logfile() override;
    void choose_font(bool text_font) override;
    void repaint_background() override;

    // "Bigger Font" (+1) and "Smaller Font" (-1, never below 3).
    void change_text_font_size(int step) override;
    // A font the player chose in a font dialog: applied and stored.
    void apply_chosen_font(bool text_font, const wxFont &font);

    // command_line_port
    void switch_history(const char *name) override;
    bool is_password_mode() override;
    void apply_keep_last_command(bool on) override;
    std::string recent_history_listing() override;
    void flash_border() override;
    void take_focus() override;

    // session_host_port
    void set_title(const char *title) override;
    void refresh_map_menu() override;
    void lay_out() override;
    void run_main_loop_tick() override;
    void destroy_window(const vesk_shutdown_countdown &rest) override;
    void exit_process(int code) override;
    int start_browser(const char *url) override;

    // command_line_host
    void run_command_line(const char *text, bool echo) override;
    void command_line_shortcut(const command_key_result &action) override;
    bool main_display_frozen() override;
    void main_display_follow() override;
    bool main_display_has_selection() override;
    void main_display_clear_selection() override;
    void main_display_scroll_lines(int lines) override;
    bool locking_scrollback() override;
    int login_state() override;

    // session_panels_port: the game-text state follows the connection.
    void reset_tagged_parser() override;
    void session_disconnected() override;

    // tagged_window
    void system_beep() override;
    void set_password_mode(int on) override;
    void set_history_set(const char *set_name) override { switch_history(set_name); }
    void set_keep_last_command(int on) override { apply_keep_last_command(on); }
    void request_layout() override { session->request_relayout(); }
    void config_cmd_process(const char *value) override { session->config_cmd_process(value); }
    void login_state_changed(int state) override;
    receive_dispatch &dispatch() { return *received; }

    // The automap (vesk_mw_automap.cpp): the panel operations the game text
    // and the menus reach, and where the map lives.
    void automap_queue_socket_data(const char *bytes, int length) override;
    void automap_set_area_name(const char *name) override;
    void automap_walk_fail(int direction) override;
    void automap_set_combat(int on) override;
    void automap_set_exits(int bits) override;
    void set_terrain_table(const palvent_rpc::room_terrain_metadata &message) override;
    void reset_map() override;
    void flash_automap() override;
    void automap_redock() override;
    void automap_cell_size(int size) override;
    void automap_zoom(int direction) override;
    vesk_automap_display *automap() { return automap_panel; }
    vesk_automap_frame *automap_floating_frame() { return automap_frame; }

    enum dialog_index { newbie_quit, save_quit, pgm_exit, newbie_disconnect, disconnect, dialog_count };

  private:
    void build_menu_bar();
    void create_dialogs();
    void notify_of_resize(wxSizeEvent &event);
    void on_timer(wxTimerEvent &event);
    void on_close(wxCloseEvent &event);
    void on_focus(wxFocusEvent &event);
    void on_activate(wxActivateEvent &event);
    void on_menu(wxCommandEvent &event);
    void on_paint(wxPaintEvent &event);
    void on_left_down(wxMouseEvent &event);
    void redraw_background(int width, int height);
    // After every change of the text font: the display's size copy and the
    // command line's font.
    void text_font_applied();
    // Records the text or panel font in use in the character configuration.
    void store_font_in_config(bool text_font);
    void apply_display_settings();
    void toggle_setting(config_key key);
    int setting(config_key key);
    void create_automap();
    // Shows, hides and places the map for the settings and the login state;
    // fills the layout's automap inputs.
    void place_automap(layout_inputs &in);
    void place_automap_embedded();

    vesk_mw_setup setup;
    session_ports ports;
    std::unique_ptr<main_window_logic> session;
    std::unique_ptr<session_main_display> display;
    // Panels join as they are built; until then their messages do nothing.
    tagged_panels empty_panels;
    receive_message_panels message_panels;
    std::unique_ptr<receive_dispatch> received;
    vesk_input_window *input_window = nullptr;
    palvent_command_line_editor *input = nullptr;
    vesk_warning_dialog *dialogs[dialog_count] = {};
    wxTimer tick_timer, save_timer;
    wxBitmap background;
    wxRect logo_rect;
    int last_width = -1, last_height = -1;
    int background_settings = -1;
    vesk_automap_display *automap_panel = nullptr;
    vesk_automap_frame *automap_frame = nullptr;
};

// The process-wide main window, or null.
extern vesk_mw *main_window;
