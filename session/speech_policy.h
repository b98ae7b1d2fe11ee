// Self-voicing without the toolkit: which text is spoken and when. New
// finished lines of the main display (as a line listener) and channel
// messages are cleaned of colour codes, blank and rule lines are skipped, a
// flood is summarised ("N more lines") instead of queued for minutes, and the
// player can silence speech, hear the last line again and review the
// scrollback line by line. Speech goes out through the `speech_output` seam.
#pragma once

#include "platform/speech_output.h"
#include "text/line_listener.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

struct speech_settings {
    bool enabled = false;
    bool game_text = true; // new lines of the main display
    bool channels = true;  // channel messages
    bool operator==(const speech_settings &o) const {
        return enabled == o.enabled && game_text == o.game_text && channels == o.channels;
    }
    bool operator!=(const speech_settings &o) const { return !(*this == o); }
};

// A display line as it is spoken: control bytes become spaces, runs of
// spaces one, no leading or trailing space. Empty when there is nothing to
// say: a blank line or a rule line (three or more of "-=_*~#+." alone, such
// as the separator echoed around sent commands). A rule of three or more of
// one of "-=_*~#" at either end of a line is left out too.
std::string speakable_text(const char *text, size_t length);
// Whether speakable_text() would give any text, without making it.
bool has_words(const char *text, size_t length);
// Channel text with its tilde colour codes taken out, then as above.
std::string speakable_channel_text(const char *text, size_t length);

// Several display lines (a popup's text) as they are spoken: each line as
// speakable_text() makes it, those with nothing to say left out, one "\n"
// between them.
std::string speakable_lines(const std::string &text);

class speech_policy : public line_listener {
  public:
    using clock_source = int64_t (*)();
    // Lines spoken at once before a flood is held back; after that one line
    // more may be spoken every `line_credit_ms`.
    static constexpr int burst_lines = 6;
    static constexpr int64_t line_credit_ms = 1000;
    // A held-back flood is summarised once the server has been quiet this
    // long, or at least this often while it goes on.
    static constexpr int64_t quiet_ms = 1200;
    static constexpr int64_t summary_every_ms = 8000;

    speech_policy(speech_output &out, clock_source clock);

    // Where the speech goes from now on.
    void set_output(speech_output &to) { out = &to; }
    // The store the review keys read (the main display's).
    void set_store(const vesk_line_store *store) { review_store = store; }
    // Turning speech off stops it at once.
    void set_settings(const speech_settings &s);
    const speech_settings &settings() const { return current; }

    void lines_finished(const vesk_line_store &store, uint64_t first, uint64_t end) override;
    void display_cleared() override;
    // A channel message, spoken at once by the channel setting. When the
    // main display shows it too (`also_in_main_display`), that line is not
    // spoken again as game text: it only finishes with the next line end.
    void channel_message(const char *channel, const char *text, size_t length, bool also_in_main_display);
    // Once per tick, after the tick's text is in the store: the growing
    // last line (a prompt such as "Password: " the server sent without a
    // line end) has stood still, so what it says that was not spoken yet is
    // spoken; when its line end comes, only what was added since is.
    void partial_line(const vesk_line_store &store);
    // Once per tick: speaks the summary of a flood that has ended.
    void tick();

    // The player's keys.
    void silence();
    void repeat_last();
    // Something the player asked to hear (the status values): spoken at
    // once over whatever is being said; not a line for repeat or review.
    void announce(const std::string &text);
    // Something the client tells the player by itself (a popup window the
    // server made): queued after what is being said; not a line for repeat
    // or review.
    void notify(const std::string &text);
    // Step -1: the previous speakable line of the scrollback, +1 the next;
    // "Top" and "Bottom" at the ends. The first step back starts at the
    // newest line.
    void review(int step);

    // Program time at which tick() has work (a held-back flood's summary or
    // its end), or -1 when it has none.
    int64_t next_due_ms() const;

    // Lines held back by the current flood, not yet summarised.
    int held_back_lines() const { return held_back; }

  private:
    void heard(const std::string &line, int64_t now);
    bool held_quickly(const vesk_line_store::line_view &view, int64_t now);
    void summarise(int64_t now);
    void refill(int64_t now);
    void interrupt_with(const std::string &text);
    bool line_text(uint64_t number, std::string &out) const;

    speech_output *out;
    clock_source clock;
    speech_settings current;
    const vesk_line_store *review_store = nullptr;

    std::string last_line;
    int64_t credit_ms = burst_lines * line_credit_ms;
    int64_t credit_at = 0;
    int64_t last_arrival = 0;
    int64_t last_summary = 0;
    int held_back = 0;
    bool flooding = false; // lines are held back until the server is quiet

    // Channel messages on their way to the main display, not to be spoken
    // from there (the oldest dropped beyond a few).
    std::deque<std::string> expected_in_main;
    static constexpr size_t most_expected = 16;

    // The growing line spoken in part: its number, its length when last
    // looked at, and what of it was spoken.
    uint64_t prompt_number = UINT64_MAX;
    uint32_t prompt_length = 0;
    std::string prompt_said;

    bool reviewing = false;
    uint64_t review_line = 0;
};
