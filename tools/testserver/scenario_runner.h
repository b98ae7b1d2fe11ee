// Plays one connection's scenario: runs its statements in order, stopping at
// a wait until the player sends a matching command and at a sleep until its
// time, and answers every other command from the rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo_map.h"
#include "scenario.h"

#include <memory>

// What the runner needs from the connection it plays on.
class scenario_io {
  public:
    virtual ~scenario_io() = default;
    virtual int send_packet(const char *service, const std::string &type_name, const std::string &bytes) = 0;
    // Bytes written to the stream as they are, after everything framed so far.
    virtual void send_raw(const std::string &bytes) = 0;
    // A success and a failure response to a transaction that was never asked.
    virtual void send_stray_responses(int id) { (void)id; }
    virtual void set_answer_pings(bool on) = 0;
    virtual void close_connection(const char *reason) = 0;
    virtual void log(const std::string &text) = 0;
    virtual int64_t now_ms() = 0;
    // The connection's number in the run, from 1.
    virtual int connection_number() { return 1; }
};

class scenario_runner {
  public:
    scenario_runner(const scenario &script, scenario_io &io) : script(script), io(io) {}
    // Runs statements until one blocks or the script ends.
    void tick();
    // One command line from the player (trailing line feed removed).
    void on_command(const std::string &line);
    bool finished() const { return pc >= script.steps.size(); }
    bool is_waiting() const { return waiting; }

  private:
    void run(const scenario_statement &st, const std::string &command);
    // Sends the skystate messages of a running skyday that are due.
    void advance_sky_day();
    std::string substitute(const std::string &value, const std::string &command) const;
    void send_walk_replies(const std::vector<demo_map_reply> &replies);

    const scenario &script;
    scenario_io &io;
    size_t pc = 0;
    bool waiting = false;
    std::string wait_pattern;
    bool closed = false;
    int64_t sleep_until = -1;
    std::vector<std::string> wait_answers;
    // A skyday in progress: the next minute to send (-1: none), when, and
    // the step in time and in minutes.
    int sky_minute = -1;
    int64_t sky_next_ms = 0;
    int sky_step_ms = 0, sky_step_minutes = 10;
    // The demo map's walker, from "walk start" on: it answers directions
    // and "look" before the rules do.
    std::unique_ptr<demo_map_walker> walker;
};

// The skystate fields a skyday sends for a minute of the day: outdoors, the
// sky visible, clouds from 13:00 to 15:00, the printed time ("1:05 pm").
std::vector<std::pair<std::string, std::string>> scenario_sky_fields(int minute);

// The raw bytes of a deliberately broken frame pair: "crc" (payload checksum
// wrong), "header" (header checksum wrong), "length" (4,000,001 bytes).
std::string scenario_fault_bytes(const std::string &fault);
