#!/usr/bin/env bash
# End to end on a virtual display, as a screen reader meets the client: the
# script runs on its own session bus with its own accessibility bus, and a
# python AT-SPI client (e2e_access.py, Debian's /usr/bin/python3 with
# pyatspi) reads the client's accessible tree.
#   - the frame, the main display ("Game text", a terminal with its caret
#     after the last line), the status values and the time of day (status
#     bars "Status" and "Time of day"), named buttons with a click action,
#     and the menu bar are in the tree;
#   - the game text the server sent is the display's accessible text, line
#     by line;
#   - a command typed with real keys brings an answer that arrives as a
#     text-changed insert event of the display, with its text;
#   - the status values read back as the server sent them, and again after
#     the server changes them;
#   - a popup window the server makes reads, once open, as a text named by
#     its title with the lines it shows;
#   - each channel tab's display reads as a text named for its channel
#     ("gossip channel", "all channels");
#   - with self-voicing off, Control-Tab's switch of tab and a new popup
#     window are announced to the reader;
#   - F10 and the arrow keys open every menu and reach each of its items
#     (the Popups menu with its popup); Alt+F, T, M, O, I and H open theirs;
#   - with Self-Voicing and "Speak Through Screen Reader" on (Preferences,
#     real keys), new game text and Alt+S's status values reach the reader
#     as announcements of the focused command line, a tick's lines as one.
set -u
build=$1
mode=access
if [ -z "${PALVENT_ACCESS_BUS:-}" ]; then
    PALVENT_ACCESS_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
source "$(dirname "$0")/e2e_lib.sh"
py=(/usr/bin/python3 "$(dirname "$0")/e2e_access.py")

start_atspi_bus
start_speechd

cat > "$work/access.txt" <<'SCENARIO'
text "Name? "
wait "*"
text "\nPassword: \xff\xfe\x01"
wait "*"
text "\xff\xfd\x01\nWelcome to the listening room.\n\e[31mA red line.\e[0m\n"
kvp login "{wait1}"
send hpbar hp=42 max_hp=50 mana=17 max_mana=30 move=80 max_move=80
send skystate outdoors=1 sky_visible=1 cloudy=0 minute_of_day=480 printed_time_of_day_string="8:00 am"
send enemyhp enemy_name="a straw dummy" hp_percent=72
on "look" text "You see a quiet room.\nExits: north\n"
on "hurt" send hpbar hp=20 max_hp=50 mana=3 max_mana=30 move=79 max_move=80
on "popups" send popup_window_create name="notes" display_name="Travel Notes" columns=40 lines=8 command="notes"
on "more" send popup_window_create name="who" display_name="Who List" options="menuonly"
on "note" text ";sappend;notes;eappend;Buy bread\nSell fish\n;sunappend;;eunappend;"
on "gossip" send channelsend channel_name=gossip sent_message="~RHello ~Wfrom the ~Gsquare"
on "*" text "ok\n"
SCENARIO
# The channel window on, as a player who reads channels sets it.
mkdir -p "$HOME/.config/SableRune/char_configs"
printf '<?xml version="1.0"?>\n<single_config>\n  <name>Listener</name>\n  <channel_window_enable>1</channel_window_enable>\n</single_config>\n' \
    > "$HOME/.config/SableRune/char_configs/Listener.cfg"
scenario=(--scenario "$work/access.txt")
start_world
log_in Listener secret 1
sleep 2

"${py[@]}" tree "Health: 42 of 50" "Mana: 17 of 30" "Movement: 80 of 80" "Enemy: a straw dummy, 72%" \
    "Time: 8:00 am" || fail "the accessible tree after login"
"${py[@]}" display "Welcome to the listening room." "A red line." || fail "the display's accessible text"
"${py[@]}" watch look "You see a quiet room." || fail "no text-changed event for the answer to look"
# The command separator under the echoed command is not read.
"${py[@]}" display "look" "You see a quiet room." || fail "the answer is not a line of its own"
wait_for 'RECV text_block "look\\n"' 5 || fail "look did not reach the server"
"${py[@]}" display "You see a quiet room." "Exits: north" || fail "the answer is not in the display's text"

type_line hurt
wait_for 'RECV text_block "hurt\\n"' 5 || fail "hurt did not reach the server"
sleep 1
"${py[@]}" tree "Health: 20 of 50" "Mana: 3 of 30" "Movement: 79 of 80" || fail "the changed status values"

# A channel's messages, in its tab's display and in all channels'.
type_line gossip
wait_for 'RECV text_block "gossip\\n"' 5 || fail "gossip did not reach the server"
sleep 1
"${py[@]}" named "gossip channel" "Hello from the square" || fail "the gossip tab's accessible text"
"${py[@]}" named "all channels" "Hello from the square" || fail "the all channels tab's accessible text"

# A popup the server makes, its text read back once it is open.
type_line popups
wait_for 'RECV text_block "popups\\n"' 5 || fail "popups did not reach the server"
type_line note
wait_for 'RECV text_block "note\\n"' 5 || fail "note did not reach the server"
sleep 1
xdotool key ctrl+1
wait_for 'RECV text_block "pvlwindow open notes\\n"' 5 || fail "Control-1 did not open notes"
"${py[@]}" named "Travel Notes" "Buy bread" "Sell fish" || fail "the popup's accessible text"
xdotool key ctrl+1
wait_for 'RECV text_block "pvlwindow close notes\\n"' 5 || fail "Control-1 did not close notes"

"${py[@]}" menus || fail "the keyboard walk of the menus"
# Every menu closed again: the command line has the keys.
type_line "after menus"
wait_for 'RECV text_block "after menus\\n"' 5 || fail "the command line did not get the keys back after the menus"
# With self-voicing off, what the client tells the player by itself reaches
# the reader: the tab Control-Tab chose.
"${py[@]}" announce key:ctrl+Tab "gossip tab" || fail "Control-Tab's tab was not announced"
"${py[@]}" announce key:ctrl+shift+Tab "all channels tab" || fail "Control-Shift-Tab's tab was not announced"
"${py[@]}" announce type:more "New popup window: Who List" || fail "the new popup was not announced"

# The reader first, so that self-voicing never speaks through the
# speech-dispatcher of this script. Preferences is one to the right of File
# (the way the other scripts take).
xdotool key --delay 400 alt+f Right r
sleep 1
xdotool key --delay 400 alt+f Right v
sleep 1
"${py[@]}" announce type:look $'You see a quiet room.\nExits: north' || fail "the answer to look was not announced"
"${py[@]}" announce key:alt+s "Health: 20 of 50, Mana: 3 of 30, Movement: 79 of 80, Enemy: a straw dummy, 72%" ||
    fail "Alt+S did not announce the status values"
[ -s "$spoken" ] && fail "self-voicing spoke through speech-dispatcher too: $(head -3 "$spoken")"
quit_and_pass
