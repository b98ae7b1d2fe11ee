#!/usr/bin/env bash
# End to end on a virtual display: the client's own buttons and themes
# against a scenario of the test game server.
#   e2e_buttons.sh BUILD_DIR buttons  a click on a server-defined hint button
#                                     sends its command; one whose command is
#                                     a file-writing "//" command is refused;
#                                     a function-key button sends its alias;
#                                     the Themes menu recolours a button and
#                                     the background; the movement pad sends
#                                     "north"; after a disconnect the Connect
#                                     hint button connects again
#   e2e_buttons.sh BUILD_DIR channels "Tabbed Channel Window" ticked: messages
#                                     on gossip, auction and chat give the tabs
#                                     "(all)", auction, chat, gossip; "(all)"
#                                     shows all three messages, the gossip tab
#                                     only its own; the wheel freezes a channel
#                                     display, Control-Q and Escape make it
#                                     follow; "//cclear" removes the tabs
#   e2e_buttons.sh BUILD_DIR popups   server popups: Control-1 and the popup
#                                     buttons open and close them and the
#                                     server gets "pvlwindow open/close NAME"
#                                     (and the open command); appended text
#                                     shows in its popup; a popup's menu item
#                                     opens that popup; after a restart a moved
#                                     popup opens where it was left and one
#                                     saved off-screen opens on the screen;
#                                     "Reset Window Positions" brings them back;
#                                     a disconnect removes the popup windows
set -u
build=$1
mode=${2:-buttons}
source "$(dirname "$0")/e2e_lib.sh"

shot=$work/shot.png
snap() { import -window root "$shot"; }
# column_runs X R G B: "first last" rows of each run of that colour in column X
column_runs() {
    convert "$shot" -crop "1x1024+$1+0" +repage txt:- |
        awk -v want="($2,$3,$4)" 'NR > 1 {
            split($1, at, "[,:]"); y = at[2]; c = $2; gsub(/[ ]/, "", c)
            if (c == want) { if (start < 0) start = y; last = y }
            else if (start >= 0) { print start, last; start = -1 } }
            BEGIN { start = -1 } END { if (start >= 0) print start, last }'
}
# pixel X Y: "R,G,B" of one pixel of the last screenshot
pixel() { convert "$shot" -format "%[fx:int(255*u.p{$1,$2}.r)],%[fx:int(255*u.p{$1,$2}.g)],%[fx:int(255*u.p{$1,$2}.b)]" info:; }
# has_colour X Y W H R G B: the area holds that colour
has_colour() {
    convert "$shot" -crop "$3x$4+$1+$2" +repage -format %c histogram:info:- | grep -q "($5,$6,$7)"
}
click() {
    xdotool mousemove --sync "$1" "$2"
    sleep 0.2
    xdotool click 1
    sleep 0.5
}
menu_keys() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.3
    done
    sleep 0.8
}

# region_stats X Y W H: what a part of the last screenshot holds, one
# "name value" line each (see the Python below)
region_ppm() { convert "$shot" -crop "$3x$4+$1+$2" +repage ppm:-; }
# tab_labels TOP: the red (new text) and yellow (selected) tab labels of the
# channel window's tab row, left to right: "colour first last" per label.
tab_labels() {
    region_ppm 0 "$1" 883 30 | python3 -c '
import sys
data = sys.stdin.buffer.read()
parts = data.split(b"\n", 3)
w, h = map(int, parts[1].split())
px = parts[3]
def kind(r, g, b):
    if r > 200 and g < 60 and b < 60: return "red"
    if r > 200 and g > 200 and b < 60: return "yellow"
    return None
xs = {}
for y in range(h):
    for x in range(w):
        i = 3 * (y * w + x)
        k = kind(px[i], px[i + 1], px[i + 2])
        if k: xs.setdefault(x, k)
labels = []
for x in sorted(xs):
    if labels and x - labels[-1][2] <= 12 and labels[-1][0] == xs[x]:
        labels[-1][2] = x
    else:
        labels.append([xs[x], x, x])
for k, a, b in labels: print(k, a, b)
'
}
# text_colours X Y W H: which of red, green and yellow text the area shows
text_colours() {
    region_ppm "$@" | python3 -c '
import sys
data = sys.stdin.buffer.read()
parts = data.split(b"\n", 3)
px = parts[3]
seen = set()
for i in range(0, len(px) - 2, 3):
    r, g, b = px[i], px[i + 1], px[i + 2]
    if r > 150 and g < 110 and b < 110: seen.add("red")
    elif g > 150 and r < 110 and b < 110: seen.add("green")
    elif r > 150 and g > 150 and b < 110: seen.add("yellow")
print(" ".join(sorted(seen)))
'
}

if [ "$mode" = channels ]; then
    cat > "$work/channels.txt" <<SCENARIO
