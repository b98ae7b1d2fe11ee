// Main window: self-voicing. The speaking policy listens to the main
// display's finished lines; its settings are read every tick, so a menu
// item, a shortcut or a loaded character configuration turns it on or off.
// It speaks through speech-dispatcher, or through the player's screen reader
// when "Speak Through Screen Reader" is on and a reader has asked for the
// command line.
#include "session/wx/vesk_mw.h"

#include "core/vesk_time.h"
#include "panels/status_values_text.h"
#include "panels/wx/vesk_status_bar.h"
#include "panels/wx/vesk_status_display.h"
#include "platform/speechd/speech_dispatcher_output.h"
#include "session/shortcut_actions.h"
#include "session/speech_batch.h"
#include "session/speech_policy.h"
#include "session/wx/session_main_display.h"
#include "text/wx/accessible_widget.h"
#include "text/wx/command_line_input.h"

#include <mutex>

namespace {

// The screen reader says what the command line announces while it has the
// focus; it stops on its own when it speaks the next message.
class reader_speech_output : public speech_output {
  public:
    explicit reader_speech_output(wxWindow *line) : line(line) {}
    void speak(const std::string &text) override { accessible_announce(line, text); }
    void cancel() override {}

  private:
    wxWindow *line;
};

} // namespace

void vesk_mw::create_speech() {
    speech_out = std::make_unique<speech_dispatcher_output>();
    reader_out = std::make_unique<reader_speech_output>(input);
    reader_batch = std::make_unique<speech_batch>(*reader_out);
    speech = std::make_unique<speech_policy>(*speech_out, vesk_time_ms);
    speech->set_store(&display->ansi_window()->model().store());
    display->add_line_listener(speech.get());
}

void vesk_mw::set_speech_output(speech_output &out) {
    speech->set_output(out);
    speech_output_fixed = true;
}

void vesk_mw::speech_tick() {
    speech_settings s;
    s.enabled = setting(ck_speech_enable) != 0;
    s.game_text = setting(ck_speech_game_text) != 0;
    s.channels = setting(ck_speech_channels) != 0;
    if (s != speech->settings())
        speech->set_settings(s);
    if (s.enabled && s.game_text) {
        // The tick's text is in: a prompt left without a line end is heard.
        std::lock_guard<std::mutex> hold(display->ansi_window()->model().store_mutex());
        speech->partial_line(display->ansi_window()->model().store());
    }
    if (!speech_output_fixed) {
        // Without a reader listening the player would hear nothing at all.
        const bool reader = setting(ck_speech_screen_reader) != 0 && accessible_in_use(input);
        speech->set_output(reader ? static_cast<speech_output &>(*reader_batch) : *speech_out);
    }
    speech->tick();
    reader_batch->flush();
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
    reader_batch->flush();
}

// The gauges and the time of day as one sentence, over whatever is being
// said: through self-voicing, or to the screen reader when self-voicing is
// off (a reader's player hears their health without turning it on).
void vesk_mw::speak_status() { tell_player(status_spoken_text(status_display->model(), status_bar->model()), true); }

void vesk_mw::tell_player(const std::string &text, bool at_once) {
    if (speech->settings().enabled) {
        if (at_once)
            speech->announce(text);
        else
            speech->notify(text);
    } else if (accessible_in_use(input)) {
        reader_batch->speak(text);
    } else {
        return;
    }
    if (at_once)
        reader_batch->flush();
}
