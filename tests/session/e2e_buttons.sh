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

cat > "$work/buttons.txt" <<SCENARIO
text "By what name do you wish to be known? "
wait "*"
text "\nPassword: \xff\xfe\x01"
wait "*"
text "\xff\xfd\x01\nWelcome, {wait1}.\n"
kvp login "{wait1}"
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
