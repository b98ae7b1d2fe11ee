// Running scenario statements against a connection.
#include "scenario_runner.h"

#include "rpc/frame_header.h"
#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/rpc_message_encoder.h"
#include "rpc/vesk_proto_framer.h"

#include <algorithm>
#include <cstdio>

// Moving `at` past the inserted text keeps the search from rescanning it, so a replacement that
// itself contains `from` (say "{cmd}" to "x{cmd}") is not replaced again.
static std::string replace_all(std::string s, const std::string &from, const std::string &to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

// Returns what follows the first word and the blanks after it: "look  north" gives "north", while
// "look" or "look " gives an empty string.
static std::string args_of(const std::string &command) {
    size_t space = command.find_first_of(" \t");
    if (space == std::string::npos)
        return std::string();
    size_t start = command.find_first_not_of(" \t", space);
    return start == std::string::npos ? std::string() : command.substr(start);
}

// {cmd} and {args} stand for the command a rule answers; {wait1}, {wait2}...
// for the commands that ended the script's waits so far.
std::string scenario_runner::substitute(const std::string &value, const std::string &command) const {
    // A script statement runs with an empty command, so there {cmd} and {args} become empty; only
    // rule actions get the player's line.
    std::string v = replace_all(replace_all(value, "{cmd}", command), "{args}", args_of(command));
    // {wait1} is wait_answers[0]. The loop stops once no "{wait" is left, and a {waitN} beyond the
    // answers recorded so far stays as written.
    for (size_t i = 0; i < wait_answers.size() && v.find("{wait") != std::string::npos; i++)
        v = replace_all(v, "{wait" + std::to_string(i + 1) + "}", wait_answers[i]);
    return v;
}

// Repeat and connection recurse into `inner` with the same command, so placeholders inside them
// still see the line a rule answered.
void scenario_runner::run(const scenario_statement &st, const std::string &command) {
    switch (st.what) {
    case scenario_statement::send: {
        // A field that fails to set is only logged; the packet is still sent with the fields that
        // did set.
        rpc_message_encoder enc(*st.service);
        std::string error;
        for (const auto &f : st.fields) {
            std::string v = substitute(f.second, command);
            if (!enc.set(f.first, v, error))
                io.log("scenario line " + std::to_string(st.line) + ": " + error);
        }
        io.send_packet(st.service->service, st.service->type_name, enc.encode());
        break;
    }
    case scenario_statement::wait:
        waiting = true;
        // While `waiting` is set, tick runs nothing more; on_command clears it when a line matches
        // this glob.
        wait_pattern = st.text;
        break;
    case scenario_statement::sleep:
        // Absolute deadline; tick holds the next statement until now_ms reaches it.
        sleep_until = io.now_ms() + st.number;
        break;
    case scenario_statement::pings:
        io.set_answer_pings(st.number != 0);
        break;
    case scenario_statement::fault:
        // "raw" sends the bytes kept in the first field; any other name goes to
        // scenario_fault_bytes, which returns the frame undamaged for a name it does not know.
        io.send_raw(st.text == "raw" ? st.fields[0].second : scenario_fault_bytes(st.text));
        break;
    case scenario_statement::close:
        io.close_connection("scenario close");
        // `closed` makes tick jump pc to the end, so no later script statement runs, even when the
        // close came from a rule.
        closed = true;
        break;
    case scenario_statement::packet:
        // The three fields are positional: service name, type name, encoded bytes.
        io.send_packet(st.fields[0].second.c_str(), st.fields[1].second, st.fields[2].second);
        break;
    case scenario_statement::stray:
        io.send_stray_responses(st.number);
        break;
    case scenario_statement::repeat:
        for (int i = 0; i < st.number; i++)
            run(*st.inner, command);
        break;
    case scenario_statement::log:
        io.log(st.text);
        break;
    case scenario_statement::connection:
        // Runs inner only on the connection whose number (counted from 1) equals `number`.
        if (io.connection_number() == st.number)
            run(*st.inner, command);
        break;
    case scenario_statement::skyday:
        // A skyday restarts from midnight with its first message due at once, and advance_sky_day
        // sends that message before this returns.
        sky_minute = 0;
        sky_next_ms = io.now_ms();
        sky_step_ms = st.number;
        sky_step_minutes = st.step;
        advance_sky_day();
        break;
    case scenario_statement::walk:
        // A second "walk start" replaces the walker with a fresh one; the replies from start() go
        // out immediately.
        walker = std::make_unique<demo_map_walker>();
        send_walk_replies(walker->start());
        break;
    }
}

void scenario_runner::send_walk_replies(const std::vector<demo_map_reply> &replies) {
    std::string error;
    for (const demo_map_reply &r : replies) {
        const rpc_service_desc *service = rpc_find_service(r.what == demo_map_reply::text ? "text_block" : "kvp");
        rpc_message_encoder enc(*service);
        if (r.what == demo_map_reply::text) {
            enc.set("text", r.value, error);
        } else {
            enc.set("key", r.key, error);
            // kvalue is set only when non-empty, ivalue always; encoder errors are ignored here.
            if (!r.value.empty())
                enc.set("kvalue", r.value, error);
            enc.set("ivalue", std::to_string(r.number), error);
        }
        io.send_packet(service->service, service->type_name, enc.encode());
    }
}

std::vector<std::pair<std::string, std::string>> scenario_sky_fields(int minute) {
    // 12-hour clock with hours 0 and 12 shown as 12: minute 785 gives hour 13, shown_hour 1 and
    // "1:05 pm", and it is cloudy because 780 <= 785 < 900.
    const int hour = minute / 60 % 24, shown_hour = hour % 12 == 0 ? 12 : hour % 12;
    char printed[32];
    snprintf(printed, sizeof printed, "%d:%02d %s", shown_hour, minute % 60, hour < 12 ? "am" : "pm");
    const bool cloudy = minute >= 780 && minute < 900;
    return {{"outdoors", "1"},
            {"sky_visible", "1"},
            {"cloudy", cloudy ? "1" : "0"},
            {"minute_of_day", std::to_string(minute)},
            {"printed_time_of_day_string", printed}};
}

void scenario_runner::advance_sky_day() {
    const rpc_service_desc *service = rpc_find_service("skystate");
    // Catches up: every step whose time has come is sent in one call, so a late tick can send
    // several messages at once. Nothing happens while sky_minute is -1 or the skystate service is
    // unknown.
    while (sky_minute >= 0 && service && io.now_ms() >= sky_next_ms) {
        rpc_message_encoder enc(*service);
        std::string error;
        for (const auto &f : scenario_sky_fields(sky_minute))
            enc.set(f.first, f.second, error);
        io.send_packet(service->service, service->type_name, enc.encode());
        // Minute 1439 is always the last message; -1 then ends the skyday.
        if (sky_minute == 1439) {
            sky_minute = -1;
            break;
        }
        // With a 10-minute step the minutes run 0, 10, ..., 1430, then 1440 is clamped to 1439 so
        // the day ends on 11:59 pm.
        sky_minute = std::min(sky_minute + sky_step_minutes, 1439);
        sky_next_ms += sky_step_ms;
    }
}

void scenario_runner::tick() {
    // The sky advances before the script, so a skyday keeps going while the script waits, sleeps
    // or has ended.
    advance_sky_day();
    while (!finished() && !waiting) {
        // Once the deadline passes, the sleep is cleared and the next statement runs in this same
        // call.
        if (sleep_until >= 0) {
            if (io.now_ms() < sleep_until)
                return;
            sleep_until = -1;
        }
        const scenario_statement &st = script.steps[pc++];
        run(st, std::string());
        if (closed)
            pc = script.steps.size();
        // A sleep that the statement just started stops the loop here, so the statement after it
        // waits.
        if (sleep_until >= 0)
            return;
    }
}

void scenario_runner::on_command(const std::string &line) {
    // A matching line only ends the wait: it is recorded for {waitN} and never reaches the walker
    // or the rules.
    if (waiting && glob_match(wait_pattern.c_str(), line.c_str())) {
        waiting = false;
        wait_answers.push_back(line);
        tick();
        return;
    }
    std::vector<demo_map_reply> replies;
    // When the walker accepts the line, the rules are not consulted.
    if (walker && walker->command(line, replies)) {
        send_walk_replies(replies);
        return;
    }
    // The first pattern that matches answers; all its rules run in order.
    const std::string *chosen = nullptr;
    for (const scenario_rule &r : script.rules) {
        // After the first match, later rules run only when their pattern text equals the chosen
        // one, even if they are not next to it. Several rules with the same pattern thus form one
        // answer, and a line that matches no pattern gets no reply.
        if (chosen ? r.pattern != *chosen : !glob_match(r.pattern.c_str(), line.c_str()))
            continue;
        chosen = &r.pattern;
        run(r.action, line);
    }
}

// Frames a valid text_block with a real framer, then damages the resulting bytes.
std::string scenario_fault_bytes(const std::string &fault) {
    vesk_client_rpc::text_block msg;
    msg.set_text("this frame is damaged\n");
    std::string payload = msg.SerializeAsString();
    rpc_frameinfo info;
    info.set_proto_name(msg.GetTypeName());
    info.set_rpc_service_name("text_block");
    info.set_message_kind(1);
    vesk_proto_framer framer;
    framer.tx_send_block(info, payload.data(), (uint32_t)payload.size());
    std::string bytes(framer.line().tx_pending(), '\0');
    framer.line().tx_take_bytes(&bytes[0], bytes.size());
    // The payload sits at the end of the bytes, so its header starts frame_header_size bytes
    // before it; "header" flips a bit 8 bytes into that header, and "crc" flips bit 0x20 of the
    // last payload byte.
    size_t payload_frame = bytes.size() - payload.size() - frame_header_size;
    if (fault == "crc")
        bytes[bytes.size() - 1] ^= 0x20;
    else if (fault == "header")
        bytes[payload_frame + 8] ^= 0x01;
    else if (fault == "length") {
        unsigned char header[frame_header_size];
        // Replaces that header with one announcing 4,000,001 bytes, more than the frame actually
        // carries.
        frame_header_encode(4000001, 0, header);
        bytes.replace(payload_frame, frame_header_size, reinterpret_cast<char *>(header), frame_header_size);
    }
    return bytes;
}
