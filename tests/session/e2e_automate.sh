#!/usr/bin/env bash
# End to end on a virtual display: the player's automation from the command
# line. An alias typed with real key events reaches the server expanded; a
# "//trigger" typed in answers a line the server sends; gagged lines (plain
# and coloured) are missing from the saved scrollback and a highlighted word
# is coloured in it, in a plain line and in a coloured one, and on screen
# until the highlight is removed; the rules are in the character's file
# after the client quit.
#   e2e_automate.sh BUILD_DIR
set -u
build=$1
mode=automate
source "$(dirname "$0")/e2e_lib.sh"

cat > "$work/automate.txt" <<'SCENARIO'
kvp login "Tester"
wait "ready"
text "Bob advertises cheap swords.\nYou see a shiny coin.\n\e[1;31mEve advertises gold.\e[0m\r\n\e[33mA second coin glints.\e[0m\r\nAnna arrives from the north.\n"
wait "greet Anna"
log "TRIGGER ANSWERED"
SCENARIO
scenario=(--scenario "$work/automate.txt")
start_world

for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Tester" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Tester" ] || fail "no login event"
sleep 0.5

# An alias: two commands, the typed word after it appended to the last one.
type_line "//alias add gg = get coin;put coin in"
type_line "gg bag"
wait_for '\[1\] RECV text_block "get coin\\n"' 5 || fail "the alias's first command did not reach the server"
wait_for '\[1\] RECV text_block "put coin in bag\\n"' 5 || fail "the alias's second command did not reach the server"
[ "$(count 'RECV text_block "gg')" = 0 ] || fail "the alias itself reached the server"

type_line "//gag add advertises"
type_line "//highlight add coin = cyan"
type_line '//trigger add /^([A-Za-z]+) arrives/ = greet $1'
type_line "ready"
wait_for "TRIGGER ANSWERED" 10 || fail "the trigger did not answer the server's line"
[ "$(count 'RECV text_block "greet Anna\\n"')" = 1 ] || fail "the trigger did not send once"
sleep 0.5

save_log "$work/automate.html"
grep -q "You see a shiny " "$work/automate.html" || fail "game text missing from the log"
grep -q "Bob advertises" "$work/automate.html" && fail "the gagged line was shown"
grep -q "Eve advertises" "$work/automate.html" && fail "the gagged coloured line was shown"
grep -q "glints" "$work/automate.html" || fail "the coloured line missing from the log"
# The plain line's word and the coloured line's word alike.
grep -q 'shiny </span><span class="bcyan">coin</span>' "$work/automate.html" &&
    grep -q 'A second </span><span class="bcyan">coin</span><span class="yellow"> glints' "$work/automate.html" ||
    fail "the highlights are not cyan: $(grep 'coin' "$work/automate.html")"

# On screen: the highlighted word in bright cyan, as the page's style sheet
# names it; removing the highlight takes the colour off text already shown.
cyan=$(sed -n 's/^\.bcyan *{color:\([0-9a-f]*\)}$/\1/p' "$work/automate.html")
[ -n "$cyan" ] || fail "no bright cyan in the page's style sheet"
shot=$work/screen.png
cyan_pixels() {
    import -window root "$shot"
    convert "$shot" -fuzz 2% -fill black +opaque "#$cyan" -fill white -opaque "#$cyan" \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}
shown=$(cyan_pixels)
[ "$shown" -gt 20 ] || fail "the highlighted word is not bright cyan on screen ($shown pixels)"
type_line "//highlight remove 1"
sleep 0.5
left=$(cyan_pixels)
echo "bright cyan pixels: $shown with the highlight, $left after it was removed"
[ "$left" -lt $((shown / 4)) ] || fail "the removed highlight still colours the screen ($left of $shown pixels)"

type_line "//quit"
expect_exit
cfg=$HOME/.config/SableRune/char_configs/Tester.cfg
[ -s "$cfg" ] || fail "no $cfg: $(find "$HOME" -name '*.cfg')"
[ "$(xmllint --xpath 'string(/single_config/automation_list/trigger/action)' "$cfg")" = 'greet $1' ] ||
    fail "the trigger is not in the character's file: $(cat "$cfg")"
[ "$(xmllint --xpath 'count(/single_config/automation_list/*)' "$cfg")" = 3 ] || fail "rules in the file: $(cat "$cfg")"
cleanup
rm -rf "$work"
echo "PASS $mode"
exit 0
