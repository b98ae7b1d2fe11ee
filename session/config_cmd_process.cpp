// The server's panel configuration commands ("automap enable", ...).
#include "session/main_window_logic.h"

#include "core/log.h"
#include "core/word_utils.h"

#include <cstring>
#include <string>

namespace {

// none stands for any word other than the three actions.
enum class panel_action { none, enable, disable, flash };

panel_action action_of(const char *word) {
    if (word_equal(word, "enable"))
        return panel_action::enable;
    if (word_equal(word, "disable"))
        return panel_action::disable;
    if (word_equal(word, "flash"))
        return panel_action::flash;
    return panel_action::none;
}

// One panel the server may configure. setting is the config key switched on enable and off on
// disable; has_flash says whether flash is accepted; parser appears only in the log text.
struct panel_row {
    const char *panel;
    config_key setting; // config_key_count: no enable/disable
    bool has_flash;
    const char *parser; // name in the bad-command report
};

const panel_row panel_rows[] = {
    {"automap", ck_automap_display, true, "parse_cmd_automap"},
    {"hint_buttons", ck_hint_button_enable, true, "parse_cmd_hint_buttons"},
    {"fkey_buttons", ck_fkey_button_display, false, "parse_cmd_fkey_buttons"},
    {"status_bar", ck_hpbar_enable, true, "parse_cmd_status_bar"},
    {"popup_buttons", ck_popup_display, true, "parse_cmd_popup_display"},
    {"main_window", config_key_count, true, "parse_cmd_main_display"},
    {"input_window", config_key_count, true, "parse_cmd_input_window"},
    {"direction_buttons", ck_direction_button_enable, false, "parse_cmd_direction_buttons"},
    {"exp_bar", ck_exp_display, false, "parse_cmd_exp_bar"},
};

} // namespace

// text is "panel action". The first word must equal a panel name exactly. A known panel with no
// action word is ignored silently, and a bad action is logged only when log_level is above 1.
void main_window_logic::config_cmd_process(const char *text) {
    if (!text || !*text) {
        if (log_level > 1)
            log_printf("Warning in vesk_mw::config_cmd_process() - got null string?\n");
        return;
    }
    const char *action = next_arg(text);
    for (const panel_row &row : panel_rows) {
        if (!word_equal(text, row.panel))
            continue;
        if (!action)
            return;
        if (!config_panel(row.panel, action) && log_level > 1) {
            // Only the first word of the action is quoted in the log.
            std::string word(action, std::strcspn(action, " \t\r\n"));
            log_printf("Error in vesk_mw::%s(), bad command '%s'.\n", row.parser, word.c_str());
        }
        return;
    }
    if (log_level > 1)
        log_printf("Warning in vesk_mw::config_cmd_process() - got unknown command '%s'.\n", text);
}

// Carries out one panel action; false for an action the panel lacks.
bool main_window_logic::config_panel(const char *panel, const char *action_word) {
    // Looks up the row by exact name; because the loop does not stop early, the last row with that
    // name is kept.
    const panel_row *row = nullptr;
    for (const panel_row &r : panel_rows)
        if (!std::strcmp(r.panel, panel))
            row = &r;
    panel_action action = action_of(action_word);
    if (!row || action == panel_action::none)
        return false;
    // Examples: "fkey_buttons flash" stops here because that row has no flash, and "main_window
    // enable" stops on the next check because that row has no setting.
    if (action == panel_action::flash && !row->has_flash)
        return false;
    if (action != panel_action::flash && row->setting == config_key_count)
        return false;
    bool automap = !std::strcmp(panel, "automap");
    if (row->setting != config_key_count) {
        // flash wants the value 1 just as enable does. So flashing a panel with a setting that is
        // turned off, such as "automap flash" while the automap is off, first turns it on and then
        // flashes it.
        int wanted = action == panel_action::disable ? 0 : 1;
        // The setting is written only when it changes, and the map menu is refreshed only on a
        // real change to the automap setting.
        if (setting(row->setting) != wanted) {
            ports.settings->set_setting(row->setting, wanted);
            if (automap)
                ports.host->refresh_map_menu();
        }
    }
    if (action != panel_action::flash)
        return true;
    // Each flashable panel has its own call. The main and input windows have no setting, so they
    // reach this point only through flash.
    if (automap)
        ports.panels->flash_automap();
    else if (!std::strcmp(panel, "hint_buttons"))
        ports.panels->flash_hint_buttons();
    else if (!std::strcmp(panel, "status_bar"))
        ports.panels->flash_status();
    else if (!std::strcmp(panel, "popup_buttons"))
        ports.panels->flash_popup_buttons();
    else if (!std::strcmp(panel, "main_window"))
        ports.display->flash();
    else if (!std::strcmp(panel, "input_window"))
        ports.command_line->flash_border();
    return true;
}
