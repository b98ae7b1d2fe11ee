// The test game server's hostile cases: after a plain login each one sends
// a single kind of bad input, then logs "HOSTILE DONE NAME" and answers
// every command with "still here: COMMAND", so a test can show that the
// client stayed up (or closed the channel, for damaged frames) and that
// nothing it wrote left its folders.
#include "scenario.h"

#include <string>
#include <utility>
#include <vector>

namespace {

const char *const hostile_login = R"SCENARIO(text "Hostile test world. By what name do you wish to be known? "
wait "*"
text "\nWelcome, {wait1}.\n"
kvp login "{wait1}"
)SCENARIO";

const char *const hostile_tail = R"SCENARIO(on "*" text "still here: {cmd}\n"
)SCENARIO";

// A quoted scenario word of `count` copies of `unit` (escapes as written).
std::string repeated(const std::string &unit, int count) {
    std::string out;
    for (int i = 0; i < count; i++)
        out += unit;
    return "\"" + out + "\"";
}

std::vector<std::pair<std::string, std::string>> hostile_cases() {
    std::vector<std::pair<std::string, std::string>> cases;
    // Damaged and oversized frames: the client closes the channel.
    cases.emplace_back("frame_crc", "fault crc\n");
    cases.emplace_back("frame_header", "fault header\n");
    cases.emplace_back("frame_length", "fault length\n");
    cases.emplace_back("frame_garbage", "fault raw \"\\x00\\x00\\x00\\x10garbage in the stream\\xff\\xfe\"\n");
    // Services and types nobody knows, payloads that do not parse, answers
    // to transactions never asked.
    cases.emplace_back("unknown",
                       "packet \"no/such/service\" \"vesk_client_rpc.nothing\" \"abc\"\n"
                       "packet \"text_block\" \"vesk_client_rpc.not_a_type\" \"\\x0a\\x03abc\"\n"
                       "packet \"text_block\" \"vesk_client_rpc.text_block\" \"\\xff\\xff\\xff\\xff\\xff\\xff\"\n"
                       "packet \"hpbar\" \"vesk_client_rpc.hpbar\" \"\\x08\"\n"
                       "packet \"\" \"\" \"\"\n"
                       "packet \"skystate\" \"vesk_client_rpc.skystate\" \"\\x2a\\x7f\\xff\\xff\\xff\\x0f\"\n"
                       "stray 424242\n"
                       "stray 0\n"
                       "stray -1\n");
    // Floods of packets and of text.
    cases.emplace_back("flood", "repeat 3000 text \"flood line with \\e[31mcolour\\e[0m\\n\"\n"
                                "repeat 2000 send hpbar hp=1 max_hp=2 mana=3 max_mana=4 move=5 max_move=6\n"
                                "repeat 500 send channelsend channel_name=\"gossip\" sent_message=\"~Hspam\"\n"
                                "repeat 300 kvp areaname \"somewhere\"\n");
    // Huge and malformed text: a 400 KB line without an end, bytes from 128,
    // NULs, lone carriage returns.
    cases.emplace_back("huge_text", "repeat 80 text " + repeated("x", 5000) +
                                        "\n"
                                        "text \"\\n\"\n"
                                        "text " +
                                        repeated("\\x80\\xff\\x00\\r\\x01\\x7f", 2000) + "\ntext \"\\n\"\n");
    // Escape, colour-code, tag and telnet abuse.
    cases.emplace_back(
        "escapes",
        "text " + repeated("\\e[", 2000) + "\n" + "text \"\\e[" + std::string(3000, '9') + "mlong number\\n\"\n" +
            "text \"\\e[38;5;999m\\e[48;2;999;-1;300m\\e[999999999999A\\e[?1049h\\e]0;title\\x07\\e[m\\n\"\n"
            "text " +
            repeated("~", 3000) + "\ntext \"~~~Z~\\n\"\n" + "text " + repeated(";sgroup;", 500) + "\n" +
            "text \";smap;\\x00\\xff;;;emap;;sxpp;-1 -2 99999999999 x;expp;;sb9;;eb9;;sbf99;x;ebf99;\\n\"\n"
            "text \";sdivert;;edivert;;sappend;nowhere;eappend;orphan;sundivert;;eundivert;\\n\"\n"
            "text " +
            repeated("\\xff\\xfb\\x01\\xff\\xfd\\x18\\xff\\xfa", 500) +
            "\n"
            "text \"\\xff\\xfa\\x18\\x01never ends\\n\"\n"
            "text \"\\xff\"\n"
            "text \"\\xff\\xff\\xff\\n\"\n");
    // Extreme panel values.
    cases.emplace_back(
        "extremes",
        "send hpbar hp=-2147483648 max_hp=0 mana=2147483647 max_mana=-1 move=0 max_move=0\n"
        "send hpbar hp=2147483647 max_hp=1 mana=-5 max_mana=2147483647 move=-2147483648 max_move=-2147483648\n"
        "send enemyhp enemy_name=" +
            repeated("E", 3000) +
            " hp_percent=2147483647\n"
            "send enemyhp enemy_name=\"\" hp_percent=-2147483648\n"
            "send skystate outdoors=1 sky_visible=1 cloudy=1 minute_of_day=-5 printed_time_of_day_string=\"\"\n"
            "send skystate outdoors=1 sky_visible=1 cloudy=1 minute_of_day=2147483647 "
            "printed_time_of_day_string=" +
            repeated("9", 2000) +
            "\n"
            "send iconbar unarmed=-1 asleep=2147483647 burning_hands=7\n"
            "send room_terrain_metadata base_colour=0xffffffff,0,0x7fffffff spare_colour=1 dark_colour= "
            "light_colour=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
            "send popup_window_create name=\"big\" display_name=\"Big\" columns=2147483647 lines=-1 command=\"x\"\n"
            "send popup_window_create name=\"zero\" display_name=\"\" columns=0 lines=0 command=\"\"\n"
            "text \";sxpp;2147483647 -2147483648 0 0 0 0 0 0 0 0 0 0;expp;\"\n"
            "text \";sgroup;-1 0 2147483647 -2147483648 5 5 Nobody\\n1 1 1 1 1 1\\n\\n;egroup;\"\n"
            "send music channel_name=\"area\" op=2147483647 fadein=-1 fadeout=2147483647 loop=-1\n");
    // Path and markup tricks in names.
    cases.emplace_back(
        "names", "send sound short_clip_filename=\"../../../../../../etc/passwd\"\n"
                 "send sound short_clip_filename=\"/etc/passwd\"\n"
                 "send sound short_clip_filename=\"..\\\\..\\\\escape\"\n"
                 "send sound short_clip_filename=\"sub/../../../outside.ogg\"\n"
                 "send music channel_name=\"area\" op=10 filename=\"../../../outside\"\n"
                 "send music channel_name=\"../../chan\" op=1 fadein=0 fadeout=0 loop=1\n"
                 "send popup_window_create name=\"../../evil\" display_name=\"<b>&amp;%s%n</b>\" columns=20 lines=5 "
                 "command=\"x\"\n"
                 "send popup_window_create name=" +
                     repeated("n", 500) +
                     " display_name=\"x\" columns=20 lines=5 command=\"x\"\n"
                     "send channelsend channel_name=\"../../../x\" sent_message=\"<script>%s%n&lt;\"\n"
                     "send channelsend channel_name=\"\" sent_message=\"\"\n"
                     "kvp login \"../../../../tmp/evil\"\n"
                     "kvp areaname \"%s%s%n<b>\"\n"
                     "text \";sappend;../../evil;eappend;appended\\n;sunappend;;eunappend;\"\n");
    return cases;
}

} // namespace

std::vector<std::string> hostile_case_names() {
    std::vector<std::string> names;
    for (const auto &c : hostile_cases())
        names.push_back(c.first);
    return names;
}

// "all" plays every case on one connection, the damaged frames last, after
// the player's "continue" (the first of them ends the channel).
std::string hostile_case_scenario(const std::string &name) {
    std::string body, frames;
    for (const auto &c : hostile_cases()) {
        if (c.first != name && name != "all")
            continue;
        std::string one = c.second + "log \"HOSTILE DONE " + c.first + "\"\n";
        (c.first.compare(0, 6, "frame_") == 0 ? frames : body) += one;
    }
    if (body.empty() && frames.empty())
        return std::string();
    if (!body.empty() && !frames.empty())
        body += "wait \"continue\"\n";
    return hostile_login + body + frames + hostile_tail;
}
