// Main window: self-voicing. The speaking policy listens to the main
// display's finished lines; its settings are read every tick, so a menu
// item, a shortcut or a loaded character configuration turns it on or off.
#include "session/wx/vesk_mw.h"

#include "core/vesk_time.h"
#include "platform/speechd/speech_dispatcher_output.h"
#include "session/shortcut_actions.h"
#include "session/speech_policy.h"
#include "session/wx/session_main_display.h"

#include <mutex>

void vesk_mw::create_speech() {
    speech_out = std::make_unique<speech_dispatcher_output>();
    speech = std::make_unique<speech_policy>(*speech_out, vesk_time_ms);
    speech->set_store(&display->ansi_window()->model().store());
    display->add_line_listener(speech.get());
}

void vesk_mw::set_speech_output(speech_output &out) { speech->set_output(out); }

void vesk_mw::speech_tick() {
    speech_settings s;
    s.enabled = setting(ck_speech_enable) != 0;
    s.game_text = setting(ck_speech_game_text) != 0;
    s.channels = setting(ck_speech_channels) != 0;
    if (s != speech->settings())
        speech->set_settings(s);
    speech->tick();
}

void vesk_mw::speech_key(const shortcut_effect &e) {
    switch (e.speech) {
    case speech_key::review: {
        // The review reads the store the display writes.
        std::lock_guard<std::mutex> hold(display->ansi_window()->model().store_mutex());
        speech->review(e.lines);
        break;
    }
    case speech_key::repeat:
        speech->repeat_last();
        break;
    case speech_key::silence:
        speech->silence();
        break;
    case speech_key::none:
        break;
    }
}
