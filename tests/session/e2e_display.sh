#!/usr/bin/env bash
# End to end on a virtual display: what the main display shows of game text
# and of the client's own messages, link clicks, and the fonts of a first run.
#   e2e_display.sh BUILD_DIR display   a first run (empty HOME) logs in: a link
#                                      in game text clicked once reaches the
#                                      browser once, a browser that cannot
#                                      start is reported; "//disconnect" shows
#                                      "connect" in bright yellow (screen pixels
#                                      and the saved log); at exit the new
#                                      character's file holds the 9-point fonts
set -u
build=$1
mode=${2:-display}
source "$(dirname "$0")/e2e_lib.sh"

# Text is drawn with anti-aliased glyphs: a pixel of text in colour (R,G,B)
# is that colour scaled by the ink coverage, c*(R,G,B) over black.
# pixels_of PNG R G B: how many screen pixels are the colour at a coverage of
# at least a quarter
pixels_of() {
    convert "$1" -alpha off -depth 8 txt:- | awk -v r="$2" -v g="$3" -v b="$4" -F'[(),]' '
        function near(c, want, cov) { return c >= want * cov - 3 && c <= want * cov + 3 }
        NR > 1 {
            m = r > g ? (r > b ? r : b) : (g > b ? g : b)
            top = $3 > $4 ? ($3 > $5 ? $3 : $5) : ($4 > $5 ? $4 : $5)
            cov = top / m
            if (cov >= 0.25 && near($3, r, cov) && near($4, g, cov) && near($5, b, cov)) n++
        }
        END { print n + 0 }'
}
# first_pixel_of PNG R G B: "X Y" of the first such pixel
first_pixel_of() {
    convert "$1" -alpha off -depth 8 txt:- | awk -v r="$2" -v g="$3" -v b="$4" -F'[(),:]' '
        function near(c, want, cov) { return c >= want * cov - 3 && c <= want * cov + 3 }
        NR > 1 {
            m = r > g ? (r > b ? r : b) : (g > b ? g : b)
            top = $4 > $5 ? ($4 > $6 ? $4 : $6) : ($5 > $6 ? $5 : $6)
            cov = top / m
            if (cov >= 0.5 && near($4, r, cov) && near($5, g, cov) && near($6, b, cov)) { print $1, $2; exit }
        }'
}
screenshot() { import -window root "$1" 2>/dev/null || fail "no screenshot"; }

# The browser opener: records its argument, then takes its own execute bit
# away, so the next start fails as a missing browser does.
mkdir -p "$work/bin"
cat > "$work/bin/xdg-open" <<EOF
#!/bin/sh
echo "\$1" >> "$work/browser.txt"
chmod -x "\$0"
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# The link is the only cyan text (default palette 0080aa), so a screenshot
# finds it.
cat > "$work/display.txt" <<'SCENARIO'
text "Plain words first.\nNews at \e[36mhttp://www.game.test/news\e[0m today.\n"
kvp login "Newbie"
SCENARIO
scenario=(--scenario "$work/display.txt")
start_world

for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Newbie" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Newbie" ] || fail "no login event"
sleep 0.5

screenshot "$work/before.png"
[ "$(pixels_of "$work/before.png" 255 255 85)" = 0 ] || fail "bright yellow on screen before any client message"
link=$(first_pixel_of "$work/before.png" 0 128 170)
[ -n "$link" ] || fail "the link is not on screen"
read -r link_x link_y <<< "$link"

click_link() {
    xdotool mousemove "$link_x" "$link_y" click 1
    sleep 1
    xdotool mousemove 5 5
}
# A click reaches the browser once, at the next tick.
click_link
for _ in $(seq 50); do [ -s "$work/browser.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/browser.txt" 2>/dev/null)" = "http://www.game.test/news" ] ||
    fail "the browser got '$(cat "$work/browser.txt" 2>/dev/null)'"
# A browser that cannot start is reported in the display.
click_link
[ "$(wc -l < "$work/browser.txt")" = 1 ] || fail "the browser was started again"

type_line "//disconnect"
wait_for "CLOSE" 10 || fail "//disconnect did not close the connection"
sleep 1
screenshot "$work/after.png"
[ "$(pixels_of "$work/after.png" 255 255 85)" -gt 20 ] || fail "the disconnected hint shows no bright yellow"

save_log "$work/display.html"
grep -q "News at " "$work/display.html" || fail "game text missing from the log"
grep -q "Sorry, but I can't seem open your browser." "$work/display.html" || fail "no browser failure text"
grep -q "http://www.game.test/news" "$work/display.html" || fail "the failure text does not name the link"
[ "$(grep -o 'class="byellow">connect<' "$work/display.html" | wc -l)" = 1 ] ||
    fail "'connect' is not bright yellow in the log: $(grep -o "class=\"[a-z]*\">connect<" "$work/display.html")"
grep -q 'class="byellow">File / Connect<' "$work/display.html" || fail "'File / Connect' is not bright yellow"

# The first run's fonts: the new character's file records both faces at 9 points.
type_line "//quit"
expect_exit
cfg=$HOME/.config/SableRune/char_configs/Newbie.cfg
[ -s "$cfg" ] || fail "no $cfg: $(find "$HOME" -name '*.cfg')"
[ "$(xmllint --xpath 'string(/single_config/font_size)' "$cfg")" = 9 ] || fail "text font size: $(cat "$cfg")"
[ "$(xmllint --xpath 'string(/single_config/button_font_lsize)' "$cfg")" = 9 ] || fail "panel font size: $(cat "$cfg")"
[ -n "$(xmllint --xpath 'string(/single_config/font)' "$cfg")" ] || fail "no text font face: $(cat "$cfg")"
[ -n "$(xmllint --xpath 'string(/single_config/button_font)' "$cfg")" ] || fail "no panel font face: $(cat "$cfg")"
cleanup
rm -rf "$work"
echo "PASS $mode"
exit 0
