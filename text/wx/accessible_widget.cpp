// The GTK accessibility glue: one AtkObject type per kind of window, over a
// text source, a name and a click. The widget classes of the windows get a
// get_accessible that answers with these objects for the windows registered
// here and with the class's own object for every other widget.
#include "text/wx/accessible_widget.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <wx/window.h>

#include <cstring>
#include <map>

namespace {

// GObject data key holding a widget's binding; its presence also marks the widget as registered.
const char *const binding_key = "palvent-accessible";

struct binding;

// The AtkObject's link back to the window, as the text source's sink.
struct object_sink : accessible_text_sink {
    AtkObject *object = nullptr;
    binding *owner = nullptr;
    void text_inserted(int offset, int length) override;
    void text_removed(int offset, int length) override;
    void source_gone() override;
};

// Everything known about one registered widget. The widget's object data owns it and frees it
// through free_binding when that data is dropped.
struct binding {
    accessible_description description;
    bool native = false;   // the widget's own object, named
    bool password = false; // a native text that reads as a password field
    AtkObject *object = nullptr;
    object_sink sink;
    std::string name; // the last name handed out, kept for its pointer
};

// GObject instance of every type here, with the parent first as GObject needs. make_object sets
// owner.
struct PalventAccessible {
    GtkWidgetAccessible parent;
    binding *owner; // null once the window is gone
};
struct PalventAccessibleClass {
    GtkWidgetAccessibleClass parent_class;
};

GType palvent_accessible_get_type();
GType palvent_text_accessible_get_type();
GType palvent_button_accessible_get_type();

// The cast holds only for instances of the three types defined here, which are the only ones these
// callbacks are installed on.
binding *owner_of(gpointer object) { return reinterpret_cast<PalventAccessible *>(object)->owner; }

// Reads as empty once the window is gone or when it has no text source.
std::string_view text_of(gpointer object) {
    binding *b = owner_of(object);
    if (!b || !b->description.text)
        return std::string_view();
    return b->description.text->accessible_text();
}

// --- AtkObject ------------------------------------------------------------------

const gchar *accessible_get_name(AtkObject *object) {
    // The name function is asked on every call. Its result is kept in b->name so the returned
    // pointer stays valid until the next call.
    binding *b = owner_of(object);
    if (!b || !b->description.name)
        return object->name;
    b->name = b->description.name();
    return b->name.c_str();
}

// Defines palvent_accessible_get_type; the text and button types derive from it and inherit the
// get_name override and the owner field.
G_DEFINE_TYPE(PalventAccessible, palvent_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)

static void palvent_accessible_class_init(PalventAccessibleClass *klass) {
    ATK_OBJECT_CLASS(klass)->get_name = accessible_get_name;
}
static void palvent_accessible_init(PalventAccessible *self) { self->owner = nullptr; }

// --- AtkText ---------------------------------------------------------------------

void clamp_range(std::string_view text, gint &start, gint &end) {
    // Any negative or too large end means the end of the text. For example, with n 10, start -3
    // and end -1 give 0 and 10, and start 12 gives 10 and 10.
    const gint n = gint(text.size());
    if (start < 0)
        start = 0;
    if (start > n)
        start = n;
    if (end < 0 || end > n)
        end = n;
    if (end < start)
        end = start;
}

gchar *copy_span(std::string_view text, gint start, gint end) {
    clamp_range(text, start, end);
    // g_strndup returns a new string that the ATK caller frees.
    return g_strndup(text.data() + start, gsize(end - start));
}

gchar *text_get_text(AtkText *object, gint start, gint end) { return copy_span(text_of(object), start, end); }

gint text_get_character_count(AtkText *object) { return gint(text_of(object).size()); }

// The caret stays after the last line: where new text arrives.
gint text_get_caret_offset(AtkText *object) { return gint(text_of(object).size()); }

// Out-of-range offsets answer 0.
gunichar text_get_character_at_offset(AtkText *object, gint offset) {
    const std::string_view text = text_of(object);
    if (offset < 0 || size_t(offset) >= text.size())
        return 0;
    return gunichar(static_cast<unsigned char>(text[size_t(offset)]));
}

// Unlisted boundaries return false; text_span_for then keeps the default span.
bool unit_for(AtkTextBoundary boundary, text_unit &unit) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
        unit = text_unit::character;
        return true;
    case ATK_TEXT_BOUNDARY_WORD_START:
        unit = text_unit::word_start;
        return true;
    case ATK_TEXT_BOUNDARY_WORD_END:
        unit = text_unit::word_end;
        return true;
    // A game's lines are its sentences.
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
    case ATK_TEXT_BOUNDARY_LINE_START:
        unit = text_unit::line_start;
        return true;
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
    case ATK_TEXT_BOUNDARY_LINE_END:
        unit = text_unit::line_end;
        return true;
    }
    return false;
}

