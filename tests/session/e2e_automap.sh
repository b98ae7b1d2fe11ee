#!/usr/bin/env bash
# The automap end to end on a virtual display, against the walkable demo
# world of the test game server: walking north moves the map (the player's
# tile takes the new room's terrain colour), a click on the compass's east
# arrow walks east, Control+] makes the panel bigger, "Docked Map" floats the
# map in its own frame and the setting holds after a restart.
#   e2e_automap.sh BUILD_DIR
set -u
build=$1
mode=automap
source "$(dirname "$0")/e2e_lib.sh"
export DISPLAY

shot=$work/shot.png
snap() { import -window root "$shot"; }
# commonest X Y W H: the most frequent colour (hex) of a screen rectangle
commonest() {
    convert "$shot" -crop "$3x$4+$1+$2" -depth 8 -format %c histogram:info:- | sort -rn | head -1 |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#' | tr a-f A-F
}
# saved_setting NAME: a leaf of the saved character configuration
saved_setting() {
    xmllint --xpath "string(/single_config/$1)" "$HOME/.config/SableRune/char_configs/Wanderer.cfg"
}
# map_frame: the floating map's window, waiting up to five seconds
map_frame() {
    local w
    for _ in $(seq 50); do
        w=$(xdotool search --onlyvisible --name '^Sable Rune Map$' 2>/dev/null | head -1)
        [ -n "$w" ] && break
        sleep 0.1
    done
    echo "$w"
}
received() { grep -cF -- "RECV text_block \"$1\"" "$server_out"; }
# map_geometry S: the docked map of cell size S at the bottom left of the
# window ("Left Bottom" layout): sets rx, ry (the map's top left on the
# screen) and b (half its size), and checks the frame's colour above it: the
# accent of the button theme, "blue" (48,48,192) in a new configuration.
map_geometry() {
    local s=$1 P
    P=$((18 * s + 3))
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local top=$((Y + HEIGHT - 2 - (P + 23)))
    rx=$((X + 2 + 1))
    ry=$((top + 22))
    b=$((P / 2))
    snap
    local frame
    frame=$(commonest $((rx + 4)) "$top" $((P - 8)) 1)
    [ "$frame" = 3030C0 ] || fail "no map frame of cell size $s at $rx,$top (found $frame)"
}
# tile: the commonest colour of a small square beside the player's marker,
# off the roads through the room's centre
tile() {
    snap
    commonest $((rx + b + 4)) $((ry + b - 7)) 3 3
}

scenario=()
start_world
log_in Wanderer secret 1
sleep 2

map_geometry 9
[ "$(tile)" = 808080 ] || fail "the crossroads is not a grey town tile: $(tile)"
type_line "north"
wait_for 'RECV text_block "north\\n"' 5 || fail "north was not sent"
sleep 1.5
[ "$(tile)" = 30A030 ] || fail "the map did not move to the forest: $(tile)"
cp "$shot" "$build/tests/e2e_automap_north.png"

# The compass: the east arrow stands 41 % of the map's size right of its centre.
a=$((41 * (18 * 9 + 3) / 100))
xdotool mousemove $((rx + b + a)) $((ry + b)) sleep 0.3 click 1
wait_for 'RECV text_block "east\\n"' 5 || fail "the east arrow sent nothing"
[ "$(received 'east\n')" = 1 ] || fail "east was sent $(received 'east\n') times"
sleep 1.5
[ "$(tile)" = 808080 ] || fail "the map did not move east to the temple steps: $(tile)"
xdotool mousemove 600 300

# Control+] makes the cells two pixels bigger, and the panel with them.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key ctrl+bracketright
sleep 1
map_geometry 11
cp "$shot" "$build/tests/e2e_automap_bigger.png"
[ "$(tile)" = 808080 ] || fail "the bigger map lost the player's tile: $(tile)"

# "Docked Map" (the third item of Maps) floats the map in its own frame.
xdotool key alt+m
sleep 0.3
for k in Home Down Down Return; do xdotool key $k; sleep 0.2; done
frame=$(map_frame)
[ -n "$frame" ] || fail "no floating map frame"
sleep 1
snap
cp "$shot" "$build/tests/e2e_automap_floating.png"
eval "$(xdotool getwindowgeometry --shell "$frame")"
[ "$WIDTH" = $((18 * 11 + 5)) ] || fail "the frame is $WIDTH wide, not the map's $((18 * 11 + 5))"
b=$(((18 * 11 + 3) / 2))
[ "$(commonest $((X + 1 + b + 4)) $((Y + 22 + b - 7)) 3 3)" = 808080 ] ||
    fail "the floating map does not show the player's tile"

xdotool windowfocus --sync "$window" 2>/dev/null
type_line "//quit"
expect_exit
[ "$(saved_setting automap_docked)" = 0 ] || fail "undocking was not saved"
[ "$(saved_setting automap_size)" = 11 ] || fail "the map size was not saved: $(saved_setting automap_size)"

# After a restart the map floats again once the character plays.
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
start_world
[ -z "$(xdotool search --onlyvisible --name '^Sable Rune Map$')" ] || fail "the map floats before the login"
log_in Wanderer secret 1
frame=$(map_frame)
[ -n "$frame" ] || fail "the map is docked again after a restart"
sleep 1
snap
cp "$shot" "$build/tests/e2e_automap_restart.png"
xdotool windowfocus --sync "$window" 2>/dev/null
quit_and_pass