text "By what name do you wish to be known? "
wait "*"
text "\nPassword: \xff\xfe\x01"
wait "*"
text "\xff\xfd\x01\nWelcome, {wait1}.\n"
kvp login "{wait1}"
# These buttons and tabs are placed without the docked map's column.
kvp config "automap disable"
text ";sb1;Look\nlook;eb1;"
on "chan" send channelsend channel_name="gossip" sent_message="~H~Rred gossip"
on "chan" send channelsend channel_name="auction" sent_message="~H~Ggreen auction"
on "chan" send channelsend channel_name="chat" sent_message="~H~Yyellow chat"
on "many" send channelsend channel_name="gossip" sent_message="~H~Rmore gossip 1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14"
on "*" log "got {cmd}"
SCENARIO
    scenario=(--scenario "$work/channels.txt")
    start_world
    log_in Wanderer secret 1
    sleep 1.5
    snap
    runs=$(column_runs 893 0 0 80)
    top=$(($(echo "$runs" | sed -n 1p | cut -d' ' -f1) - 20))
    # Preferences / "Tabbed &Channel Window", the ninth item.
    menu_keys alt+f Right Home Down Down Down Down Down Down Down Down Return
    type_line "chan"
    wait_for 'RECV text_block "chan\\n"' 5 || fail "chan did not reach the server"
    sleep 1.5
    snap
    cp "$shot" "$build/tests/e2e_channels_tabs.png"
    labels=$(tab_labels "$top")
    echo "$labels"
    [ "$(echo "$labels" | awk '{print $1}' | tr '\n' ' ')" = "yellow red red red " ] ||
        fail "tabs: the selected (all) and three marked ones expected: $labels"
    # Sorted: auction (7 letters), chat (4), gossip (6).
    widths=$(echo "$labels" | awk 'NR > 1 {print $3 - $2}' | tr '\n' ' ')
    set -- $widths
    [ "$1" -gt "$3" ] && [ "$3" -gt "$2" ] || fail "tabs not in name order, label widths: $widths"
    # The "(all)" display below the tabs shows every channel's message.
    [ "$(text_colours 4 $((top + 40)) 870 100)" = "green red yellow" ] ||
        fail "(all) does not show every channel: $(text_colours 4 $((top + 40)) 870 100)"
    # The gossip tab (the last label) shows only its own.
    gossip_x=$(echo "$labels" | awk 'NR == 4 {print int(($2 + $3) / 2)}')
    click "$gossip_x" $((top + 10))
    snap
    cp "$shot" "$build/tests/e2e_channels_gossip.png"
    [ "$(text_colours 4 $((top + 40)) 870 100)" = "red" ] ||
        fail "the gossip tab shows: $(text_colours 4 $((top + 40)) 870 100)"
    # The frame of a channel display shows only while its view is frozen
    # (red on its left edge, two pixels into the panel parent): the mouse
    # wheel freezes it, Control-Q and Escape make it follow again.
    type_line "many"
    wait_for 'RECV text_block "many\\n"' 5 || fail "many did not reach the server"
    sleep 1
    frozen_frame() { snap; [ "$(pixel 2 $((top + 80)))" = "255,0,0" ]; }
    # A loaded machine may take a while to repaint: each change gets 3 s.
    becomes_frozen() { for _ in $(seq 15); do frozen_frame && return 0; sleep 0.2; done; return 1; }
    follows_again() { for _ in $(seq 15); do frozen_frame || return 0; sleep 0.2; done; return 1; }
    frozen_frame && fail "the gossip display is frozen before the wheel"
    xdotool mousemove --sync 300 $((top + 80)) click 4
    becomes_frozen || fail "the wheel did not freeze the gossip display: $(pixel 2 $((top + 80)))"
    xdotool mousemove --sync 300 620
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key ctrl+q
    follows_again || fail "Control-Q left the gossip display frozen"
    xdotool mousemove --sync 300 $((top + 80)) click 4
    becomes_frozen || fail "the wheel did not freeze the gossip display again"
    xdotool mousemove --sync 300 620
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key Escape
    follows_again || fail "Escape left the gossip display frozen"
    type_line "//cclear"
    sleep 1
    snap
    [ -z "$(tab_labels "$top" | grep red)" ] || fail "//cclear left tabs"
    quit_and_pass
fi

if [ "$mode" = popups ]; then
    cat > "$work/popups.txt" <<SCENARIO
