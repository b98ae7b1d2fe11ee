// The main window's side of the automation: aliases of typed lines, what
// fired triggers ask for, and the "//alias", "//trigger", "//highlight" and
// "//gag" commands, and the rules dialog's open and save.
#include "session/main_window_logic.h"

#include "core/log.h"

namespace {

automation_kind kind_of(client_command command) {
    switch (command) {
    case client_command::alias:
        return automation_kind::alias;
    case client_command::highlight:
        return automation_kind::highlight;
    case client_command::gag:
        return automation_kind::gag;
    default:
        return automation_kind::trigger;
    }
}

} // namespace

// A typed alias runs its commands as typed lines would, except that they
// are not expanded again (an alias cannot call itself).
bool main_window_logic::run_alias(const char *line) {
    automation_engine.refresh();
    std::vector<std::string> commands;
    if (!automation_engine.expand_alias(line, commands))
        return false;
    for (const std::string &command : commands)
        run_client_command(classify_client_command(command.c_str(), manager.is_connected()), command.c_str(),
                           command_origin::program);
    return true;
}

// Triggers answer server text, so their commands are treated like a server
// button's: nothing that touches files, trusts keys or edits the rules.
void main_window_logic::run_automation() {
    for (const std::string &notice : automation_engine.take_notices()) {
        start_of_output();
        colour(display_colour::bright_yellow);
        print(notice.c_str());
        colour(display_colour::normal);
        print("\n");
        ports.display->flush();
    }
    for (const trigger_firing &firing : automation_engine.take_firings()) {
        if (!firing.sound.empty())
            ports.panels->play_sound(firing.sound.c_str());
        for (const std::string &command : firing.commands)
            process_command_line(command.c_str(), true, command_origin::server_button);
    }
}

void main_window_logic::automation_command(client_command command, const char *argument) {
    automation_rule_list *rules = ports.settings ? ports.settings->automation_rules() : nullptr;
    start_of_output();
    if (!rules) {
        print("There is no character configuration to keep that in.\n");
        ports.display->flush();
        return;
    }
    bool changed = false;
    std::string text = automation::run_command(kind_of(command), argument, *rules, changed);
    print(text.c_str());
    ports.display->flush();
    if (changed)
        automation_rules_changed(client_command_name(command));
}

void main_window_logic::automation_rules_changed(const char *by) {
    automation_engine.refresh();
    ports.display->highlights_changed();
    ports.settings->save_character_config();
    if (log_level > 1)
        log_printf("%s changed the automation rules.\n", by);
}

void main_window_logic::edit_automation_rules(menu_window_port &window) {
    automation_rule_list *rules = ports.settings ? ports.settings->automation_rules() : nullptr;
    if (!rules) {
        start_of_output();
        print("There is no character configuration to keep that in.\n");
        ports.display->flush();
        return;
    }
    window.edit_automation_rules(*rules);
}

bool main_window_logic::save_automation_rules(const automation_rule_list &edited) {
    automation_rule_list *rules = ports.settings ? ports.settings->automation_rules() : nullptr;
    if (!rules)
        return false;
    *rules = edited;
    automation_rules_changed("The rules dialog");
    start_of_output();
    print("Highlights, gags, triggers and aliases saved.\n");
    ports.display->flush();
    return true;
}
