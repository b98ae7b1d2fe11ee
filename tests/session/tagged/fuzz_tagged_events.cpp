// libFuzzer target of everything the server's text and events drive: text
// blocks, key/value events, gauges and channel lines go through the receive
// dispatch into checking targets that abort on any value out of its range
// (button indexes, walk directions, gauge values, popup switching).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "session/tagged/receive_dispatch.h"

namespace {

// Display that aborts on a negative length, or on a null pointer with a non-zero length. It sums
// the shown lengths so that text_arrived reports whether any text came.
class checking_display : public tagged_display {
  public:
    void display_ansi_text(const char *bytes, int length) override {
        if (length < 0 || (length > 0 && !bytes))
            abort();
        shown += length;
    }
    // Tilde text gets the same checks and count as ANSI text.
    void display_tilde_text(const char *bytes, int length) override { display_ansi_text(bytes, length); }
    void flush() override {}
    void clear_text_arrived() override {}
    int text_arrived() const override { return shown > 0; }
    void refresh() override {}
    void scroll_to_last_line() override {}
    int scroll_position() const override { return 3; }
    void set_scroll_position(int) override {}
    void suspend_updates() override { suspended = 1; }
    void resume_updates() override { suspended = 0; }
    void clear() override {}
    void reset_colour() override {}
    // Colour-flash data must never arrive as a null pointer.
    void parse_colorflash(const char *d) override {
        if (!d)
            abort();
    }
    long long shown = 0;
    int suspended = 0;
};

// Panels that abort when any server-driven value is out of range. Walk-fail directions must be
// 0..7, exits must fit in the low ten bits, and button numbers must be 1..9999 with non-null
// strings. Bars must stay within ±1,000,000, exp values within ±1,000,000,000, and the enemy
// percent within -1..100 with a name.
class checking_panels : public tagged_panels {
  public:
    void automap_walk_fail(int d) override {
        if (d < 0 || d > 7)
            abort();
    }
    void automap_set_exits(int e) override {
        // e & ~0x3ff is non-zero when any bit above the lowest ten is set. For example, 0x3ff
        // passes, while 0x400 and any negative value abort.
        if (e & ~0x3ff)
            abort();
    }
    void direction_set_lit(int i, int) override {
        if (i < 0 || i >= movement_button_count)
            abort();
    }
    void fkey_setup_button(int n, const char *tag, const char *data) override { check_button(n, tag, data); }
    void hint_setup_button(int n, const char *tag, const char *data) override { check_button(n, tag, data); }
    void status_set_bar_values(const int *v) override {
        for (int i = 0; i < bar_value_count; i++)
            if (v[i] > 1000000 || v[i] < -1000000)
                abort();
    }
    void status_set_exp_values(const int *v) override {
        for (int i = 0; i < exp_value_count; i++)
            if (v[i] > 1000000000 || v[i] < -1000000000)
                abort();
    }
    void status_set_enemy(int v, const char *name) override {
        if (v < -1 || v > 100 || !name)
            abort();
    }
    // Only the name "p" finds a popup, so a divert to any other name meets a missing popup.
    tagged_display *popup_find_window(const char *name) override { return !strcmp(name, "p") ? popup : nullptr; }
    static void check_button(int n, const char *tag, const char *data) {
        if (n <= 0 || n > 9999 || !tag || !data)
            abort();
    }
    tagged_display *popup = nullptr;
};

// Window side that checks the window-level values. Password mode must be 0 or 1, the title at most
// 6000 bytes, and the configuration name non-empty without space, tab or newline. The uuid must be
// non-empty and the login state 0..3.
class flag_window : public tagged_window {
  public:
    void system_beep() override {}
    void set_password_mode(int on) override {
        if (on != 0 && on != 1)
            abort();
    }
    void set_title(const char *t) override {
        if (strlen(t) > 6000)
            abort();
    }
    void switch_character_config(const char *name) override {
        if (!*name || strchr(name, ' ') || strchr(name, '\t') || strchr(name, '\n'))
            abort();
    }
    void set_history_set(const char *) override {}
    void set_keep_last_command(int) override {}
    void refresh_map_menu() override {}
    void request_layout() override {}
    void set_uuid(const char *u) override {
        if (!*u)
            abort();
    }
    void config_cmd_process(const char *) override {}
    tagged_config_view config() const override { return view; }
    // Sounds follow the status_bar bit, so one bit of the first input byte drives both.
    int sounds_enabled() const override { return view.status_bar; }
    void login_state_changed(int v) override {
        if (v < 0 || v > 3)
            abort();
    }
    tagged_config_view view;
};

// Reads four bytes big-endian from `at`, using zero past the end. For example, a body "\x01\x02"
// read at 0 gives 0x01020000.
int read_int(const std::string &s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; i++)
        v = v << 8 | (at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0);
    return static_cast<int>(v);
}

