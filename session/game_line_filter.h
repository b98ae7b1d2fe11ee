// Game text on its way to the main display, judged line by line before it is
// stored: a gagged line never reaches the display, and every finished line
// is offered to the triggers. (Highlights are the display's: it colours
// them when it draws a line.) A partial line is held until its end arrives, or until the
// display shows other text or repaints (once per tick), so a line the game
// protocol hands over in pieces is still judged whole, and a prompt still
// shows at once; a line shown before its end is only seen by the triggers
// when it is finished.
#pragma once

#include "session/automation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class vesk_ansi_interpreter;

// Where the filtered text goes.
class game_line_output {
  public:
    virtual ~game_line_output() = default;
    // Game text as received (with its colour codes).
    virtual void game_text(const char *bytes, size_t length) = 0;
};

// The display model's interpreter as the output.
class interpreter_line_output : public game_line_output {
  public:
    explicit interpreter_line_output(vesk_ansi_interpreter &interpreter) : interp(interpreter) {}
    void game_text(const char *bytes, size_t length) override;

  private:
    vesk_ansi_interpreter &interp;
};

class game_line_filter {
  public:
    // A line longer than this is judged by its beginning.
    static constexpr size_t most_line_bytes = 16384;

    explicit game_line_filter(automation &rules) : rules(rules) {}
    void feed(const char *bytes, size_t length, game_line_output &out);
    // Shows the held partial line (before other text, and at each repaint).
    void release_partial(game_line_output &out);
    // The display was cleared or the connection ended: no partial line.
    void reset();

  private:
    // Shows the line, or leaves it to the caller (returns true) so that
    // lines shown as received go to the output together.
    bool finished_line(const char *raw, size_t length, game_line_output &out, const scan_start &from = scan_start());
    void finish_held_line(const char *raw, size_t length, game_line_output &out);
    void show_whole_lines(const char *raw, size_t length, game_line_output &out);
    void hold_partial(const char *raw, size_t length, game_line_output &out);
    void add_to_run(const char *raw, size_t length) {
        if (!run_start)
            run_start = raw;
        run_length = size_t(raw + length - run_start);
    }
    void flush_run(game_line_output &out);

    automation &rules;
    std::string line;           // the unfinished line so far (raw)
    bool partial_shown = false; // its beginning is on the display already
    std::string plain;
    line_verdict verdict;
    std::vector<marked_line> marked; // lines of the block to examine
    // Lines of the current block shown as received, not yet given out.
    const char *run_start = nullptr;
    size_t run_length = 0;
};
