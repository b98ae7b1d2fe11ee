#!/usr/bin/env bash
# The keyboard and mouse of the main window end to end: the client logged in
# to the demo world on a virtual display, driven with real key and mouse
# events from xdotool; checks what the server receives, the frame of the main
# display (white while it follows, red while frozen) and the clipboard.
#   e2e_keys.sh BUILD_DIR
set -u
build=$1
mode=keys
source "$(dirname "$0")/e2e_lib.sh"
export DISPLAY

scenario=()
start_world
log_in Wanderer secret 1
sleep 1

# run_keys "STEP STEP ...": type:TEXT types, key:KEYS presses, down:KEY and
# up:KEY hold and release, sleep:S waits.
run_keys() {
    local step
    for step in $1; do
        case $step in
        type:*) xdotool type --delay 20 "${step#type:}" ;;
        key:*) xdotool key --delay 40 "${step#key:}" ;;
        down:*) xdotool keydown "${step#down:}"; sleep 0.1 ;;
        up:*) xdotool keyup "${step#up:}"; sleep 0.1 ;;
        sleep:*) sleep "${step#sleep:}" ;;
        esac
    done
}
# received LINE: how many times the server got exactly that text block
received() { grep -cF -- "RECV text_block \"$1\"" "$server_out"; }
# wait_count LINE N: until the server got LINE N times
wait_count() {
    for _ in $(seq 50); do [ "$(received "$1")" -ge "$2" ] && break; sleep 0.1; done
    [ "$(received "$1")" = "$2" ]
}
# frame: the colour of the main display's outer ring
# display_left: the main display's left edge, the first white pixel of row
# 300 (its frame while it follows; the docked map and the group display may
# stand in a column left of it, over the window's patterned background)
first_white_x() {
    import -window root "$work/left.png"
    convert "$work/left.png" -crop 400x1+0+300 +repage -depth 8 txt:- |
        awk -F'[,:]' '$0 ~ /^[0-9]/ && /#FFFFFF/ { print $1; exit }'
}
# The map and the group join the layout after the login: wait until the
# edge holds still.
display_left() {
    local x last=none
    for _ in $(seq 20); do
        x=$(first_white_x)
        [ -n "$x" ] && [ "$x" = "$last" ] && break
        last=$x
        sleep 0.3
    done
    echo "${x:-0}"
}
frame() {
    import -window root "$work/shot.png"
    convert "$work/shot.png" -format "%[pixel:p{$left,300}]" info:
}
wait_frame() {
    for _ in $(seq 20); do [ "$(frame)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
# set_clipboard TEXT: xclip stays in the background to serve the text; it must
# not hold the test's output open, or the test runner waits for it.
set_clipboard() { printf '%s' "$1" | xclip -selection clipboard >/dev/null 2>&1; }
# selected_pixels: pixels of the selection background in the main display
# (antialiased grey text has a few of them too)
selected_pixels() {
    import -window root "$work/sel.png"
    convert "$work/sel.png" -crop "820x520+$((left + 4))+30" +repage txt:- | grep -c '#404040'
}
white='srgb(255,255,255)'
red='srgb(255,0,0)'
break_line='\x03\n'

# Keys and what the server receives: the line, how many more times it
# arrives, and how many more breaks (0x03) the keys send.
breaks=0
while IFS='|' read -r name keys line times new_breaks; do
    [ -n "$name" ] || continue
    before=$(received "$line")
    run_keys "$keys"
    wait_count "$line" $((before + times)) ||
        fail "$name: '$line' arrived $(received "$line") times, not $((before + times))"
    breaks=$((breaks + new_breaks))
    wait_count "$break_line" "$breaks" || fail "$name: $(received "$break_line") breaks, not $breaks"
done <<'KEYS'
Control+D breaks and clears, Control+K clears|type:abc key:ctrl+d type:junk key:ctrl+k type:look key:Return|look\n|1|1
Control+C on an empty line breaks|type:xyz key:ctrl+c type:score key:Return|score\n|1|1
Control+U is no shortcut: the line stays|type:help key:ctrl+u key:Return|help\n|1|0
Control+\ aborts with 0x1A|type:zzz key:ctrl+backslash type:look key:Return|look\n|1|0
overlapping number pad keys each walk|down:KP_Up down:KP_Right up:KP_Up up:KP_Right|east\n|1|0
a number pad key pressed again walks again|key:KP_Right|east\n|1|0
KEYS
[ "$(received 'north\n')" = 1 ] || fail "north was sent $(received 'north\n') times after overlapping keys"
grep -q 'RECV text_block "\\x1a' "$server_out" || fail "Control+\\ sent no abort"
grep -q 'RECV text_block "abc' "$server_out" && fail "the line before Control+D was sent"
grep -q 'RECV text_block ".*junk' "$server_out" && fail "the line before Control+K was sent"

# Scroll keys and the frame of the main display.
left=$(display_left)
wait_frame "$white" || fail "the display does not follow at the start: $(frame)"
while IFS='|' read -r name keys colour; do
    [ -n "$name" ] || continue
    run_keys "$keys"
    wait_frame "${!colour}" || fail "$name: the frame is $(frame), not ${!colour}"
done <<'SCROLL'
Page Up freezes|key:Prior|red
Escape follows again|key:Escape|white
Control+Up freezes|key:ctrl+Up|red
Control+Q follows again|key:ctrl+q|white
Control+S freezes|key:ctrl+s|red
typing returns to following|type:x key:BackSpace|white
Control+Shift+Page Up freezes|key:ctrl+shift+Prior|red
Page Down at the bottom follows|key:Next key:Next key:Next|white
Control alone does not return to following|key:Prior key:Control_L key:Shift_L|red
Escape again|key:Escape|white
SCROLL
import -window root "$build/tests/e2e_keys_following.png"

# The mouse over the main display: a drag selects and copies, Control+C then
# clears the selection and sends nothing.
type_line "look"
wait_count 'look\n' 3 || fail "look was not sent"
sleep 1
set_clipboard 'nothing yet'
xdotool mousemove $((left + 20)) 60 mousedown 1 mousemove $((left + 300)) 300 sleep 0.2 mousemove 820 540 sleep 0.2 mouseup 1
sleep 0.5
clipboard | grep -q "weathered signpost" || fail "the drag did not copy: '$(clipboard)'"
[ "$(selected_pixels)" -gt 5000 ] || fail "no selection shown"
import -window root "$build/tests/e2e_keys_selected.png"
run_keys "key:ctrl+c"
for _ in $(seq 20); do [ "$(selected_pixels)" -lt 1000 ] && break; sleep 0.2; done
[ "$(selected_pixels)" -lt 1000 ] || fail "Control+C left the selection"
[ "$(received "$break_line")" = "$breaks" ] || fail "Control+C with a selection sent a break"
run_keys "key:Escape"
wait_frame "$white" || fail "Escape did not follow after the drag"

# A quick second click that drags selects too.
set_clipboard 'nothing yet'
xdotool mousemove $((left + 20)) 300 click 1 mousedown 1 mousemove $((left + 300)) 300 sleep 0.2 mousemove 820 540 sleep 0.2 mouseup 1
sleep 0.5
[ "$(clipboard)" != "nothing yet" ] || fail "a drag after a quick second click did not select"
run_keys "key:Escape key:Escape"

# Pasting: Control+V and the middle button put the clipboard into the line.
set_clipboard 'say pasted words'
run_keys "key:ctrl+v key:Return"
wait_count 'say pasted words\n' 1 || fail "Control+V did not paste"
set_clipboard 'say middle words'
xdotool mousemove $((left + 400)) 300 click 2
sleep 0.3
run_keys "key:Return"
wait_count 'say middle words\n' 1 || fail "the middle button did not paste"

quit_and_pass
