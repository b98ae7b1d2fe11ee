// Command line history and submission.
#include "text/command_line_model.h"

#include <cstdio>

// Creates the "default" set so that current_set points at a set from construction on.
command_line_model::command_line_model() { switch_history("default"); }

void command_line_model::switch_history(const char *name) {
    // A null name selects "default", as history_set's own constructor does.
    const char *wanted = name ? name : "default";
    for (auto it = sets.begin(); it != sets.end(); ++it) {
        if (it->name() == wanted) {
            current_set = &*it;
            return;
        }
    }
    // Unknown names get a new set at the front. std::list keeps existing elements in place, so
    // current_set stays valid as sets are added.
    sets.emplace_front(wanted);
    current_set = &sets.front();
}

std::string command_line_model::submit_line(command_line_state &line) {
    // The returned text is cut to line_buffer_size - 1 = 99999 bytes, but line.text itself is left
    // whole.
    std::string text = line.text;
    if (text.size() >= (size_t)line_buffer_size)
        text.resize(line_buffer_size - 1);
    history_set &h = *current_set;
    // A line is stored only when it is non-empty, under history_limit (10000) bytes, not a
    // password and different from slot 2, so submitting "look" twice stores it once.
    if (!text.empty() && text.size() < (size_t)history_limit && !password_mode) {
        if (text != h.slot(history_set::first_entry))
            h.insert_newest(text);
    }
    // Browsing restarts at the draft slot, which is emptied.
    h.position = 1;
    h.set_slot(1, std::string());
    if (!keep_last_command || password_mode) {
        line.text.clear();
        line.cursor = 0;
        line.whole_selected = false;
    } else {
        line.cursor = line.text.size();
        line.whole_selected = !line.text.empty();
    }
    return text;
}

void command_line_model::show_slot(command_line_state &line, int index) {
    line.text = current_set->slot(index);
    line.cursor = line.text.size();
    line.whole_selected = false;
}

void command_line_model::history_up(command_line_state &line) {
    line.whole_selected = false;
    // Only a cursor at the end of the text browses history; elsewhere Up moves within the line.
    if (line.cursor < line.text.size()) {
        // Inside a multi-line entry Up walks to the previous line break.
        size_t pos = line.cursor == 0 ? std::string::npos : line.text.rfind('\n', line.cursor - 1);
        line.cursor = pos == std::string::npos ? 0 : pos;
        return;
    }
    history_set &h = *current_set;
    // Browsing stops at the oldest slot, on an empty current entry, or when the next older slot is
    // empty.
    if (h.position >= history_set::last_slot)
        return;
    if (h.position >= history_set::first_entry && h.slot(h.position).empty())
        return;
    if (h.position < 0)
        h.position = 0;
    if (h.slot(h.position + 1).empty())
        return;
    // Leaving the draft saves the edited text in slot 1, so Down can bring it back.
    if (h.position == 1)
        h.set_slot(1, line.text);
    h.position++;
    show_slot(line, h.position);
}

void command_line_model::history_down(command_line_state &line) {
    line.whole_selected = false;
    if (line.cursor < line.text.size()) {
        // Searching from cursor + 1 skips a break under the cursor: "ab\ncd" with cursor 2 finds
        // none and goes to the end, 5.
        size_t pos = line.text.find('\n', line.cursor + 1);
        line.cursor = pos == std::string::npos ? line.text.size() : pos;
        return;
    }
    history_set &h = *current_set;
    // Below the draft, Down clears the line.
    if (h.position <= 0) {
        line.text.clear();
        line.cursor = 0;
        return;
    }
    if (h.position >= history_set::first_entry && h.slot(h.position).empty())
        return;
    if (h.position == 1)
        h.set_slot(1, line.text);
    h.position--;
    // From slot 1, Down moves to 0, which is shown only if it holds text; a further Down then
    // clears the line.
    if (!h.slot(h.position).empty())
        show_slot(line, h.position);
}

void command_line_model::history_back_from_kept(command_line_state &line, int steps) {
    line.whole_selected = false;
    // The cursor goes to the end first, so history_up browses rather than moving inside a
    // multi-line command.
    line.cursor = line.text.size();
    for (int i = 0; i < steps; i++)
        history_up(line);
}

std::string command_line_model::recent_history_listing() const {
    std::string out = "\nRecent Command History:";
    char number[16];
    // Slots 20 down to 2 are listed numbered one less, so slot 20 shows as "19" and slot 2 as "
    // 1". Empty slots are skipped.
    for (int i = 20; i >= history_set::first_entry; i--) {
        const std::string &entry = current_set->slot(i);
        if (entry.empty())
            continue;
        std::snprintf(number, sizeof number, "\n%2d - ", i - 1);
        out += number;
        out += entry;
    }
    out += "\n";
    return out;
}
