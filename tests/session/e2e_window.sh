#!/usr/bin/env bash
# End to end on a virtual display: the main window's menus driven from the
# keyboard against the demo world of the test game server.
#   e2e_window.sh BUILD_DIR menus  untick Automap, then "Docked Map" shows the
#                                  map again and undocks it; untick
#                                  "Duplicate Channel Sends", tick "Tabbed
#                                  Channel Window": a "say" reaches the main
#                                  display once, its channel line goes to the
#                                  channel window only (saved scrollback); "//quit"
#                                  ends with code 0 and the character
#                                  configuration holds the new settings
#   e2e_window.sh BUILD_DIR dialog "//quit" while the modal Save Logfile
#                                  dialog is open still ends the client with
#                                  code 0
set -u
build=$1
mode=${2:-menus}
source "$(dirname "$0")/e2e_lib.sh"

# menu_keys KEYS...: key presses on the window's menu bar, a pause after each.
menu_keys() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.2
    done
    sleep 0.5
}
# exits_by_itself: the client ends within five seconds, with code 0 (a
# client that hangs fails here instead of holding up the script)
exits_by_itself() {
    for _ in $(seq 50); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$client" 2>/dev/null && fail "the client is still running"
    expect_exit
}
# saved_setting NAME: the value of a leaf of the saved character configuration
saved_setting() {
    xmllint --xpath "string(/single_config/$1)" "$HOME/.config/SableRune/char_configs/Wanderer.cfg"
}

scenario=()
start_world
log_in Wanderer secret 1
sleep 1

if [ "$mode" = dialog ]; then
    type_line "//quit"
    # The Save Logfile dialog runs a loop of its own while the countdown runs.
    xdotool key alt+f
    sleep 0.2
    xdotool key s
    exits_by_itself
    cleanup
    rm -rf "$work"
    echo "PASS dialog"
    exit 0
fi

# Maps: "&Automap" off, then "Docked Map", which has no mnemonic: the
# third item (separators are skipped).
menu_keys alt+m a
menu_keys alt+m Home Down Down Return
# Preferences (from "&File" one to the right):
# "D&uplicate Channel Sends in Main Window" off, then "Tabbed &Channel
# Window" on, the ninth item ("Show &Color Flash Events" shares its letter).
menu_keys alt+f Right u
menu_keys alt+f Right Home Down Down Down Down Down Down Down Down Return
type_line "say hello there"
wait_for 'RECV text_block "say hello there\\n"' 5 || fail "say did not reach the server"
sleep 1
save_log "$work/window.html"
# The game text's line stays; the channel line is in the channel window only.
said=$(grep -c "You say 'hello there'" "$work/window.html")
[ "$said" = 1 ] || fail "the channel line is duplicated in the main display ($said lines): $(grep -i 'say' "$work/window.html")"
type_line "//quit"
exits_by_itself
cfg=$HOME/.config/SableRune/char_configs/Wanderer.cfg
xmllint --noout "$cfg" || fail "character configuration is not well-formed"
[ "$(saved_setting channel_window_dupe)" = 0 ] || fail "Duplicate Channel Sends still ticked"
[ "$(saved_setting channel_window_enable)" = 1 ] || fail "Tabbed Channel Window not ticked"
[ "$(saved_setting automap_display)" = 1 ] || fail "Docked Map did not show the automap: $(cat "$cfg")"
[ "$(saved_setting automap_docked)" = 0 ] || fail "Docked Map did not undock"
cleanup
rm -rf "$work"
echo "PASS menus"
