// Scenario text to statements.
#include "scenario.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "rpc/rpc_message_encoder.h"

namespace {

// Sets v from one hex digit of either case; on false, v is left as it was.
bool hex_digit(char c, int &v) {
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else
        return false;
    return true;
}

// Splits one line into tokens. A token is a run of bare characters and
// quoted parts ("..." with \n \r \t \e \\ \" \xHH); '#' outside quotes
// starts a comment.
bool tokenize(const std::string &line, std::vector<std::string> &tokens, std::string &error) {
    // One index runs through the whole line, shared by the blank-skipping, bare and quoted loops
    // below.
    size_t i = 0;
    while (i < line.size()) {
        // Skipping '\r' as a blank lets CRLF lines read like LF ones.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            i++;
        // '#' is only a comment where a token would begin: in a bare token such as a#b it stays
        // part of the token.
        if (i >= line.size() || line[i] == '#')
            break;
        std::string tok;
        // Bare and quoted parts join into one token until a blank outside quotes, so
        // printed_time_of_day_string="8:00 am" becomes the single token
        // printed_time_of_day_string=8:00 am, with the quotes gone.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] != '"') {
                tok += line[i++];
                continue;
            }
            i++;
            for (;;) {
                if (i >= line.size()) {
                    error = "unterminated quote";
                    return false;
                }
                // Inside quotes a blank or '#' is an ordinary character; only '"' and '\\' are
                // special.
                char c = line[i++];
                if (c == '"')
                    break;
                if (c != '\\') {
                    tok += c;
                    continue;
                }
                if (i >= line.size()) {
                    error = "backslash at end of line";
                    return false;
                }
                char e = line[i++];
                int hi, lo;
                switch (e) {
                case 'n':
                    tok += '\n';
                    break;
                case 'r':
                    tok += '\r';
                    break;
                case 't':
                    tok += '\t';
                    break;
                case 'e':
                    tok += '\x1b';
                    break;
                case '\\':
                    tok += '\\';
                    break;
                case '"':
                    tok += '"';
                    break;
                case 'x':
                    // Exactly two hex digits must follow, so "\x4" and "\x4g" both fail the line.
                    if (i + 1 >= line.size() + 0 || !hex_digit(line[i], hi) || !hex_digit(line[i + 1], lo)) {
                        error = "bad \\x escape";
                        return false;
                    }
                    // For example \x1b gives 1*16+11 = 27, the escape byte that \e also gives.
                    tok += (char)(hi * 16 + lo);
                    i += 2;
                    break;
                default:
                    error = std::string("unknown escape \\") + e;
                    return false;
                }
            }
        }
        // An empty quoted word still pushes an empty token, which is how "" reaches packet and
        // field values.
        tokens.push_back(tok);
    }
    return true;
}

