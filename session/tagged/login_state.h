// Where the player stands in the server's login sequence, and the character
// name taken from the server's "login" event.
#pragma once

struct string_buffer;

enum login_state_value {
    login_state_not_logged_in = 0,
    login_state_new_character = 1,
    login_state_logged_in = 2,
    login_state_logging_off = 3,
};

class tagged_window;

// The state and its moves; every move is told to the window.
class login_state {
  public:
    explicit login_state(tagged_window *window_in = nullptr) : window(window_in) {}
    int value() const { return current; }
    void new_character() { move(login_state_new_character); }
    void logged_in() { move(login_state_logged_in); }
    void logging_off() { move(login_state_logging_off); }
    void disconnected() { move(login_state_not_logged_in); }

  private:
    void move(int value);

    tagged_window *window;
    int current = login_state_not_logged_in;
};

// The character name in a "login" value: its first word, up to a blank, tab
// or newline, at most 5999 characters. Returns 1 when a name was found.
int login_character_name(const char *value, string_buffer &name);
