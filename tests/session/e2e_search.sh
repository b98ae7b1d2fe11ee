#!/usr/bin/env bash
# End to end on a virtual display: the scrollback search and the session log.
#   e2e_search.sh BUILD_DIR search   after login "Log Every Session" from the
#                                    File menu writes the session's text to
#                                    logs/NAME-YYYYMMDD-HHMMSS.txt and .html
#                                    (never the password); Control-F, a word
#                                    and Enter bring a line scrolled far out
#                                    of view back with its match marked,
#                                    Shift+Enter finds it again;
#                                    Escape closes the bar, the display
#                                    follows again and typing reaches the
#                                    command line; a password asked for in
#                                    the session stays out of the log; a
#                                    client killed with
#                                    SIGKILL leaves both files with the text
#                                    of more than a second ago, the page whole
set -u
build=$1
mode=${2:-search}
source "$(dirname "$0")/e2e_lib.sh"

# match_pixels PNG: screen pixels in the current match's colour (255,200,0),
# which nothing else on screen uses; matches are drawn as cell backgrounds,
# so the colour is exact.
match_pixels() {
    convert "$1" -alpha off -depth 8 txt:- | grep -c '(255,200,0)' || true
}
screenshot() { import -window root "$1" 2>/dev/null || fail "no screenshot"; }
# frozen_frame_pixels PNG: pixels of the red ring the main display draws
# round itself while frozen (255,0,0); the following display has none.
frozen_frame_pixels() {
    convert "$1" -alpha off -depth 8 txt:- | grep -c '(255,0,0)' || true
}

{
    echo 'text "By what name do you wish to be known? "'
    echo 'wait "*"'
    echo 'text "Password: \xff\xfe\x01"'
    echo 'wait "*"'
    echo 'text "\xff\xfd\x01\n"'
    echo 'kvp login "{wait1}"'
    echo 'text "The needle glints in the hay.\n"'
    printf 'text "'
    for i in $(seq 1 150); do printf 'Filler line %d of the long scrollback.\\n' "$i"; done
    echo '"'
    echo 'text "The end of the filler.\n"'
    echo 'on "story" text "Line one of the story.\nA \e[31mred\e[0m word & <tag>.\nThe last line.\n"'
    echo 'on "tale *" text "The tale of {args} begins.\n"'
    echo 'on "passwd" text "New password: \xff\xfe\x01"'
    echo 'on "sesame" text "\xff\xfd\x01\nPassword changed.\n"'
    echo 'on "*" text "Huh?\n"'
} > "$work/search.txt"
scenario=(--scenario "$work/search.txt")
start_world

log_in Seeker hunter2 1
for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Seeker" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Seeker" ] || fail "no login"
sleep 1

# File / Log Every Session: the pair of files appears at once.
logs=$HOME/.config/SableRune/logs
xdotool key alt+f
sleep 0.5
xdotool key g
for _ in $(seq 50); do ls "$logs"/Seeker-*.txt > /dev/null 2>&1 && break; sleep 0.1; done
text_log=$(ls "$logs"/Seeker-*.txt 2>/dev/null | head -1)
[ -n "$text_log" ] || fail "no session log in $logs: $(ls -la "$logs" 2>&1)"
[[ "$(basename "$text_log")" =~ ^Seeker-[0-9]{8}-[0-9]{6}\.txt$ ]] || fail "log name $(basename "$text_log")"
html_log=${text_log%.txt}.html
[ -f "$html_log" ] || fail "no HTML log beside $text_log"

type_line "story"
wait_for 'RECV text_block "story\\n"' 5 || fail "story did not reach the server"
sleep 2
story=$'Line one of the story.\nA red word & <tag>.\nThe last line.'
# The echo of the command and its separator line come first, so the story
# starts within a line.
grep -qF "Line one of the story." "$text_log" || fail "the story is not in the text log: $(cat "$text_log")"
diff <(grep -A2 -F "Line one of the story." "$text_log" | sed '1s/.*Line one/Line one/') <(echo "$story") > /dev/null ||
    fail "the text log differs from what the server sent: $(cat "$text_log")"
xmllint --noout "$html_log" 2>/dev/null || fail "the HTML log is not well-formed"
xmllint --html --noout "$html_log" 2>/dev/null || fail "the HTML log is not HTML"
grep -q '<span style="color:#[0-9a-f]*">red</span>' "$html_log" || fail "no coloured span: $(cat "$html_log")"
grep -qF 'word &amp; &lt;tag&gt;.' "$html_log" || fail "markup not escaped in the HTML log"
grep -q hunter2 "$text_log" "$html_log" && fail "the password reached a log"

# Control-F: the needle's line is 150 lines up, out of view.
screenshot "$work/before.png"
[ "$(match_pixels "$work/before.png")" = 0 ] || fail "the match colour is on screen before a search"
[ "$(frozen_frame_pixels "$work/before.png")" = 0 ] || fail "the display is frozen before a search"
xdotool key ctrl+f
sleep 0.5
xdotool type --delay 20 "NEEDLE"
xdotool key Return
sleep 1
screenshot "$work/found.png"
found=$(match_pixels "$work/found.png")
[ "$found" -gt 20 ] || fail "the match is not marked in view ($found pixels)"
[ "$(frozen_frame_pixels "$work/found.png")" -gt 1000 ] || fail "the display is not frozen on the match"
# Shift+Enter: the only match again, round the other way, still in view.
xdotool key shift+Return
sleep 0.5
screenshot "$work/again.png"
[ "$(match_pixels "$work/again.png")" -gt 20 ] || fail "Shift+Enter lost the match"
# Escape closes the bar; the command line has the keys again.
xdotool key Escape
sleep 0.5
screenshot "$work/closed.png"
[ "$(match_pixels "$work/closed.png")" = 0 ] || fail "the marks stay after Escape"
[ "$(frozen_frame_pixels "$work/closed.png")" = 0 ] || fail "the display does not follow again after Escape"
type_line "tale of two"
wait_for 'RECV text_block "tale of two\\n"' 5 || fail "typing after Escape did not reach the server"
sleep 2
grep -qF "The tale of of two begins." "$text_log" || fail "the tale is not in the log"

# A password asked for in the session: the hidden line and what is typed
# stay out of both files.
type_line "passwd"
wait_for 'RECV text_block "passwd\\n"' 5 || fail "passwd did not reach the server"
sleep 1
type_line "sesame"
wait_for 'RECV text_block "sesame\\n"' 5 || fail "the new password did not reach the server"
sleep 2
grep -qxF "Password changed." "$text_log" || fail "the line after the password is not in the log"
grep -q "sesame\|New password" "$text_log" "$html_log" && fail "the password's line reached a log"

# More text, then kill -9 after more than a second.
type_line "story"
wait_for 'RECV text_block "story\\n"' 5 || fail "the second story did not reach the server"
sleep 2
kill -9 "$client"
wait "$client" 2>/dev/null
client=
[ "$(grep -cF "Line one of the story." "$text_log")" = 2 ] || fail "the second story was lost: $(cat "$text_log")"
xmllint --noout "$html_log" 2>/dev/null || fail "the HTML log is not well-formed after kill -9"
[ "$(grep -c 'Line one of the story.' "$html_log")" = 2 ] || fail "the HTML log lost the second story"
cleanup
rm -rf "$work"
echo "PASS $mode"
exit 0