using span_function = text_span (*)(std::string_view, int, text_unit);

// Shared by the three get_text_*_offset calls, which differ only in the span function. start and
// end may be null.
gchar *text_span_for(AtkText *object, span_function f, gint offset, AtkTextBoundary boundary, gint *start,
                     gint *end) {
    const std::string_view text = text_of(object);
    text_unit unit = text_unit::character;
    text_span span;
    if (unit_for(boundary, unit))
        span = f(text, offset, unit);
    if (start)
        *start = span.start;
    if (end)
        *end = span.end;
    return copy_span(text, span.start, span.end);
}

gchar *text_get_text_at_offset(AtkText *object, gint offset, AtkTextBoundary boundary, gint *start, gint *end) {
    return text_span_for(object, text_unit_at, offset, boundary, start, end);
}
gchar *text_get_text_before_offset(AtkText *object, gint offset, AtkTextBoundary boundary, gint *start, gint *end) {
    return text_span_for(object, text_unit_before, offset, boundary, start, end);
}
gchar *text_get_text_after_offset(AtkText *object, gint offset, AtkTextBoundary boundary, gint *start, gint *end) {
    return text_span_for(object, text_unit_after, offset, boundary, start, end);
}

// No selection, character geometry or hit testing is reported: zero extents and offset -1.
gint text_get_n_selections(AtkText *) { return 0; }

gchar *text_get_selection(AtkText *, gint, gint *start, gint *end) {
    *start = *end = 0;
    return nullptr;
}

// One run without attributes over the whole text.
AtkAttributeSet *text_get_run_attributes(AtkText *object, gint, gint *start, gint *end) {
    *start = 0;
    *end = gint(text_of(object).size());
    return nullptr;
}

void text_get_character_extents(AtkText *, gint, gint *x, gint *y, gint *width, gint *height, AtkCoordType) {
    *x = *y = *width = *height = 0;
}

gint text_get_offset_at_point(AtkText *, gint, gint, AtkCoordType) { return -1; }

void text_interface_init(AtkTextIface *iface) {
    iface->get_text = text_get_text;
    iface->get_character_count = text_get_character_count;
    iface->get_caret_offset = text_get_caret_offset;
    iface->get_character_at_offset = text_get_character_at_offset;
    iface->get_text_at_offset = text_get_text_at_offset;
    iface->get_text_before_offset = text_get_text_before_offset;
    iface->get_text_after_offset = text_get_text_after_offset;
    iface->get_n_selections = text_get_n_selections;
    iface->get_selection = text_get_selection;
    iface->get_run_attributes = text_get_run_attributes;
    iface->get_character_extents = text_get_character_extents;
    iface->get_offset_at_point = text_get_offset_at_point;
}

struct PalventTextAccessible {
    PalventAccessible parent;
};
struct PalventTextAccessibleClass {
    PalventAccessibleClass parent_class;
};

G_DEFINE_TYPE_WITH_CODE(PalventTextAccessible, palvent_text_accessible, palvent_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, text_interface_init))

static void palvent_text_accessible_class_init(PalventTextAccessibleClass *) {}
static void palvent_text_accessible_init(PalventTextAccessible *) {}

