#!/usr/bin/env bash
# End to end on a virtual display: the scrollback limit. A character whose
# configuration keeps 1000 lines ("scrollback_lines") receives 3000 lines
# and, once they were shown, one more; the saved log then holds the newest lines whole and in order, and none of
# the oldest, with the colours and the tabs as received, and the search no longer finds a line that went.
set -u
build=$1
mode=scrollback
source "$(dirname "$0")/e2e_lib.sh"

mkdir -p "$HOME/.config/SableRune/char_configs"
printf '<?xml version="1.0"?>\n<single_config>\n  <name>Keeper</name>\n  <scrollback_lines>1000</scrollback_lines>\n</single_config>\n' \
    > "$HOME/.config/SableRune/char_configs/Keeper.cfg"
{
    echo 'kvp login "Keeper"'
    printf 'on "flood" text "'
    for i in $(seq 1 3000); do printf 'Flood line %d of the limit.\\n' "$i"; done
    echo 'The flood is over.\n"'
    echo 'on "done" text "\e[33mGold\e[0m\tcoins\t12\nDone.\n"'
} > "$work/scrollback.txt"
scenario=(--scenario "$work/scrollback.txt")
start_world
for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Keeper" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Keeper" ] || fail "no login"
sleep 1
type_line "flood"
wait_for 'RECV text_block "flood\\n"' 5 || fail "flood did not reach the server"
sleep 3
# Lines go once the display's readers have heard them, as more text comes.
type_line "done"
wait_for 'RECV text_block "done\\n"' 5 || fail "done did not reach the server"
sleep 1

save_log "$work/kept.html"
# The text without its markup (a long run of one colour may be cut into
# several spans).
sed 's/<[^>]*>//g' "$work/kept.html" > "$work/kept.txt"
grep -qF "The flood is over." "$work/kept.txt" || fail "the newest line is not in the log"
grep -qP '<span class="yellow">Gold</span><span class="white">\tcoins\t12$' "$work/kept.html" ||
    fail "the coloured line with tabs is not as received: $(grep -F coins "$work/kept.html")"
grep -qF "Flood line 1000 of the limit." "$work/kept.txt" && fail "an old line stayed past the limit"
# 1000 lines and at most an eighth more stay, the few after the flood
# among them: the flood from line 1876 to about 2000 on.
first=$(grep -o 'Flood line [0-9]* of' "$work/kept.txt" | head -1 | awk '{print $3}')
[ -n "$first" ] && [ "$first" -gt 1875 ] && [ "$first" -le 2010 ] || fail "the log starts at line ${first:-none}"
kept=$(grep -o 'Flood line [0-9]* of' "$work/kept.txt" | awk '{print $3}')
diff <(echo "$kept") <(seq "$first" 3000) > /dev/null || fail "the kept lines are not whole and in order: $(diff <(echo "$kept") <(seq "$first" 3000) | head -5)"

# The search finds a kept line and not a line that went.
# search_pixels QUERY: pixels of the current match's colour after a search.
search_pixels() {
    xdotool key ctrl+f
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    sleep 1
    import -window root "$work/search.png" 2>/dev/null || fail "no screenshot"
    convert "$work/search.png" -alpha off -depth 8 txt:- | grep -c '(255,200,0)' || true
    xdotool key Escape
    sleep 0.5
}
[ "$(search_pixels "line 2990 of")" -gt 20 ] || fail "the search did not find a kept line"
[ "$(search_pixels "line 1500 of")" = 0 ] || fail "the search found a line that went"
quit_and_pass
