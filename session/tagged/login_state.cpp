// Character name of the "login" event.
#include "session/tagged/login_state.h"

#include "core/string_buffer.h"
#include "session/tagged/tagged_targets.h"

void login_state::move(int value) {
    current = value;
    if (window)
        window->login_state_changed(value);
}

int login_character_name(const char *value, string_buffer &name) {
    // The name is emptied first, so a null value, or one that starts with a blank, leaves it empty
    // and returns 0.
    name.reset();
    if (!value)
        return 0;
    int length = 0;
    // The name stops at the first blank, tab or newline: for "Tor sleeps" length is 3, so the name
    // is "Tor" and 1 is returned.
    while (value[length] && value[length] != ' ' && value[length] != '\t' && value[length] != '\n')
        length++;
    if (length > 5999)
        length = 5999;
    name.append_bytes(value, length);
    return length > 0;
}
