#!/usr/bin/env bash
# Playing by ear on a virtual display, with self-voicing (speech-dispatcher
# writing each spoken text to a file) and the channel window on from the
# character configuration:
#   - a prompt the server sends without a line end ("What is your quest? ")
#     is spoken once it stands still, and not again when its line end comes;
#   - a popup window the server makes is announced with its title; opened
#     with Control-1 it is spoken with its text, and the command line keeps
#     the keys;
#   - Alt+O opens the Popups menu and its item opens the popup;
#   - Control-Tab and Control-Shift-Tab step through the channel tabs, each
#     tab spoken by name, and the command line keeps the keys.
#   e2e_listen.sh BUILD_DIR
set -u
build=$1
mode=listen
source "$(dirname "$0")/e2e_lib.sh"
export DISPLAY

start_speechd
mkdir -p "$HOME/.config/SableRune/char_configs"
printf '<?xml version="1.0"?>\n<single_config>\n  <name>%s</name>\n  <speech_enable>1</speech_enable>\n  <channel_window_enable>1</channel_window_enable>\n</single_config>\n' \
    Wanderer > "$HOME/.config/SableRune/char_configs/Wanderer.cfg"

cat > "$work/listen.txt" <<'SCENARIO'
text "Name? "
wait "*"
text "\nPassword: \xff\xfe\x01"
wait "*"
text "\xff\xfd\x01\nWelcome.\n"
kvp login "{wait1}"
on "quest" text "What is your quest? "
on "grail" text "\nTo seek the grail.\n"
on "popups" send popup_window_create name="notes" display_name="Travel Notes" columns=40 lines=8 command="notes"
on "note" text ";sappend;notes;eappend;Buy bread\n;sunappend;;eunappend;"
on "gossip" send channelsend channel_name=gossip sent_message="~RHello ~Wfrom the ~Gsquare"
on "chat" send channelsend channel_name=chat sent_message="~GA chat line"
on "*" text "You said {cmd}.\n"
SCENARIO
scenario=(--scenario "$work/listen.txt")
start_world
log_in Wanderer secret 1
sleep 1.5

# --- a prompt without a line end ------------------------------------------------
type_line "quest"
wait_heard "What is your quest?" || fail "the prompt was not spoken: $(tail -3 "$spoken")"
sleep 1
type_line "grail"
wait_heard "To seek the grail." || fail "the answer was not spoken: $(tail -3 "$spoken")"
[ "$(count_heard "What is your quest?")" = 1 ] || fail "the prompt was spoken $(count_heard "What is your quest?") times"
grep -q "^What is your quest? " "$spoken" && fail "the prompt was spoken again with its line: $(grep quest "$spoken")"

# --- a popup the server makes ---------------------------------------------------------
type_line "popups"
wait_heard "New popup window: Travel Notes" || fail "the new popup was not announced: $(tail -3 "$spoken")"
type_line "note"
wait_for 'RECV text_block "note\\n"' 5 || fail "note did not reach the server"
sleep 1
xdotool key ctrl+1
wait_for 'RECV text_block "pvlwindow open notes\\n"' 5 || fail "Control-1 did not open notes"
wait_heard "Travel Notes popup window:" || fail "the opened popup was not spoken: $(tail -3 "$spoken")"
wait_heard "Buy bread" || fail "the popup's text was not spoken: $(tail -3 "$spoken")"
type_line "after popup"
wait_for 'RECV text_block "after popup\\n"' 5 || fail "the command line lost the keys to the popup"
xdotool key ctrl+1
wait_for 'RECV text_block "pvlwindow close notes\\n"' 5 || fail "Control-1 did not close notes"
# Alt+O: the Popups menu, its first item the popup.
sleep 0.5
xdotool key alt+o
sleep 0.7
xdotool key Return
for _ in $(seq 50); do [ "$(count 'pvlwindow open notes')" = 2 ] && break; sleep 0.1; done
[ "$(count 'pvlwindow open notes')" = 2 ] || fail "Alt+O and Return did not open notes from the Popups menu"
[ "$(count_heard "Travel Notes popup window:")" = 2 ] || fail "the popup opened from the menu was not spoken"
type_line "after menu"
wait_for 'RECV text_block "after menu\\n"' 5 || fail "the command line lost the keys after the Popups menu"

# --- channel tabs by keyboard ---------------------------------------------------------
sleep 7 # the burst allowance of speech refills
type_line "gossip"
wait_heard "gossip: Hello from the square" || fail "the channel line was not spoken: $(tail -3 "$spoken")"
sleep 1
[ "$(count_heard "Hello from the square")" = 0 ] || fail "the channel line was spoken again from the main display"
type_line "chat"
wait_heard "chat: A chat line" || fail "the second channel line was not spoken"
sleep 0.5
# Tabs: "(all)", "chat", "gossip"; the first message made "(all)" current.
xdotool key ctrl+Tab
wait_heard "chat tab" || fail "Control-Tab did not speak the next tab: $(last_heard)"
xdotool key ctrl+Tab
wait_heard "gossip tab" || fail "the second Control-Tab did not speak gossip: $(last_heard)"
xdotool key ctrl+Tab
wait_heard "all channels tab" || fail "Control-Tab did not go round to all channels: $(last_heard)"
xdotool key ctrl+shift+Tab
for _ in $(seq 30); do [ "$(count_heard "gossip tab")" = 2 ] && break; sleep 0.1; done
[ "$(count_heard "gossip tab")" = 2 ] || fail "Control-Shift-Tab did not go back to gossip: $(last_heard)"
type_line "after tabs"
wait_for 'RECV text_block "after tabs\\n"' 5 || fail "the command line lost the keys to Control-Tab"
grep -q 'RECV text_block "\t' "$server_out" && fail "a tab was typed into the command line"
cleanup
services_stop
rm -rf "$work"
echo "PASS $mode"
exit 0