// Reads into 64 bits first so that values just outside int, such as 2147483648, are refused rather
// than wrapped.
bool to_int(const std::string &s, int &out) {
    int64_t v;
    if (!rpc_parse_integer(s, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = (int)v;
    return true;
}

// Checks that the fields encode, with the placeholders standing for text.
bool check_fields(const scenario_statement &st, std::string &error) {
    // A fresh encoder per statement only tests the fields; nothing encoded here is kept.
    rpc_message_encoder enc(*st.service);
    for (const auto &f : st.fields) {
        std::string v = f.second;
        // A placeholder stands for the player's text, which may be a number.
        if (v.find("{cmd}") != std::string::npos || v.find("{args}") != std::string::npos ||
            v.find("{wait") != std::string::npos) {
            // A placeholder's value is unknown until play, so the field passes if either a word
            // ("x") or a number ("1") would encode.
            if (enc.set(f.first, "x", error) || enc.set(f.first, "1", error))
                continue;
            return false;
        }
        if (!enc.set(f.first, v, error))
            return false;
    }
    return true;
}

bool make_send(const std::string &service, const std::vector<std::string> &args, size_t from, scenario_statement &st,
               std::string &error) {
    // The statement is marked send before the lookup, so a failed lookup still leaves what set to
    // send.
    st.what = scenario_statement::send;
    st.service = rpc_find_service(service.c_str());
    if (!st.service) {
        error = "unknown service '" + service + "'";
        return false;
    }
    for (size_t i = from; i < args.size(); i++) {
        // The split is at the first '=', so a value may hold more of them, "dark_colour=" gives an
        // empty value, and "=x" is refused.
        size_t eq = args[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "expected field=value, got '" + args[i] + "'";
            return false;
        }
        st.fields.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
    }
    return check_fields(st, error);
}

// One statement from tokens (the "on PATTERN" prefix already removed).
bool parse_statement(const std::vector<std::string> &t, scenario_statement &st, std::string &error) {
    // Callers never pass an empty token list: parse_scenario skips empty lines and "on", repeat
    // and connection keep at least one word after their prefix.
    const std::string &w = t[0];
    size_t n = t.size();
    if (w == "text" && n == 2) {
        st.what = scenario_statement::send;
        st.service = rpc_find_service("text_block");
        st.fields.emplace_back("text", t[1]);
        return true;
    }
    // The leading "kvp" is only a filler skipped by from=1; kvp event "logoff" becomes key=event
    // kvalue=logoff, and a fourth word must encode as ivalue.
    if (w == "kvp" && n >= 2 && n <= 4) {
        std::vector<std::string> args = {"kvp", "key=" + t[1]};
        if (n >= 3)
            args.push_back("kvalue=" + t[2]);
        if (n == 4)
            args.push_back("ivalue=" + t[3]);
        return make_send("kvp", args, 1, st, error);
    }
    if (w == "send" && n >= 2)
        return make_send(t[1], t, 2, st, error);
    if (w == "wait" && n == 2) {
        st.what = scenario_statement::wait;
        st.text = t[1];
        return true;
    }
    // A sleep whose count is missing, not a number or negative fails this test and ends in the
    // general "cannot read statement" error.
    if (w == "sleep" && n == 2 && to_int(t[1], st.number) && st.number >= 0) {
        st.what = scenario_statement::sleep;
        return true;
    }
    if (w == "pings" && n == 2 && (t[1] == "on" || t[1] == "off")) {
        st.what = scenario_statement::pings;
        // number holds 1 for on and 0 for off.
        st.number = t[1] == "on";
        return true;
    }
    // Once the word is fault, any wrong shape gets the fault error, not the general one.
    if (w == "fault" && n >= 2) {
        st.what = scenario_statement::fault;
        st.text = t[1];
        if ((t[1] == "crc" || t[1] == "header" || t[1] == "length") && n == 2)
            return true;
        if (t[1] == "raw" && n == 3) {
            st.fields.emplace_back("bytes", t[2]);
            return true;
        }
        error = "unknown fault (crc, header, length, raw \"BYTES\")";
        return false;
    }
    if (w == "close" && n == 1) {
        st.what = scenario_statement::close;
        return true;
    }
    if (w == "skyday" && (n == 2 || n == 3) && to_int(t[1], st.number) && st.number >= 0) {
        st.what = scenario_statement::skyday;
        // Ten minutes a step unless a third word gives 1 to 1440, the minutes in one day.
        st.step = 10;
        if (n == 3 && (!to_int(t[2], st.step) || st.step < 1 || st.step > 1440)) {
            error = "skyday minutes a step must be 1 to 1440";
            return false;
        }
        return true;
    }
    if (w == "walk" && n == 2 && t[1] == "start") {
        st.what = scenario_statement::walk;
        st.text = t[1];
        return true;
    }
    // The three words go out as given, with no service lookup and no field check, so unknown
    // services and unparsable bytes can be sent.
    if (w == "packet" && n == 4) {
        st.what = scenario_statement::packet;
        st.fields = {{"service", t[1]}, {"type", t[2]}, {"bytes", t[3]}};
        return true;
    }
    // Any int is taken here, zero and negatives included.
    if (w == "stray" && n == 2 && to_int(t[1], st.number)) {
        st.what = scenario_statement::stray;
        return true;
    }
    if (w == "repeat" && n >= 3) {
        if (!to_int(t[1], st.number) || st.number < 1 || st.number > 100000) {
            error = "repeat takes a count from 1 to 100000";
            return false;
        }
        // The inner statement is parsed from the words after the count and keeps the outer line
        // number for its errors.
        auto inner = std::make_shared<scenario_statement>();
        inner->line = st.line;
        if (!parse_statement(std::vector<std::string>(t.begin() + 2, t.end()), *inner, error))
            return false;
        // Only wait, sleep and a directly nested repeat are refused inside a repeat.
        if (inner->what == scenario_statement::wait || inner->what == scenario_statement::sleep ||
            inner->what == scenario_statement::repeat) {
            error = "repeat cannot wait, sleep or repeat";
            return false;
        }
        st.what = scenario_statement::repeat;
        st.inner = inner;
        return true;
    }
    // Unlike repeat, connection takes any inner statement, wait and sleep included.
    if (w == "connection" && n >= 3) {
        if (!to_int(t[1], st.number) || st.number < 1) {
            error = "connection takes a connection number from 1";
            return false;
        }
        auto inner = std::make_shared<scenario_statement>();
        inner->line = st.line;
        if (!parse_statement(std::vector<std::string>(t.begin() + 2, t.end()), *inner, error))
            return false;
        st.what = scenario_statement::connection;
        st.inner = inner;
        return true;
    }
    if (w == "log" && n == 2) {
        st.what = scenario_statement::log;
        st.text = t[1];
        return true;
    }
    error = "cannot read statement '" + w + "'";
    return false;
}

// t[0] is the word handshake or the word after "connection N"; a missing second word leaves w
// empty and fails the size test.
bool parse_handshake(const std::vector<std::string> &t, scenario_handshake &h, std::string &error) {
    const std::string &w = t.size() > 1 ? t[1] : std::string();
    // h is not reset, so several handshake lines each set their own flag on the same record.
    if (w == "nack" && t.size() == 3) {
        h.nack = true;
        h.nack_reason = t[2];
    } else if (t.size() != 2) {
        error = "handshake takes one word (nack takes a reason)";
        return false;
    } else if (w == "silent")
        h.silent = true;
    else if (w == "short_nonce")
        h.short_nonce = true;
    else if (w == "bad_hash")
        h.bad_hash = true;
    else if (w == "reject")
        h.reject = true;
    else if (w == "foreign_root")
        h.foreign_root = true;
    else {
        error = "unknown handshake fault '" + w + "'";
        return false;
    }
    return true;
}

} // namespace

int parse_scenario(const std::string &text, scenario &out, std::string &error) {
    // The scenario is cleared first, so on failure out holds only the lines read before the bad
    // one.
    out = scenario();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Numbers count from 1 and include blank and comment lines, so they match the text as
        // written.
        number++;
        std::vector<std::string> t;
        std::string why;
        bool ok = tokenize(line, t, why);
        if (ok && t.empty())
            continue;
        if (ok && t[0] == "handshake")
            ok = parse_handshake(t, out.handshake, why);
        else if (ok && t[0] == "connection" && t.size() > 2 && t[2] == "handshake") {
            int n = 0;
            ok = to_int(t[1], n) && n >= 1;
            if (!ok)
                why = "connection takes a connection number from 1";
            else
                ok = parse_handshake(std::vector<std::string>(t.begin() + 2, t.end()), out.connection_handshakes[n],
                                     why);
        } else if (ok && t[0] == "on") {
            if (t.size() < 3) {
                why = "on needs a pattern and a statement";
                ok = false;
            } else {
                scenario_rule rule;
                rule.pattern = t[1];
                rule.action.line = number;
                ok = parse_statement(std::vector<std::string>(t.begin() + 2, t.end()), rule.action, why);
                // A rule answers a command at once, so it may not pause.
                if (ok &&
                    (rule.action.what == scenario_statement::wait || rule.action.what == scenario_statement::sleep)) {
                    why = "a rule cannot wait or sleep";
                    ok = false;
                }
                if (ok)
                    out.rules.push_back(rule);
            }
        } else if (ok) {
            scenario_statement st;
            st.line = number;
            ok = parse_statement(t, st, why);
            if (ok)
                out.steps.push_back(st);
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": " + why;
            return 0;
        }
    }
    return 1;
}

// Matches the whole of s against p, where '*' is any run (empty too) and '?' any one character,
// with no regard to case.
bool glob_match(const char *p, const char *s) {
    const char *star = nullptr, *retry = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            retry = s;
        } else if (*p == '?' || (*p && std::tolower((unsigned char)*p) == std::tolower((unsigned char)*s))) {
            p++;
            s++;
        } else if (star) {
            p = star + 1;
            s = ++retry;
        } else
            return false;
    }
    // Trailing stars match nothing, so "pvlwindow *" still needs the space: "pvlwindow" alone
    // leaves " *" and fails.
    while (*p == '*')
        p++;
    return *p == 0;
}
