// Fuzz target: arbitrary bytes as the server's button lines, the "bfN" tags
// of the function keys and the "bN" / "bNt" tags of the hint buttons, through
// their parsers and on into the pictures the buttons show. Records are
// separated by 0xfe:
//   byte 0: bit 0 hint (else function key), bit 1 a tooltip tag ("bNt"),
//           bit 2 no text at all; byte 1: the number + 3; then the text.
// Every setup must keep the button's number, its kind must follow from the
// number and the text, its label and command must come from the text within
// their capacities, and the label lines and pictures must fit the button.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log.h"
#include "draw/vesk_glyph_set.h"
#include "panels/button_groups.h"
#include "panels/button_images.h"
#include "panels/themes.h"

namespace {

const vesk_glyph_set &font() {
    static vesk_glyph_set glyphs;
    static bool made = false;
    if (!made) {
        glyphs.make_synthetic(5, 8);
        made = true;
    }
    return glyphs;
}

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

void check_fkey(int number, const char *text) {
    const fkey_setup s = parse_fkey_setup(number, text);
    if (s.number != number)
        abort();
    if (number >= 9 && number <= 12) {
        if (s.what != fkey_setup::ignore)
            abort();
        return;
    }
    if (number < 1 || number > 12) {
        if (s.what != fkey_setup::bogus)
            abort();
        return;
    }
    const char *body = text ? text + std::strspn(text, "\n") : "";
    if ((s.what == fkey_setup::reset) != (*body == 0) ||
        (s.what != fkey_setup::reset && s.what != fkey_setup::configure))
        abort();
    if (s.what == fkey_setup::reset)
        return;
    if (s.label.empty() || s.label.size() > size_t(fkey_label_capacity) ||
        std::strncmp(body, s.label.c_str(), s.label.size()))
        abort();
    for (int width : {1, 9, 36, 41, 120}) {
        const fkey_label_lines lines = split_fkey_label(font(), s.label.c_str(), width);
        if (lines.line1.size() > s.label.size() || lines.line2.size() > 98 || contains(lines.line1, "\n") ||
            contains(lines.line2, "\n") || contains(lines.line1, "\t") || contains(lines.line2, "\t"))
            abort();
        button_image_set set;
        fkey_look look;
        look.caption = "F1";
        look.active = true;
        look.lines = &lines;
        rebuild_fkey_images(set, width, width, look, font(), font(), current_button_theme());
        for (int i = 0; i < button_image_count; i++)
            if (!set.get(button_image_index(i)))
                abort();
    }
}

void check_hint(int number, bool tooltip_tag, const char *text) {
    const std::string tag = "b" + std::to_string(number) + (tooltip_tag ? "t" : "");
    const hint_setup s = parse_hint_setup(number, tag.c_str(), text);
    if (s.number != number)
        abort();
    if (number < 1 || number > hint_button_count) {
        if (s.what != hint_setup::bogus)
            abort();
        return;
    }
    if (tooltip_tag) {
        if (s.what != hint_setup::tooltip || s.tooltip_text != (text ? text : ""))
            abort();
        return;
    }
    if ((s.what == hint_setup::reset) != (!text || !*text))
        abort();
    if (s.what == hint_setup::reset)
        return;
    if (s.what != hint_setup::configure)
        abort();
    for (const std::string *field : {&s.label, &s.command})
        if (field->size() >= size_t(button_label_capacity) || contains(*field, "\n") ||
            !contains(text, field->substr(0, std::min<size_t>(field->size(), 20))))
            abort();
    if (std::strncmp(text, s.label.c_str(), s.label.size()))
        abort();
    button_image_set set;
    button_look look;
    look.label = s.label.c_str();
    rebuild_button_images(set, hint_button_width, hint_button_height, look, font(), current_button_theme());
    if (!set.get(image_normal))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    if (size > 20000)
        return 0;
    const std::string input(reinterpret_cast<const char *>(data), size);
    bool enabled[hint_button_count] = {false};
    size_t from = 0;
    while (from < input.size()) {
        size_t end = input.find('\xfe', from);
        if (end == std::string::npos)
            end = input.size();
        const std::string record = input.substr(from, end - from);
        from = end + 1;
        if (record.size() < 2)
            continue;
        const unsigned kind = static_cast<unsigned char>(record[0]);
        const int number = static_cast<unsigned char>(record[1]) - 3;
        // Tag texts end at their first zero byte, as the parser hands them on.
        const std::string text = record.substr(2).c_str();
        const char *given = (kind & 4) ? nullptr : text.c_str();
        if (kind & 1) {
            check_hint(number, kind & 2, given);
            if (number >= 1 && number <= hint_button_count)
                enabled[number - 1] = given && *given;
        } else {
            check_fkey(number, given);
        }
    }
    button_rect places[hint_button_count];
    layout_hint_column(enabled, 0, 0, places);
    // The enabled buttons are shown, one below the other.
    int below = 0;
    for (int i = 0; i < hint_button_count; i++) {
        if (places[i].shown != enabled[i])
            abort();
        if (!places[i].shown)
            continue;
        if (places[i].y < below || places[i].width != hint_button_width || places[i].height != hint_button_height)
            abort();
        below = places[i].y + places[i].height;
    }
    return 0;
}