text "By what name do you wish to be known? "
wait "*"
text "\nPassword: \xff\xfe\x01"
wait "*"
text "\xff\xfd\x01\nWelcome, {wait1}.\n"
kvp login "{wait1}"
# These buttons and tabs are placed without the docked map's column.
kvp config "automap disable"
text ";sb1;Look\nlook;eb1;"
send popup_window_create name="notes" display_name="Travel Notes" columns=40 lines=8 command="notes"
send popup_window_create name="map" display_name="Area Map" columns=30 lines=6 options="nowrap"
send popup_window_create name="who" display_name="Who List" options="menuonly"
text ";sappend;notes;eappend;\e[1m\e[31mBuy bread\n;sunappend;;eunappend;"
text ";sdivert;map;edivert;\e[1m\e[32m[the map]\n;sundivert;;eundivert;"
on "*" log "got {cmd}"
SCENARIO
    scenario=(--scenario "$work/popups.txt")
    start_world
    log_in Wanderer secret 1
    sleep 1.5
    # Newest first: Control-1 is "map", Control-2 "notes", Control-3 "who".
    xdotool key ctrl+1
    wait_for 'RECV text_block "pvlwindow open map\\n"' 5 || fail "Control-1 did not open map"
    sleep 0.5
    xdotool search --onlyvisible --name '^Area Map$' > /dev/null || fail "the Area Map window is not shown"
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key ctrl+1
    wait_for 'RECV text_block "pvlwindow close map\\n"' 5 || fail "Control-1 did not close map"
    # The popup bar follows the eight function keys (358 pixels): 39-pixel
    # squares 43 apart, newest first; "notes" is the second.
    click $((358 + 4 + 43 + 19)) $((728 - 46 + 4 + 19))
    wait_for 'RECV text_block "pvlwindow open notes\\n"' 5 || fail "the notes button did not open notes"
    wait_for 'RECV text_block "notes\\n"' 5 || fail "the open command was not sent"
    sleep 0.5
    notes=$(xdotool search --onlyvisible --name '^Travel Notes$' | head -1)
    [ -n "$notes" ] || fail "the Travel Notes window is not shown"
    snap
    cp "$shot" "$build/tests/e2e_popups_notes.png"
    eval "$(xdotool getwindowgeometry --shell "$notes")"
    [ "$(text_colours "$X" "$Y" "$WIDTH" "$HEIGHT")" = "red" ] ||
        fail "the appended text is not in the notes popup: $(text_colours "$X" "$Y" "$WIDTH" "$HEIGHT")"
    click $((358 + 4 + 43 + 19)) $((728 - 46 + 4 + 19))
    wait_for 'RECV text_block "pvlwindow close notes\\n"' 5 || fail "the notes button did not close notes"
    # The Popups menu (its title is the fourth, at x 231 in the menu bar):
    # who, map, notes.
    click 231 12
    menu_keys Down Down Down Return
    wait_for 'RECV text_block "pvlwindow open notes\\n"' 5 || fail "no open from the menu"
    sleep 0.5
    [ "$(count 'pvlwindow open notes')" = 2 ] || fail "the notes menu item did not open notes"
    [ "$(count 'pvlwindow open who')" = 0 ] || fail "the notes menu item opened who"
    grep -q "no popup window by that name" "$work/client.txt" && fail "a popup was not found"
    notes=$(xdotool search --onlyvisible --name '^Travel Notes$' | head -1)
    xdotool windowmove --sync "$notes" 300 250
    sleep 0.5
    xdotool windowfocus --sync "$window" 2>/dev/null
    type_line "//quit"
    expect_exit
    cfg=$HOME/.config/SableRune/char_configs/Wanderer.cfg
    saved_x() { xmllint --xpath "string(//single_popup_window[name='$1']/x)" "$cfg"; }
    [ "$(saved_x notes)" = 300 ] || fail "notes saved at x $(saved_x notes): $(cat "$cfg")"
    # The map's place becomes one off the screen's left edge.
    sed -i '/<name>map<\/name>/{n;s/<x>[^<]*</<x>-500</}' "$cfg"
    [ "$(saved_x map)" = -500 ] || fail "could not move the saved map off-screen"
    "$build/palvent" --server "127.0.0.1:$port" > "$work/client2.txt" 2>&1 &
    client=$!
    log_in Wanderer secret 2
    sleep 1.5
    window=$(xdotool search --sync --onlyvisible --name '^Sable Rune' | head -1)
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key ctrl+2
    wait_for '\[2\] RECV text_block "pvlwindow open notes\\n"' 5 || fail "Control-2 did not open notes"
    sleep 0.5
    notes=$(xdotool search --onlyvisible --name '^Travel Notes$' | head -1)
    eval "$(xdotool getwindowgeometry --shell "$notes")"
    [ "$X,$Y" = "300,250" ] || fail "notes opened at $X,$Y after the restart"
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key ctrl+1
    wait_for '\[2\] RECV text_block "pvlwindow open map\\n"' 5 || fail "Control-1 did not open map"
    sleep 0.5
    map=$(xdotool search --onlyvisible --name '^Area Map$' | head -1)
    eval "$(xdotool getwindowgeometry --shell "$map")"
    [ "$X" = 48 ] || fail "the off-screen map opened at x $X"
    snap
    cp "$shot" "$build/tests/e2e_popups_restart.png"
    xdotool windowfocus --sync "$window" 2>/dev/null
    # Popups / "&Reset Window Positions" (after who, map, notes and a
    # separator) puts every popup back at 48, 48.
    click 231 12
    menu_keys Down Down Down Down Return
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$notes")"
    [ "$X,$Y" = "48,48" ] || fail "Reset Window Positions left notes at $X,$Y"
    xdotool windowfocus --sync "$window" 2>/dev/null
    # A disconnect removes the popups, open windows with their buttons.
    type_line "//disconnect"
    sleep 1
    xdotool search --name '^(Travel Notes|Area Map)$' > /dev/null && fail "a popup window outlived the disconnect"
    quit_and_pass
