// The client's single top-level window: owns every child window, the menu
// bar and the dialogs, lays them out, and drives the whole client with its
// 20 ms timer. The behaviour lives in main_window_logic; this is its shell.
#pragma once

#include "config/pconfig_hooks.h"
#include "panels/button_command_port.h"
#include "panels/popup_port.h"
#include "session/layout_geometry.h"
#include "session/main_window_logic.h"
#include "session/session_audio.h"
#include "session/tagged/receive_dispatch.h"
#include "session/tagged/receive_dispatch_handlers.h"
#include "session/tagged/tagged_pconfig_window.h"
#include "session/wx/vesk_mw_dialogs.h"
#include "text/command_line_host.h"
#include "text/scrollback_search.h"

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <map>
#include <memory>

class vesk_rules_dialog;
class palvent_command_line_editor;
class vesk_direction_buttons;
class vesk_fkey_manager;
class vesk_hint_buttons;
class vesk_channel_window;
class vesk_popup_manager;
class tagged_ansi_display;
class vesk_input_window;
class session_main_display;
class vesk_status_bar;
class vesk_status_display;
class vesk_group_display;
class vesk_automap_display;
class vesk_automap_frame;
class vesk_search_bar;
class session_log;
class speech_output;
class speech_policy;
class speech_batch;
struct shortcut_effect;
class vesk_mw_tick_port;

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
    // Keeps the soundpack folder current; null: the folder stays as it is.
    soundpack_updater_port *soundpack_updater = nullptr;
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
                public button_command_port,
                public popup_host_port,
                public receive_message_panels {
  public:
    enum { timer_save_id = 115 };

    vesk_mw(const wxString &title, const wxPoint &position, const wxSize &size, const vesk_mw_setup &setup);
    ~vesk_mw() override;

    main_window_logic &logic() { return *session; }
    // One tick as the toolkit's loop runs it when the tick source is ready.
    void tick_source_ready();
    palvent_command_line_editor *command_line() { return input; }
    session_main_display *main_display() { return display.get(); }
    // Speech goes to `out` instead of speech-dispatcher (benchmarks).
    void set_speech_output(speech_output &out);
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
    void apply_scrollback_lines(int lines) override;
    void set_automap_cell_size(int size) override;
    bool character_logged_in() override { return session->logged_in(); }
    // Audio output and the soundpack's switches (also the shutdown's stop).
    int audio_running() override { return audio->output_running(); }
    int start_audio() override { return audio->start_output(); }
    void stop_audio() override { audio->stop_output(); }
    void mute_sound_effects(int on) override { audio->mute_sound_effects(on); }
    void set_music_suspended(int on) override { audio->set_music_suspended(on); }
    void sound_test(const char *name) override { audio->sound_test(name); }
    // The server's sounds and music.
    void play_sound(const char *name) override { audio->play_sound(name); }
    int control_music_playout(const vesk_soundpack_rpc::music_playout_data &message, string_buffer &reason) override {
        return audio->control_music(message, reason);
    }
    // A menu item chosen (by id), as the menu bar and the shortcuts do.
    void run_menu(int id);

    // menu_window_port (the rest are shared with the hooks above)
    void show_outcome(exit_outcome outcome) override;
    void save_logfile() override;
    void choose_font(bool text_font) override;
    void repaint_background() override;
    // Alt+S and Preferences, "Speak Status" (vesk_mw_speech.cpp).
    void speak_status() override;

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
    void command_line_key() override;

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

    // The command buttons (vesk_mw_buttons.cpp).
    void fkey_setup_button(int n, const char *tag, const char *text) override;
    void fkey_set_all_active(int on) override;
    void hint_setup_button(int n, const char *tag, const char *text) override;
    void hint_clear_all() override;
    void direction_enable_all(int on) override;
    void direction_set_lit(int index, int lit) override;
    void hide_all_hint_buttons() override;
    void show_hint_button(int index, const char *label, const char *command, const char *tooltip) override;
    void flash_hint_buttons() override;
    void disable_direction_buttons() override;
    void fkey_buttons_set_all_active(int active) override;
    void run_button_command(const char *command, button_command_source source) override;
    void button_click_done() override;
    bool button_playing() override;
    // Themes: the current ones from the settings; buttons and background redrawn.
    void apply_button_theme() override;
    void apply_background_theme() override;
    vesk_direction_buttons *direction_buttons() { return directions.get(); }
    vesk_fkey_manager *fkey_buttons() { return fkeys.get(); }
    vesk_hint_buttons *hint_buttons() { return hints.get(); }

    // The tabbed channel window (vesk_mw_channels.cpp).
    bool has_channel_window() const override { return true; }
    void channel_clear_text_arrived() override;
    int channel_display_tilde_text(const char *channel, const char *text, int length) override;
    void channel_refresh_displays() override;
    void clear_channel_window() override;
    void show_channel_window(int) override { session->request_relayout(); }
    vesk_channel_window *channel_window() { return channels.get(); }

    // The server's popup windows (vesk_mw_popups.cpp).
    void create_popup_window(const palvent_rpc::popup_window &message) override;
    tagged_display *popup_find_window(const char *name) override;
    void remove_all_popups() override;
    void save_popup_positions() override;
    void flash_popup_buttons() override;
    void send_popup_command(const char *text) override;
    void popup_focus_back() override { take_focus(); }
    void popup_opened(const std::string &title, const std::string &text) override;
    popup_geometry load_popup_geometry(const char *name) override;
    void store_popup_geometry(const popup_geometry &entry) override;
    // Control with a digit, and the Popups menu's items (1 when it was one).
    void toggle_popup(int n);
    bool popup_menu_item(int id);
    vesk_popup_manager *popup_manager() { return popups.get(); }
    // Status bar, status display and group display (vesk_mw_status.cpp).
    vesk_status_bar *status_bar_window() { return status_bar; }
    vesk_status_display *status_display_window() { return status_display; }
    vesk_group_display *group_display_window() { return group_display; }
    void group_update(const char *data, int length) override;
    void status_set_exp_values(const int *values) override;
    void status_set_bar_values(const int *values) override;
    void status_set_enemy(int percent, const char *name) override;
    void status_enemy_bar_off() override;
    void status_set_switches(int enemy, int exp, int hp) override;
    void status_show(int on) override;
    void status_refresh() override;
    void status_bar_show(int on) override;
    void status_bar_set_icons(const int *flags) override;
    void status_bar_refresh() override;
    void sky_bar_show(int on) override;
    void set_sky_and_time(const palvent_rpc::sky_and_time &message) override;
    void reset_status() override;
    void flash_status() override;
    void set_ping(int milliseconds) override;
    void clear_group_display() override;
    void show_status_display(int on) override;
    void update_status_display(int hpbar, int exp, int enemy_hpbar) override;
    void show_status_bar(int on) override;
    void show_sky_bar(int on) override;
    void hide_group_display() override;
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

    // The scrollback search bar and the session log (vesk_mw_search.cpp).
    void open_search() override;
    // The rules dialog (vesk_rules_dialog.cpp).
    void edit_automation_rules(const automation_rule_list &rules) override;
    void end_automation_rules_dialog();
    void close_search();
    bool search_bar_shown() const;
    search_hit search_step(search_direction direction);
    const session_log *current_session_log() const;

    enum dialog_index { newbie_quit, save_quit, pgm_exit, newbie_disconnect, disconnect, dialog_count };

  private:
    void place_main_display(int x, int y, int width, int height);
    void create_session_log();
    void session_log_password_mode(int on);
    void session_log_tick();
    void show_current_log();
    void build_menu_bar();
    void create_dialogs();
    void notify_of_resize(wxSizeEvent &event);
    void on_timer(wxTimerEvent &event);
    // The tick under the tick scheduler (vesk_mw_ticks.cpp): start, stop,
    // and one tick with the window's own work.
    void start_ticks();
    void stop_ticks();
    void run_tick();
    void on_close(wxCloseEvent &event);
    void on_focus(wxFocusEvent &event);
    void on_activate(wxActivateEvent &event);
    void on_menu(wxCommandEvent &event);
    void on_paint(wxPaintEvent &event);
    void on_left_down(wxMouseEvent &event);
    void redraw_background(int width, int height);
    void create_button_groups();
    void place_button_groups(const layout_result &r);
    // Ctrl+Q and Escape reach the channel window's current display.
    void channel_shortcut(const command_key_result &action);
    // After every change of the text font: the display's size copy and the
    // command line's font.
    void text_font_applied();
    // Records the text or panel font in use in the character configuration.
    void store_font_in_config(bool text_font);
    void apply_display_settings();
    void toggle_setting(config_key key);
    int setting(config_key key);
    void create_status_panels();
    void make_status_accessible();
    void place_status_panels(const layout_result &r, int layout);
    bool group_display_wanted();
    // The "Embedded" layout: places the docked map and the group display
    // (below the map) in the main display's top-right corner, or hides them.
    void place_inner_panels();
    void create_automap();
    // Shows, hides and places the map for the settings and the login state;
    // fills the layout's automap inputs.
    void place_automap(layout_inputs &in);
    // Self-voicing (vesk_mw_speech.cpp): made with the window, settings read
    // every tick, the speech keys.
    void create_speech();
    void speech_tick();
    void speech_key(const shortcut_effect &effect);
    // What the client tells the player by itself (a channel tab switched
    // to, a popup window): through self-voicing when it is on, else to a
    // screen reader that asked for the command line. `at_once` (the
    // player's key) cuts off what is being said; otherwise it is queued and
    // goes to the reader with the tick's other speech.
    void tell_player(const std::string &text, bool at_once);
    // Control-Tab (+1) and Control-Shift-Tab (-1): the channel tab that many
    // places on, announced with its name (vesk_mw_channels.cpp).
    void step_channel_tab(int step);

    vesk_mw_setup setup;
    session_ports ports;
    std::unique_ptr<main_window_logic> session;
    std::unique_ptr<session_main_display> display;
    std::unique_ptr<session_audio> audio;
    std::unique_ptr<receive_dispatch> received;
    vesk_input_window *input_window = nullptr;
    vesk_status_bar *status_bar = nullptr;
    vesk_status_display *status_display = nullptr;
    vesk_group_display *group_display = nullptr;
    palvent_command_line_editor *input = nullptr;
    vesk_warning_dialog *dialogs[dialog_count] = {};
    wxTimer save_timer;
    std::unique_ptr<vesk_mw_tick_port> ticks;
    int tick_source_id = 0;
    int speech_source_id = 0;
    // When the speech policy's tick next has work, for the tick scheduler.
    static int64_t speech_due_ms(void *window);
    wxBitmap background;
    wxRect logo_rect;
    int last_width = -1, last_height = -1;
    int background_settings = -1;
    std::unique_ptr<vesk_direction_buttons> directions;
    std::unique_ptr<vesk_fkey_manager> fkeys;
    std::unique_ptr<vesk_hint_buttons> hints;
    std::unique_ptr<vesk_channel_window> channels;
    std::unique_ptr<vesk_popup_manager> popups;
    // The popups' displays as targets of game text, made when first asked for.
    std::map<void *, std::unique_ptr<tagged_ansi_display>> popup_targets;
    vesk_automap_display *automap_panel = nullptr;
    vesk_automap_frame *automap_frame = nullptr;
    vesk_search_bar *search_bar = nullptr;
    std::unique_ptr<session_log> session_logger;
    vesk_rules_dialog *rules_dialog = nullptr; // while the rules dialog is open
    std::unique_ptr<speech_output> speech_out;
    std::unique_ptr<speech_policy> speech;
    // Self-voicing through the screen reader: the command line's
    // announcements, one message a tick.
    std::unique_ptr<speech_output> reader_out;
    std::unique_ptr<speech_batch> reader_batch;
    bool speech_output_fixed = false; // set_speech_output was called
};

// The process-wide main window, or null.
extern vesk_mw *main_window;
