// What a screen reader reads of a custom-drawn window: its text, the spans
// of characters, words and lines in it, and the changes it is told about.
// Free of the toolkit; text/wx/accessible_widget.* puts a source behind the
// toolkit's accessibility interface.
#pragma once

#include "text/line_listener.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

// The units a reader asks for. "start" spans run from the start of the unit
// at an offset to the start of the next one (a word with the spaces after
// it, a line with its line end); "end" spans from the end of the previous
// unit to the end of this one.
enum class text_unit { character, word_start, word_end, line_start, line_end };

struct text_span {
    int start = 0;
    int end = 0;
};

// The unit at, before and after an offset of a text; offsets are clamped to
// the text. An offset past the last unit gives an empty span at the end.
text_span text_unit_at(std::string_view text, int offset, text_unit unit);
text_span text_unit_before(std::string_view text, int offset, text_unit unit);
text_span text_unit_after(std::string_view text, int offset, text_unit unit);

// Where a source reports its changes: the toolkit object, once made.
class accessible_text_sink {
  public:
    virtual ~accessible_text_sink() = default;
    virtual void text_inserted(int offset, int length) = 0;
    virtual void text_removed(int offset, int length) = 0;
    // The source is going away; the object reads as empty from now on.
    virtual void source_gone() = 0;
};

// Text for one accessible object. Its characters are printable ASCII and
// line ends, so character offsets are byte offsets.
class accessible_text_source {
  public:
    virtual ~accessible_text_source();
    accessible_text_source() = default;
    accessible_text_source(const accessible_text_source &) = delete;
    accessible_text_source &operator=(const accessible_text_source &) = delete;

    virtual std::string_view accessible_text() = 0;
    // The object was made (a reader asked for it) or is gone (null).
    void attach(accessible_text_sink *to);

  protected:
    virtual void attached() {}
    accessible_text_sink *sink = nullptr;
};

// The byte as a reader gets it: printable ASCII, tab and line end as they
// are, anything else as ".".
inline char accessible_char(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 32 && u < 127) || c == '\t' || c == '\n' ? c : '.';
}

// The last lines of the main display as one text, each line ending in "\n",
// the caret after the last. Fed by the display's line listener seam once a
// reader asked for it (opened), so it costs nothing before; keeps at most
// max_lines so each new line costs the same however long the session runs.
// The lines of one call (a tick) are all in the text, but the insert event
// covers only the last of them, up to announce_bytes (at least the last
// line's end): a flood is not handed to the reader whole, tick after tick.
class accessible_line_window : public accessible_text_source, public line_listener {
  public:
    static constexpr int default_max_lines = 500;
    static constexpr size_t default_announce_bytes = 2048;
    explicit accessible_line_window(int max_lines = default_max_lines,
                                    size_t announce_bytes = default_announce_bytes);

    // Called once, when a reader first asks for the object: the owner fills
    // the window from the store and adds it as a line listener.
    std::function<void()> on_open;

    // A line starting with this text (the command separator) reads without
    // it; a line that is only this text is left out.
    void skip_line_prefix(std::string prefix) { skipped_prefix = std::move(prefix); }
    // Takes the store's last finished lines (at most max_lines).
    void fill(const vesk_line_store &store);
    // The same and the growing last line when it has text, for a window
    // read whole whenever a reader asks (a channel tab, where the newest
    // message waits for its line end until the next one).
    void fill_with_growing_line(const vesk_line_store &store);
    void lines_finished(const vesk_line_store &store, uint64_t first, uint64_t end) override;
    void display_cleared() override;

    std::string_view accessible_text() override;
    int line_count() const { return int(line_lengths.size()); }
    bool is_open() const { return opened; }

  protected:
    void attached() override;

  private:
    void drop_front(int lines);
    void append_lines(const vesk_line_store &store, uint64_t first, uint64_t end);

    int max_lines;
    size_t announce_bytes;
    bool opened = false;
    std::string buffer;                // text from `head` on is the window
    size_t head = 0;                   // dropped characters still in buffer
    std::deque<uint32_t> line_lengths; // each with its line end
    uint64_t next_number = 0;          // first line number not taken yet
    std::string skipped_prefix;
};

// A text made on demand from a panel's values (status values).
class accessible_value_text : public accessible_text_source {
  public:
    explicit accessible_value_text(std::function<void(std::string &)> make_text) : make(std::move(make_text)) {}
    std::string_view accessible_text() override;

  private:
    std::function<void(std::string &)> make;
    std::string text;
};
