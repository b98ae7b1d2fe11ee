#!/usr/bin/env bash
# End to end on a virtual display: the rules dialog by keyboard alone.
# Preferences / Triggers and Aliases is opened with its keys, a bad alias
# word is refused (the dialog stays open), an alias typed into its fields is
# kept with Enter; the command line has the focus again, the alias typed
# there reaches the server expanded, and it is in the character's file. A
# second visit removes it, and the word then goes to the server as typed.
# A third visit is ended by SIGTERM, and the client still exits cleanly.
#   e2e_rules.sh BUILD_DIR
set -u
build=$1
mode=rules
source "$(dirname "$0")/e2e_lib.sh"

cat > "$work/rules.txt" <<'SCENARIO'
kvp login "Tester"
wait "done"
log "DONE"
SCENARIO
scenario=(--scenario "$work/rules.txt")
start_world
cfg=$HOME/.config/SableRune/char_configs/Tester.cfg
title="Triggers and Aliases"

for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Tester" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Tester" ] || fail "no login event"
sleep 0.5

# open_rules: the File menu (Alt+F), Preferences to its right, then the
# item's key, A; the dialog's pattern field has the focus.
open_rules() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key alt+f
    sleep 0.5
    xdotool key Right
    sleep 0.5
    xdotool key a
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$title\$" > /dev/null && break
        sleep 0.1
    done
    xdotool search --onlyvisible --name "^$title\$" > /dev/null || fail "the rules dialog did not open"
    sleep 0.5
}
# dialog_gone SECONDS: the dialog closed
dialog_gone() {
    for _ in $(seq $(($1 * 10))); do
        xdotool search --onlyvisible --name "^$title\$" > /dev/null || return 0
        sleep 0.1
    done
    return 1
}
# alias_field WHAT: the saved file's text of the first alias
alias_field() { xmllint --xpath "string(/single_config/automation_list/alias/$1)" "$cfg" 2>/dev/null; }

open_rules
# Word, then Tab past "Match case" to the commands; Enter is OK.
xdotool type --delay 20 "two words"
xdotool key Tab Tab
xdotool type --delay 20 "get gem;put gem in"
xdotool key Return
sleep 1
xdotool search --onlyvisible --name "^$title\$" > /dev/null || fail "a word with a blank was kept"
# The refusal gives the word field its focus back, all selected.
xdotool type --delay 20 "gx"
xdotool key Return
dialog_gone 5 || fail "Enter did not close the dialog"
sleep 0.5
[ "$(alias_field pattern)" = gx ] || fail "the alias is not in the character's file: $(cat "$cfg")"
[ "$(alias_field action)" = "get gem;put gem in" ] || fail "the alias's commands in the file: $(cat "$cfg")"

# Typed straight away: the command line has the focus again.
type_line "gx bag"
wait_for '\[1\] RECV text_block "get gem\\n"' 5 || fail "the alias's first command did not reach the server"
wait_for '\[1\] RECV text_block "put gem in bag\\n"' 5 || fail "the alias's second command did not reach the server"
[ "$(count 'RECV text_block "gx')" = 0 ] || fail "the alias itself reached the server"

# Removal: back to the list (Shift+Tab), which selects its first rule;
# Alt+V (Remo&ve) removes it.
open_rules
xdotool key shift+Tab
sleep 0.3
xdotool key alt+v
sleep 0.3
xdotool key Return
dialog_gone 5 || fail "Enter did not close the dialog after the removal"
sleep 0.5
[ "$(xmllint --xpath 'count(/single_config/automation_list/*)' "$cfg")" = 0 ] ||
    fail "the alias is still in the file: $(cat "$cfg")"
type_line "gx bag"
wait_for '\[1\] RECV text_block "gx bag\\n"' 5 || fail "the removed alias was still expanded"

type_line "done"
wait_for "DONE" 5 || fail "the scenario did not end"

# SIGTERM while the dialog is open: the dialog ends first, the client exits
# with code 0 (the window used to be destroyed under the open dialog).
open_rules
kill -TERM "$client"
expect_exit
cleanup
rm -rf "$work"
echo "PASS $mode"
exit 0