// --- AtkAction -------------------------------------------------------------------

gboolean action_do(AtkAction *object, gint index) {
    // Only action 0, "click", exists.
    binding *b = owner_of(object);
    if (index != 0 || !b || !b->description.click)
        return FALSE;
    // Run from the main loop, as a click would, not inside the reader's call.
    auto *click = new std::function<void()>(b->description.click);
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()> *>(data))();
            return G_SOURCE_REMOVE;
        },
        click, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
    return TRUE;
}
gint action_get_n_actions(AtkAction *) { return 1; }
const gchar *action_get_name(AtkAction *, gint index) { return index == 0 ? "click" : nullptr; }

void action_interface_init(AtkActionIface *iface) {
    iface->do_action = action_do;
    iface->get_n_actions = action_get_n_actions;
    iface->get_name = action_get_name;
}

struct PalventButtonAccessible {
    PalventAccessible parent;
};
struct PalventButtonAccessibleClass {
    PalventAccessibleClass parent_class;
};

G_DEFINE_TYPE_WITH_CODE(PalventButtonAccessible, palvent_button_accessible, palvent_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, action_interface_init))

static void palvent_button_accessible_class_init(PalventButtonAccessibleClass *) {}
static void palvent_button_accessible_init(PalventButtonAccessible *) {}

// --- the sink ----------------------------------------------------------------------

void object_sink::text_inserted(int offset, int length) {
    if (!object)
        return;
    // The caret follows the end of the inserted text, matching text_get_caret_offset.
    g_signal_emit_by_name(object, "text-changed::insert", offset, length);
    g_signal_emit_by_name(object, "text-caret-moved", offset + length);
}

void object_sink::text_removed(int offset, int length) {
    if (object)
        g_signal_emit_by_name(object, "text-changed::delete", offset, length);
}

// The text source is going away first; dropping the pointer makes reads empty and keeps
// widget_destroyed from detaching from it.
void object_sink::source_gone() {
    if (owner)
        owner->description.text = nullptr;
}

// --- making the objects ------------------------------------------------------------

struct role_and_type {
    AtkRole role;
    GType type;
};

// Unlisted kinds get a plain panel of the base type.
role_and_type role_for(accessible_kind kind) {
    switch (kind) {
    case accessible_kind::game_text:
        return {ATK_ROLE_TERMINAL, palvent_text_accessible_get_type()};
    case accessible_kind::status:
        return {ATK_ROLE_STATUSBAR, palvent_text_accessible_get_type()};
    case accessible_kind::push_button:
        return {ATK_ROLE_PUSH_BUTTON, palvent_button_accessible_get_type()};
    case accessible_kind::page_tabs:
        return {ATK_ROLE_PAGE_TAB_LIST, palvent_accessible_get_type()};
    }
    return {ATK_ROLE_PANEL, palvent_accessible_get_type()};
}

// Made on the first get_accessible. The reference from g_object_new belongs to the binding and is
// dropped in widget_destroyed. owner is set before atk_object_initialize so callbacks made during
// it already see the binding.
AtkObject *make_object(GtkWidget *widget, binding *b) {
    const role_and_type rt = role_for(b->description.kind);
    AtkObject *object = ATK_OBJECT(g_object_new(rt.type, "widget", widget, nullptr));
    reinterpret_cast<PalventAccessible *>(object)->owner = b;
    atk_object_initialize(object, widget);
    atk_object_set_role(object, rt.role);
    b->object = object;
    b->sink.object = object;
    b->sink.owner = b;
    // Attaching the sink turns the source's changes into text-changed signals.
    if (b->description.text)
        b->description.text->attach(&b->sink);
    return object;
}

