// What self-voicing speaks, and when.
#include "session/speech_policy.h"

#include "text/vesk_ansi_parser.h"

#include <algorithm>
#include <cstring>

namespace {

// One of "-=_*~#+.": a switch rather than a search, as a flood asks it of
// the first mark of every line.
bool is_rule_char(char c) {
    switch (c) {
    case '-':
    case '=':
    case '_':
    case '*':
    case '~':
    case '#':
    case '+':
    case '.':
        return true;
    default:
        return false;
    }
}

// A run of three or more of one of these at either end of a line is a rule,
// such as the separator echoed after a sent command that the server's answer
// continues on.
bool is_edge_rule_char(char c) { return c && std::strchr("-=_*~#", c) != nullptr; }

void strip_edge_rules(std::string &s) {
    size_t from = 0;
    while (from < s.size() && is_edge_rule_char(s[from]) && s[from] == s[0])
        from++;
    if (from < 3)
        from = 0;
    size_t to = s.size();
    while (to > from && is_edge_rule_char(s[to - 1]) && s[to - 1] == s.back())
        to--;
    if (s.size() - to < 3)
        to = s.size();
    while (from < to && s[from] == ' ')
        from++;
    while (to > from && s[to - 1] == ' ')
        to--;
    s = s.substr(from, to - from);
}

bool is_rule_line(const std::string &s) {
    size_t marks = 0;
    for (char c : s) {
        if (c == ' ')
            continue;
        if (!is_rule_char(c))
            return false;
        marks++;
    }
    return marks >= 3;
}

// Collects the text of channel messages; colour codes change nothing.
class text_collector : public vesk_ansi_engine {
  public:
    std::string text;
    void print(const char *t, size_t length) override { text.append(t, length); }
    void line_end() override {}
    void m_code(int) override {}
    void reset_screen() override {}
    void tilde_code(char) override {}
    void unhandled_escape(int) override {}
    void unhandled_bracket(int) override {}
};

} // namespace

// Whether speakable_text() of the line would say anything, without making it.
bool has_words(const char *text, size_t length) {
    size_t rule_marks = 0;
    for (size_t i = 0; i < length; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == 127)
            continue;
        if (!is_rule_char(char(c)))
            return true;
        rule_marks++;
    }
    return rule_marks > 0 && rule_marks < 3;
}

std::string speakable_text(const char *text, size_t length) {
    std::string s;
    s.reserve(length);
    bool space = false;
    for (size_t i = 0; i < length; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == 127) {
            space = !s.empty();
            continue;
        }
        if (space)
            s += ' ';
        space = false;
        s += char(c);
    }
    if (is_rule_line(s))
        s.clear();
    else
        strip_edge_rules(s);
    return s;
}

std::string speakable_lines(const std::string &text) {
    std::string spoken;
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        const std::string line = speakable_text(text.data() + from, to - from);
        if (!line.empty()) {
            if (!spoken.empty())
                spoken += '\n';
            spoken += line;
        }
        from = to + 1;
    }
    return spoken;
}

std::string speakable_channel_text(const char *text, size_t length) {
    text_collector plain;
    ansi_parser_state state;
    parse_tilde_bytes(state, text, length, plain);
    return speakable_text(plain.text.data(), plain.text.size());
}

speech_policy::speech_policy(speech_output &out_in, clock_source clock_in) : out(&out_in), clock(clock_in) {}

void speech_policy::set_settings(const speech_settings &s) {
    const bool was_on = current.enabled;
    current = s;
    if (was_on && !s.enabled) {
        out->cancel();
        held_back = 0;
        flooding = false;
        reviewing = false;
    }
}

void speech_policy::refill(int64_t now) {
    credit_ms = std::min<int64_t>(burst_lines * line_credit_ms, credit_ms + std::max<int64_t>(now - credit_at, 0));
    credit_at = now;
}

void speech_policy::summarise(int64_t now) {
    out->speak(std::to_string(held_back) + (held_back == 1 ? " more line" : " more lines"));
    held_back = 0;
    last_summary = now;
}

// One speakable line arrived. While a flood is held back every line joins
// it, so the player never hears a random line from the middle of it.
void speech_policy::heard(const std::string &line, int64_t now) {
    last_line = line;
    last_arrival = now;
    refill(now);
    if (!flooding && credit_ms >= line_credit_ms) {
        credit_ms -= line_credit_ms;
        out->speak(line);
        return;
    }
    if (!flooding)
        last_summary = now;
    flooding = true;
    held_back++;
}

// The common case of a flood, without building the line's text: held back,
// unless it is a channel line the main display shows too. Returns false for
// a line that needs the whole treatment.
bool speech_policy::held_quickly(const vesk_line_store::line_view &view, int64_t now) {
    if (!flooding || !expected_in_main.empty())
        return false;
    if (has_words(view.text, view.length)) {
        held_back++;
        last_arrival = now;
    }
    return true;
}

// A flood ends once the server has been quiet for a while; while it goes on
// the player hears how much was held back at intervals.
void speech_policy::tick() {
    if (!current.enabled || !flooding)
        return;
    const int64_t now = clock();
    const bool quiet = now - last_arrival >= quiet_ms;
    if (held_back && (quiet || now - last_summary >= summary_every_ms))
        summarise(now);
    if (quiet)
        flooding = false;
}

