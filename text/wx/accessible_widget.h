// Accessible objects for the client's custom-drawn windows on GTK: the
// toolkit paints them from bitmaps, so without this a screen reader finds
// an empty panel. The object of a window is made only when assistive
// technology first asks for it; until then nothing here runs.
#pragma once

#include "text/accessible_text.h"

#include <functional>
#include <memory>
#include <string>

class wxWindow;

enum class accessible_kind {
    game_text,   // the main display: a terminal-like text with new lines arriving
    status,      // a status panel: its labelled values as text
    push_button, // a button: its name, and a click
    page_tabs,   // a row of tabs
};

struct accessible_description {
    accessible_kind kind = accessible_kind::push_button;
    // The name a reader speaks, asked for whenever it reads it.
    std::function<std::string()> name;
    // The text of a text kind (game_text, status); owned by the caller and
    // alive as long as the window, or detached by its own destructor.
    accessible_text_source *text = nullptr;
    // Or a text the window's object keeps for as long as the window lives.
    std::shared_ptr<accessible_text_source> owned_text;
    // What the button's "click" action does.
    std::function<void()> click;
};

// Gives a window its accessible object (made on first request).
void make_accessible(wxWindow *window, accessible_description description);
// Names a toolkit widget (an entry, a list) whose own accessible object has
// no name; set when the object is first made.
void name_accessible(wxWindow *window, const std::string &name);
// Tells readers that the name changed, when the object exists.
void accessible_name_changed(wxWindow *window);
// Whether assistive technology has asked for the object of a window given
// to name_accessible.
bool accessible_in_use(wxWindow *window);
// A named entry becomes a password field for readers (which then do not
// speak the keys typed into it) and back.
void accessible_password_mode(wxWindow *window, bool on);
// Has the screen reader say `text` while that window has the focus: its
// object's description becomes the text and then empty again, and readers
// speak a new description of the focused object at once.
void accessible_announce(wxWindow *window, const std::string &text);
