// Colour flash parsing (server input: every number is range-checked) and
// the per-tick colour mixing.
#include "text/vesk_colour_flash.h"

#include "core/log.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // A negative result tells GetColorFromHexString that the character is not hex, and it rejects
    // the whole colour.
    return -1;
}

const char *skip_blanks(const char *p) {
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

const char *skip_word(const char *p) {
    // Also stops at the terminator, so a token at the end of the text never runs past it.
    while (*p && *p != ' ' && *p != '\t')
        p++;
    return p;
}

// An optional sign, then digits; the value is held within 0..max ticks
// (negative counts as 0) without ever overflowing.
bool parse_duration(const char *&p, int &out) {
    p = skip_blanks(p);
    const char *q = p;
    bool negative = false;
    if (*q == '+' || *q == '-')
        negative = *q++ == '-';
    if (!std::isdigit((unsigned char)*q))
        return false;
    long long value = 0;
    while (std::isdigit((unsigned char)*q)) {
        // Digits stop adding once the value passes the limit but are still consumed: "9999999"
        // stops growing at 99999 and is cut to 60000.
        if (value <= colour_flash_max_ticks)
            value = value * 10 + (*q - '0');
        q++;
    }
    if (negative)
        value = 0;
    out = int(std::min<long long>(value, colour_flash_max_ticks));
    // Anything glued to the digits is skipped with the word, so "12abc" reads as 12.
    p = skip_word(q);
    return true;
}

} // namespace

vesk_rgb GetColorFromHexString(const char *text) {
    // The length check covers the whole remaining text, not just the current word.
    if (!text || std::strlen(text) < 6) {
        if (log_level >= 2)
            log_printf("Warning in vesk_textctrl::GetColorFromHexString() - string too short.\n");
        return vesk_rgb(0, 0, 0);
    }
    int v[6];
    for (int i = 0; i < 6; i++) {
        v[i] = hex_value(text[i]);
        if (v[i] < 0) {
            if (log_level >= 2)
                log_printf("Warning in vesk_textctrl::GetColorFromHexString() - string doesn't appear to be hex.\n");
            return vesk_rgb(0, 0, 0);
        }
    }
    // Example: "ff8000" gives (255, 128, 0).
    return vesk_rgb(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
}

bool parse_colour_flash_text(const char *text, colour_flash &out) {
    // Resets out first, so a failed parse leaves no stale steps.
    out = colour_flash();
    if (!text)
        text = "";
    const char *p = skip_blanks(text);
    // The first word is the starting colour and the second the first target. A malformed colour
    // becomes black without stopping the parse.
    out.current = GetColorFromHexString(p);
    p = skip_blanks(skip_word(p));
    colour_flash::step first;
    first.target = GetColorFromHexString(p);
    p = skip_word(p);
    if (!parse_duration(p, first.duration)) {
        log_printf("Warning in vesk_textctrl::parse_colorflash() - bad duration.\n");
        return false;
    }
    out.steps.push_back(first);
    for (;;) {
        p = skip_blanks(p);
        if (!*p)
            break;
        colour_flash::step next;
        next.target = GetColorFromHexString(p);
        p = skip_word(p);
        if (!parse_duration(p, next.duration)) {
            log_printf("Warning in vesk_textctrl::parse_colorflash() - bad subsequent duration.\n");
            // Steps read so far are kept, and the parse still reports success.
            break;
        }
        out.steps.push_back(next);
    }
    return true;
}

int colour_flash_firings(const colour_flash &flash) {
    long long total = 0;
    // Each step is ticked duration + 1 times (elapsed 0 through duration, then it is removed). The
    // total is capped so it fits an int.
    for (const auto &s : flash.steps)
        total += s.duration + 1;
    return int(std::min<long long>(total, 1 << 30));
}

vesk_rgb colour_flash_list::tick(const vesk_rgb &normal) {
    bool any = false;
    vesk_rgb out(0, 0, 0);
    for (auto it = flashes.begin(); it != flashes.end();) {
        if (it->steps.empty()) {
            // A finished flash ends this tick's processing.
            flashes.erase(it);
            break;
        }
        colour_flash::step &s = it->steps.front();
        // A zero duration divides by 1 and shows the current colour for one tick before switching.
        const int d = s.duration > 0 ? s.duration : 1;
        const vesk_rgb &c = it->current;
        // Linear blend from current to target: current r 0, target r 200, d 4 and elapsed 1 give r
        // 50.
        const vesk_rgb mix((s.target.r * s.elapsed + c.r * (d - s.elapsed)) / d,
                           (s.target.g * s.elapsed + c.g * (d - s.elapsed)) / d,
                           (s.target.b * s.elapsed + c.b * (d - s.elapsed)) / d);
        if (s.elapsed < s.duration) {
            s.elapsed++;
        } else {
            // Reached only when the mix already equals the target, so the next step blends from
            // there.
            it->current = s.target;
            it->steps.erase(it->steps.begin());
        }
        // Overlapping flashes combine per channel, e.g. (255,0,0) and (0,0,255) give (255,0,255).
        out = any ? vesk_rgb(std::max(out.r, mix.r), std::max(out.g, mix.g), std::max(out.b, mix.b)) : mix;
        any = true;
        ++it;
    }
    return any ? out : normal;
}