// The widget is being destroyed: its object stays valid for readers that
// hold it, reads as empty and reports itself defunct.
void widget_destroyed(GtkWidget *, gpointer data) {
    binding *b = static_cast<binding *>(data);
    if (b->native) {
        b->object = nullptr; // the widget's own, released by the toolkit
        return;
    }
    // Only a made object was attached to its text; the text may be gone
    // already (the window that owns it goes before its widgets), in which
    // case it has said so through the sink and left nothing here.
    if (b->description.text && b->object)
        b->description.text->attach(nullptr);
    b->description.text = nullptr;
    b->description.owned_text.reset();
    b->description.click = nullptr;
    b->description.name = nullptr;
    if (AtkObject *object = b->object) {
        b->object = nullptr;
        b->sink.object = nullptr;
        reinterpret_cast<PalventAccessible *>(object)->owner = nullptr;
        gtk_accessible_set_widget(GTK_ACCESSIBLE(object), nullptr);
        g_object_unref(object);
    }
}

// Destroy notify of the widget data, run when the data is dropped with the widget.
void free_binding(gpointer data) { delete static_cast<binding *>(data); }

using get_accessible_function = AtkObject *(*)(GtkWidget *);

// The get_accessible each patched widget class had before.
std::map<GType, get_accessible_function> &originals() {
    // The get_accessible each class had before patching, keyed by the exact GType patched.
    static std::map<GType, get_accessible_function> table;
    return table;
}

AtkObject *original_accessible(GtkWidget *widget) {
    // A class patched here, or a subclass that copied the patched pointer.
    for (GType type = G_OBJECT_TYPE(widget); type; type = g_type_parent(type)) {
        auto found = originals().find(type);
        if (found != originals().end())
            return found->second(widget);
    }
    return nullptr;
}

// A password field's text reads as stars, also in the text of the events
// that report the keys typed into it (which the bridge reads through
// get_text); the text class of a native entry is patched once.
using get_text_function = gchar *(*)(AtkText *, gint, gint);
// One saved pointer for every class: only the first native text class seen is patched.
get_text_function original_get_text = nullptr;

gchar *masked_get_text(AtkText *text, gint start, gint end) {
    gchar *got = original_get_text(text, start, end);
    GtkWidget *widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(text));
    auto *b = widget ? static_cast<binding *>(g_object_get_data(G_OBJECT(widget), binding_key)) : nullptr;
    if (!got || !b || !b->password)
        return got;
    // One star per UTF-8 character of the real text, so a reader gets its length and nothing more.
    // For example, "pässword" gives 8 stars. The g_malloc'd result is freed by the caller like the
    // original's.
    const glong characters = g_utf8_strlen(got, -1);
    g_free(got);
    gchar *stars = static_cast<gchar *>(g_malloc(gsize(characters) + 1));
    std::memset(stars, '*', size_t(characters));
    stars[characters] = 0;
    return stars;
}

void mask_password_text(AtkObject *object) {
    if (!ATK_IS_TEXT(object))
        return;
    // This is the interface table of the object's class, so the change reaches every object of
    // that class.
    AtkTextIface *iface = ATK_TEXT_GET_IFACE(object);
    if (iface->get_text == masked_get_text || original_get_text)
        return;
    original_get_text = iface->get_text;
    iface->get_text = masked_get_text;
}

AtkObject *patched_get_accessible(GtkWidget *widget) {
    auto *b = static_cast<binding *>(g_object_get_data(G_OBJECT(widget), binding_key));
    if (!b)
        return original_accessible(widget);
    // A named native object is set up on the first request only: name, password masking and role.
    // b->object remembers it was done.
    if (b->native) {
        AtkObject *object = original_accessible(widget);
        if (object && !b->object && b->description.name) {
            b->object = object;
            atk_object_set_name(object, b->description.name().c_str());
            mask_password_text(object);
            if (b->password)
                atk_object_set_role(object, ATK_ROLE_PASSWORD_TEXT);
        }
        return object;
    }
    // A made object is created once and then returned on every request.
    return b->object ? b->object : make_object(widget, b);
}