// The first byte of a record, taken mod 6, picks the dispatch entry that gets the rest of the
// record. Where char is signed, bytes from 0x80 up give a negative remainder and land in the
// default case.
void run_record(receive_dispatch &d, const std::string &r) {
    if (r.empty())
        return;
    std::string body = r.substr(1);
    switch (r[0] % 6) {
    case 0:
        d.process_tagged_rx_text(body.data(), static_cast<int>(body.size()));
        break;
    case 1: {
        // The key is everything before the first '=', and the value is what follows it, or empty
        // when there is no '='. The number is the body's first four bytes, so it overlaps the key.
        // For example, "hp=5" gives key "hp", value "5" and the number built from the bytes of
        // "hp=5".
        size_t eq = body.find('=');
        std::string key = body.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : body.substr(eq + 1);
        d.process_kv_pair(key.c_str(), value.c_str(), read_int(body, 0));
        break;
    }
    case 2: {
        // Each gauge value comes from its own group of four bytes, with missing bytes read as
        // zero.
        int bars[tagged_panels::bar_value_count];
        for (int i = 0; i < tagged_panels::bar_value_count; i++)
            bars[i] = read_int(body, 4 * i);
        d.process_hpbar(bars);
        break;
    }
    case 3:
        // The enemy name is the whole body, and its percent is the body's first four bytes.
        d.process_enemy_hp(body.c_str(), read_int(body, 0));
        break;
    case 4: {
        // The channel is the text before ':' and the line is the text after it. Without ':', the
        // whole body is the channel and the line is empty. The substr temporaries live until the
        // end of the call, so both c_str pointers stay valid inside it.
        size_t colon = body.find(':');
        d.process_channel_send(body.substr(0, colon).c_str(),
                               colon == std::string::npos ? "" : body.substr(colon + 1).c_str());
        break;
    }
    default:
        // Every other remainder reports a connection change.
        d.connection_changed();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    checking_display main_display, popup;
    checking_panels panels;
    panels.popup = &popup;
    flag_window window;
    // The six low bits of the first byte set the configuration switches, in order from exp_display
    // (bit 0) to status_bar (bit 5). For example, 0x21 turns on exp_display and status_bar.
    window.view.exp_display = data[0] & 1;
    window.view.enemy_hpbar_enable = data[0] >> 1 & 1;
    window.view.colorflash_enable = data[0] >> 2 & 1;
    window.view.channel_window_enable = data[0] >> 3 & 1;
    window.view.channel_window_dupe = data[0] >> 4 & 1;
    window.view.status_bar = data[0] >> 5 & 1;
    receive_dispatch dispatch(&main_display, &panels, &window);
    // Records are separated by 0xfe.
    std::string input(reinterpret_cast<const char *>(data) + 1, size - 1);
    size_t from = 0;
    // The loop uses <= so that an empty record after a trailing 0xfe, or an empty input, is still
    // visited. run_record returns at once on it, and from then passes the size and the loop ends.
    // For example, "a\xfe" gives the records "a" and "".
    while (from <= input.size()) {
        size_t end = input.find('\xfe', from);
        if (end == std::string::npos)
            end = input.size();
        run_record(dispatch, input.substr(from, end - from));
        from = end + 1;
    }
    // However divert and undivert ran, output must end on the main display or the popup.
    tagged_display *target = dispatch.output_target();
    if (target != &main_display && target != &popup)
        abort();
    return 0;
}
