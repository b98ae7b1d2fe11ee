// The command line shortcuts' effects on the window.
#include "session/shortcut_actions.h"

#include "session/menu_ids.h"

#include <algorithm>

namespace {

// Every other builder starts from this: one kind, with all other fields at their defaults.
shortcut_effect effect(shortcut_effect_kind kind) {
    shortcut_effect e;
    e.kind = kind;
    return e;
}

shortcut_effect menu(menu_id id) {
    shortcut_effect e = effect(shortcut_effect_kind::run_menu);
    e.menu = id;
    return e;
}

shortcut_effect setting(config_key key, int value) {
    shortcut_effect e = effect(shortcut_effect_kind::set_setting);
    e.key = key;
    e.value = value;
    return e;
}

shortcut_effect scroll(int lines) {
    shortcut_effect e = effect(shortcut_effect_kind::scroll_main);
    e.lines = lines;
    return e;
}

shortcut_effect send(const char *bytes) {
    shortcut_effect e = effect(shortcut_effect_kind::send_bytes);
    e.bytes = bytes;
    return e;
}

// Control-Shift digits: the panel each one switches, through its menu item.
shortcut_effect feature_toggle(int digit, const shortcut_state &s) {
    // Digit 6, and any digit outside 1 to 9, gives no effect.
    switch (digit) {
    case 1:
        return menu(menu_automap);
    case 2:
        // Picks the group-off item when group_status_display is non-zero, else the vertical item.
        return menu(s.group_status_display ? menu_group_off : menu_group_vertical);
    case 3:
        return menu(menu_hp_bar);
    case 4:
        return menu(menu_enemy_hp_bar);
    case 5:
        return menu(menu_exp_bar);
    case 7:
        return menu(menu_function_key_buttons);
    case 8:
        return menu(menu_popup_buttons);
    case 9:
        return menu(menu_main_scrollbar);
    default:
        return effect(shortcut_effect_kind::nothing);
    }
}

} // namespace

// Read from the configuration table's upper bound for the input height, so the shortcut and the
// configuration share one limit.
int input_height_max() { return config_key_table[ck_input_height].high; }

shortcut_effect shortcut_effect_for(const command_key_result &a, const shortcut_state &s) {
    // A half page below 1 is treated as 1, so page scrolls always move.
    const int half_page = std::max(s.main_half_page, 1);
    switch (a.action) {
    case command_action::copy_or_break:
    case command_action::break_line:
        // copy_or_break falls through to the same break bytes; this table gives no copy effect.
        return send("\x03");
    case command_action::abort_line:
        return send("\x1a");
    case command_action::freeze:
        return effect(shortcut_effect_kind::freeze_main);
    case command_action::unfreeze:
        return effect(shortcut_effect_kind::follow_main);
    case command_action::scroll_pages:
        // Example: an amount of -2 with a half page of 10 scrolls 20 lines toward older text.
        return scroll(a.amount * half_page);
    case command_action::page_down_or_follow:
        // This table gives only a forward scroll of half a page.
        return scroll(half_page);
    case command_action::scroll_lines:
        return scroll(a.amount);
    case command_action::toggle_automap:
        return menu(menu_automap);
    case command_action::toggle_hpbar:
        return menu(menu_hp_bar);
    case command_action::find:
        return menu(menu_file_find);
    case command_action::font_bigger:
        return menu(menu_bigger_font);
    case command_action::font_smaller:
        return menu(menu_smaller_font);
    case command_action::channel_height:
        // The height moves by the amount and is clamped to 10 to 80. Example: 75 + 10 gives 80,
        // and 15 - 10 gives 10.
        return setting(ck_channel_window_height,
                       std::min(std::max(s.channel_window_height + a.amount, channel_window_height_min),
                                channel_window_height_max));
    case command_action::input_height:
        // The same clamp, from 24 up to the configuration's limit.
        return setting(ck_input_height,
                       std::min(std::max(s.input_height + a.amount, input_height_min), input_height_max()));
    case command_action::map_zoom_in:
    case command_action::map_zoom_out: {
        shortcut_effect e = effect(shortcut_effect_kind::map_zoom);
        // Zoom in gives +1 and zoom out gives -1.
        e.value = a.action == command_action::map_zoom_in ? 1 : -1;
        return e;
    }
    case command_action::feature_toggle:
        return feature_toggle(a.amount, s);
    case command_action::high_contrast:
        return menu(menu_high_contrast);
    case command_action::speech_status:
        return menu(menu_speak_status);
    case command_action::speech_review:
    case command_action::speech_repeat:
    case command_action::speech_silence: {
        shortcut_effect e = effect(shortcut_effect_kind::speech);
        e.speech = a.action == command_action::speech_review   ? speech_key::review
                   : a.action == command_action::speech_repeat ? speech_key::repeat
                                                               : speech_key::silence;
        // All three speech keys carry the amount in `lines`, which is used as the review step.
        e.lines = a.amount;
        return e;
    }
    case command_action::channel_tab: {
        shortcut_effect e = effect(shortcut_effect_kind::channel_tab);
        // The amount passes through as the tab step.
        e.value = a.amount;
        return e;
    }
    case command_action::toggle_popup: {
        shortcut_effect e = effect(shortcut_effect_kind::popup);
        e.value = a.amount;
        return e;
    }
    default:
        // Any action without a case here gives no effect.
        return effect(shortcut_effect_kind::nothing);
    }
}