void patch_class(GtkWidget *widget) {
    auto *klass = GTK_WIDGET_GET_CLASS(widget);
    // A widget whose class, or an ancestor's copy, already calls patched_get_accessible adds no
    // entry; original_accessible finds the ancestor's.
    if (klass->get_accessible == patched_get_accessible)
        return;
    // The class table is shared by every widget of the class, so unregistered widgets are sent
    // back to this original.
    originals()[G_OBJECT_TYPE(widget)] = klass->get_accessible;
    klass->get_accessible = patched_get_accessible;
}

// Under wxGTK, GetHandle gives the window's GtkWidget.
GtkWidget *widget_of(wxWindow *window) { return window ? static_cast<GtkWidget *>(window->GetHandle()) : nullptr; }

// A multi-line entry is a text view inside a scrolled window; the view is
// what takes the focus, so it is the one named.
GtkWidget *focus_widget_of(wxWindow *window) {
    GtkWidget *widget = widget_of(window);
    if (widget && GTK_IS_SCROLLED_WINDOW(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget;
}

// Only bindings from name_accessible count, looked up on the widget that takes the focus.
binding *native_binding_of(wxWindow *window) {
    GtkWidget *widget = focus_widget_of(window);
    auto *b = widget ? static_cast<binding *>(g_object_get_data(G_OBJECT(widget), binding_key)) : nullptr;
    return b && b->native ? b : nullptr;
}

} // namespace

void make_accessible(wxWindow *window, accessible_description description) {
    GtkWidget *widget = widget_of(window);
    // A window registered before keeps its first description.
    if (!widget || g_object_get_data(G_OBJECT(widget), binding_key))
        return;
    auto *b = new binding;
    b->description = std::move(description);
    // Without an outside text source, the binding's own owned_text is used, which may also be
    // null.
    if (!b->description.text)
        b->description.text = b->description.owned_text.get();
    g_object_set_data_full(G_OBJECT(widget), binding_key, b, free_binding);
    g_signal_connect(widget, "destroy", G_CALLBACK(widget_destroyed), b);
    patch_class(widget);
}

void name_accessible(wxWindow *window, const std::string &name) {
    GtkWidget *widget = focus_widget_of(window);
    if (!widget || g_object_get_data(G_OBJECT(widget), binding_key))
        return;
    auto *b = new binding;
    b->native = true;
    // The name is copied into the function, so later changes to the caller's string do not reach
    // it.
    b->description.name = [name] { return name; };
    g_object_set_data_full(G_OBJECT(widget), binding_key, b, free_binding);
    g_signal_connect(widget, "destroy", G_CALLBACK(widget_destroyed), b);
    patch_class(widget);
}

void accessible_name_changed(wxWindow *window) {
    GtkWidget *widget = widget_of(window);
    auto *b = widget ? static_cast<binding *>(g_object_get_data(G_OBJECT(widget), binding_key)) : nullptr;
    if (!b || !b->object)
        return;
    // Makes readers ask get_name again, which calls the description's name function.
    g_object_notify(G_OBJECT(b->object), "accessible-name");
}

bool accessible_in_use(wxWindow *window) {
    binding *b = native_binding_of(window);
    // True once a reader has asked for the window's native object.
    return b && b->object;
}

void accessible_announce(wxWindow *window, const std::string &text) {
    binding *b = native_binding_of(window);
    if (!b || !b->object || text.empty())
        return;
    // The bus carries UTF-8 only; a server's stray bytes must not break it.
    gchar *valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    // Setting the description reports the text to readers; clearing it at once makes the same text
    // announced again a new change.
    atk_object_set_description(b->object, valid);
    atk_object_set_description(b->object, "");
    // g_utf8_make_valid returns a new string, freed here.
    g_free(valid);
}

void accessible_password_mode(wxWindow *window, bool on) {
    binding *b = native_binding_of(window);
    if (!b || b->password == on)
        return;
    b->password = on;
    // With no object yet, patched_get_accessible sets the password role when a reader first asks.
    if (b->object)
        atk_object_set_role(b->object, on ? ATK_ROLE_PASSWORD_TEXT : ATK_ROLE_TEXT);
}