int64_t speech_policy::next_due_ms() const {
    if (!current.enabled || !flooding)
        return -1;
    const int64_t quiet_at = last_arrival + quiet_ms;
    return held_back ? std::min(quiet_at, last_summary + summary_every_ms) : quiet_at;
}

namespace {

// What of a line's text was not spoken yet, when `said` was spoken of it
// while it grew: the rest after it, or all of it when the line changed.
std::string unsaid_part(const std::string &text, const std::string &said) {
    if (said.empty() || text.compare(0, said.size(), said) != 0)
        return text;
    size_t from = said.size();
    while (from < text.size() && text[from] == ' ')
        from++;
    return text.substr(from);
}

} // namespace

void speech_policy::partial_line(const vesk_line_store &store) {
    if (!current.enabled || !current.game_text || flooding)
        return;
    if (store.end_line_number() == store.first_line_number())
        return;
    const uint64_t number = store.end_line_number() - 1;
    vesk_line_store::line_view view;
    if (!store.numbered_line(number, view))
        return;
    if (number == prompt_number && view.length == prompt_length)
        return;
    if (number != prompt_number)
        prompt_said.clear();
    prompt_number = number;
    prompt_length = view.length;
    if (!has_words(view.text, view.length))
        return;
    const std::string text = speakable_text(view.text, view.length);
    // A channel message the main display shows too stays without its line
    // end until the next text; it was spoken as a channel message.
    if (std::find(expected_in_main.begin(), expected_in_main.end(), text) != expected_in_main.end())
        return;
    const std::string rest = unsaid_part(text, prompt_said);
    prompt_said = text;
    if (!rest.empty())
        heard(rest, clock());
}

void speech_policy::lines_finished(const vesk_line_store &store, uint64_t first, uint64_t end) {
    if (!current.enabled || !current.game_text)
        return;
    const int64_t now = clock();
    vesk_line_store::line_view view;
    uint64_t last_held = end;
    for (uint64_t n = first; n < end; n++) {
        if (!store.numbered_line(n, view))
            continue;
        if (n == prompt_number && !prompt_said.empty()) {
            // The prompt spoken while it grew: only what came after it.
            const std::string line = speakable_text(view.text, view.length);
            const std::string rest = unsaid_part(line, prompt_said);
            prompt_said.clear();
            if (!rest.empty())
                heard(rest, now);
            last_line = line;
            last_held = end;
            continue;
        }
        const int before = held_back;
        if (held_quickly(view, now)) {
            if (held_back != before)
                last_held = n;
            continue;
        }
        std::string line = speakable_text(view.text, view.length);
        if (line.empty())
            continue;
        auto channel_line = std::find(expected_in_main.begin(), expected_in_main.end(), line);
        if (channel_line != expected_in_main.end()) {
            expected_in_main.erase(channel_line);
            continue;
        }
        heard(line, now);
        last_held = end;
    }
    // The last line is the one repeat speaks, also when it was held back.
    if (last_held != end && store.numbered_line(last_held, view))
        last_line = speakable_text(view.text, view.length);
}

void speech_policy::display_cleared() {
    reviewing = false;
    prompt_said.clear();
    prompt_number = UINT64_MAX;
    expected_in_main.clear();
}

void speech_policy::channel_message(const char *channel, const char *text, size_t length, bool also_in_main_display) {
    if (!current.enabled || !text)
        return;
    std::string line = speakable_channel_text(text, length);
    if (line.empty())
        return;
    if (also_in_main_display && current.game_text) {
        expected_in_main.push_back(line);
        if (expected_in_main.size() > most_expected)
            expected_in_main.pop_front();
    }
    if (!current.channels)
        return;
    if (channel && *channel)
        line = std::string(channel) + ": " + line;
    heard(line, clock());
}

void speech_policy::interrupt_with(const std::string &text) {
    out->cancel();
    out->speak(text);
}

void speech_policy::silence() {
    if (!current.enabled)
        return;
    out->cancel();
    held_back = 0;
}

void speech_policy::repeat_last() {
    if (current.enabled && !last_line.empty())
        interrupt_with(last_line);
}

void speech_policy::notify(const std::string &text) {
    if (current.enabled && !text.empty())
        out->speak(text);
}

void speech_policy::announce(const std::string &text) {
    if (current.enabled && !text.empty())
        interrupt_with(text);
}

bool speech_policy::line_text(uint64_t number, std::string &text) const {
    vesk_line_store::line_view view;
    if (!review_store->numbered_line(number, view))
        return false;
    text = speakable_text(view.text, view.length);
    return !text.empty();
}

void speech_policy::review(int step) {
    if (!current.enabled || !review_store || step == 0)
        return;
    const uint64_t first = review_store->first_line_number();
    const uint64_t end = review_store->end_line_number();
    if (reviewing && (review_line < first || review_line >= end))
        reviewing = false;
    std::string text;
    if (step < 0) {
        uint64_t n = reviewing ? review_line : end;
        while (n > first) {
            if (line_text(--n, text)) {
                reviewing = true;
                review_line = n;
                interrupt_with(text);
                return;
            }
        }
        interrupt_with("Top");
        return;
    }
    if (reviewing) {
        for (uint64_t n = review_line + 1; n < end; n++) {
            if (line_text(n, text)) {
                review_line = n;
                interrupt_with(text);
                return;
            }
        }
    }
    reviewing = false;
    interrupt_with("Bottom");
}