fi

cat > "$work/buttons.txt" <<SCENARIO
text "By what name do you wish to be known? "
wait "*"
text "\nPassword: \xff\xfe\x01"
wait "*"
text "\xff\xfd\x01\nWelcome, {wait1}.\n"
kvp login "{wait1}"
# These buttons and tabs are placed without the docked map's column.
kvp config "automap disable"
kvp dirs "" 17
text ";sbf1;look;ebf1;"
text ";sb1;Look\nlook;eb1;;sb2;Sweep\nsweep the floor;eb2;;sb3;Evil\n//debugfilename $work/evil.log;eb3;"
text ";sb3t;A button the server made;eb3t;"
on "*" log "got {cmd}"
SCENARIO
scenario=(--scenario "$work/buttons.txt")
start_world
log_in Wanderer secret 1
sleep 1.5
snap
# The hint column is 97 pixels wide at the right edge (client width 984):
# x = 893 is inside its buttons, left of their labels. Blue theme: lit buttons are filled with (0,0,80).
runs=$(column_runs 893 0 0 80)
[ "$(echo "$runs" | wc -l)" = 3 ] || fail "three hint buttons expected, runs: $runs"
first=$(echo "$runs" | sed -n 1p | cut -d' ' -f1)
# The first button's fill starts two pixels inside a button placed 16
# pixels below the column's top (2): the client area's top is 20 above.
top=$((first - 20))
mid() { echo "$runs" | sed -n "$1p" | awk '{print int(($1 + $2) / 2)}'; }

click 933 "$(mid 2)"
wait_for 'RECV text_block "sweep the floor\\n"' 5 || fail "the Sweep button did not send its command"
click 933 "$(mid 3)"
sleep 1
[ -e "$work/evil.log" ] && fail "a server button opened a log file"
grep -q 'RECV text_block "//debugfilename' "$server_out" && fail "the client command reached the server"

# Function key F1: the first 41-pixel square of the bottom row (the window
# is 728 pixels high, menu bar included), active and configured: its alias
# goes to the server.
click 23 $((728 - 46 + 3 + 20))
wait_for 'RECV text_block "f01\\n"' 5 || fail "F1 did not send f01"

# Themes: Button Colors / Red, then Background Colors / Green.
snap
has_colour 890 400 90 200 80 0 0 || fail "the red background is not drawn"
menu_keys alt+t Home Right Return
menu_keys alt+t Home Down Right Down Down Down Down Return
sleep 1
snap
[ "$(pixel 893 "$(mid 2)")" = "80,0,0" ] || fail "the Sweep button is not red: $(pixel 893 "$(mid 2)")"
has_colour 890 400 90 200 0 80 0 || fail "the background is not green"
has_colour 890 400 90 200 80 0 0 && fail "the background still has red"
cp "$shot" "$build/tests/e2e_buttons_themes.png"

save_log "$work/buttons.html"
grep -q "That client command can only be typed." "$work/buttons.html" ||
    fail "the refused button command was not reported"

# Movement pad: Preferences / Direction Buttons; "dirs" 17 lit N and S.
menu_keys alt+f Right d
sleep 1
snap
# N is the middle square of the pad's first row: client (885 + 33 + 15, 2 + 33 + 15).
click 933 $((top + 50))
wait_for 'RECV text_block "north\\n"' 5 || fail "the N button did not send north"

# Disconnected: the Connect hint button (first in the column, below the pad).
type_line "//disconnect"
sleep 1.5
snap
cp "$shot" "$build/tests/e2e_buttons_disconnected.png"
runs=$(column_runs 893 80 0 0)
[ -n "$runs" ] || fail "no Connect button"
connect_y=$(echo "$runs" | tail -2 | head -1 | awk '{print int(($1 + $2) / 2)}')
click 933 "$connect_y"
wait_for '\[2\] RECV versioninfo' 20 || fail "the Connect button did not connect"
quit_and_pass
