#!/usr/bin/env bash
# End to end on a virtual display: the status display, status bar and group
# display against a scenario of the test game server.
#   - after login the gauges show the values sent: the fills of hp 25/100,
#     mana 100/100 and move 50/100 have the lengths those ratios give on the
#     gauge (mana's full fill is the gauge's width);
#   - a new hpbar message moves them (hp 75/100, mana 10/100);
#   - Page Up freezes the main display and the status bar shows the padlock;
#     a click on the padlock unlocks it and the padlock goes;
#   - a group of three shows three rows, in the left column and inside the
#     main display ("Embedded" layout); Ctrl+Shift+2 hides and shows it;
#   - before login the hidden panels take no room, and Ctrl+Shift+3/4/5
#     switch the gauges off: no strip of the window's background is left
#     where they stood; they come back.
set -u
build=$1
mode=status
source "$(dirname "$0")/e2e_lib.sh"

shot() { import -window root "$work/$1.png"; }
# colour_stats PNG R G B: "rows count minx maxx miny maxy" of the pixels of
# exactly that colour, where count is the most on one row
colour_stats() {
    convert "$1" -alpha off -depth 8 txt:- | awk -v want="($2,$3,$4)" -F'[,: ]+' '
        $0 ~ /^[0-9]/ && index($0, want) {
            x = $1; y = $2; n[y]++
            if (!seen++ || x < minx) minx = x
            if (x > maxx) maxx = x
            if (seen == 1 || y < miny) miny = y
            if (y > maxy) maxy = y
        }
        END {
            best = 0; rows = 0
            for (y in n) { rows++; if (n[y] > best) best = n[y] }
            if (!seen) { print "0 0 -1 -1 -1 -1"; exit }
            print rows, best, minx, maxx, miny, maxy
        }'
}
# fill_length PNG R G B: the widest run of the colour on one row
fill_length() { colour_stats "$@" | awk '{print $2}'; }
# row_runs PNG R G B: how many separate bands of rows hold the colour
row_runs() {
    convert "$1" -alpha off -depth 8 txt:- | awk -v want="($2,$3,$4)" -F'[,: ]+' '
        $0 ~ /^[0-9]/ && index($0, want) { has[$2] = 1 }
        END { runs = 0; for (y = 0; y < 4096; y++) if (has[y] && !has[y - 1]) runs++; print runs }'
}
# grey_columns PNG X0 Y0 X1 Y1: the columns (screen x, sorted as text) with
# such grey pixels
grey_columns() {
    convert "$1" -alpha off -depth 8 -crop "$(($4 - $2 + 1))x$(($5 - $3 + 1))+$2+$3" +repage txt:- |
        awk -F'[(),:]' -v off="$2" '$0 ~ /^[0-9]/ { split($1, p, ","); if ($4 == $5 && $5 == $6 && $4 > 40) print p[1] + off }' |
        sort -u
}
# pixels_in PNG X0 Y0 X1 Y1 R G B: pixels of the colour in the rectangle
pixels_in() {
    convert "$1" -alpha off -depth 8 -crop "$(($4 - $2 + 1))x$(($5 - $3 + 1))+$2+$3" +repage txt:- |
        grep -c "($6,$7,$8)"
}
# grey_pixels_in PNG X0 Y0 X1 Y1: pixels with red = green = blue above 40
grey_pixels_in() {
    convert "$1" -alpha off -depth 8 -crop "$(($4 - $2 + 1))x$(($5 - $3 + 1))+$2+$3" +repage txt:- |
        awk -F'[(),:]' '$0 ~ /^[0-9]/ { if ($4 == $5 && $5 == $6 && $4 > 40) n++ } END { print n + 0 }'
}

cat > "$work/status.txt" <<'SCENARIO'
text "Name? "
wait "*"
text "\nPassword: \xff\xfe\x01"
wait "*"
text "\xff\xfd\x01\nWelcome.\n"
kvp login "{wait1}"
send hpbar hp=25 max_hp=100 mana=100 max_mana=100 move=50 max_move=100
send skystate outdoors=1 sky_visible=1 cloudy=0 minute_of_day=700 printed_time_of_day_string="11:40 am"
send iconbar unarmed=1 burning_hands=1
send enemyhp enemy_name="a rat" hp_percent=60
text ";sxpp;400 90 0 0 0 0 0 0;expp;"
on "hurt" send hpbar hp=75 max_hp=100 mana=10 max_mana=100 move=50 max_move=100
on "group3" text ";sgroup;20 40 10 20 30 60 Wanderer\n15 30 10 20 30 60 Mira\n10 20 10 20 30 60 Tobin\n;egroup;"
on "lines" text "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n22\n23\n24\n25\n26\n27\n28\n29\n30\n31\n32\n33\n34\n35\n36\n37\n38\n39\n40\n41\n42\n43\n44\n45\n46\n47\n48\n49\n50\n51\n52\n53\n54\n55\n56\n57\n58\n59\n60\n"
on "*" text "ok\n"
SCENARIO
scenario=(--scenario "$work/status.txt")
start_world
shot start
log_in Wanderer secret 1
sleep 2

# --- the gauges at the values sent -----------------------------------------
shot login
width=$(fill_length "$work/login.png" 0 64 160)       # mana 100/100: the whole gauge
hp=$(fill_length "$work/login.png" 128 0 0)           # hp 25/100
move=$(fill_length "$work/login.png" 160 160 0)       # move 50/100
enemy=$(fill_length "$work/login.png" 128 64 32)      # the enemy at 60 %
[ "$width" -ge 15 ] || fail "no mana gauge on the screen ($width)"
[ "$hp" = $((width * 25 / 100)) ] || fail "hp fill $hp for a gauge of $width"
[ "$move" = $((width * 50 / 100)) ] || fail "move fill $move for a gauge of $width"
[ "$enemy" = $((width * 60 / 100)) ] || fail "enemy fill $enemy for a gauge of $width"
# The gauge ends: the hp fill starts where the mana fill's gauge starts in
# its own column, and stops one pixel before black.
read -r _ _ hp_min hp_max hp_top _ <<< "$(colour_stats "$work/login.png" 128 0 0)"
[ $((hp_max - hp_min + 1)) = "$hp" ] || fail "hp fill is not one run ($hp_min..$hp_max)"
[ "$(pixels_in "$work/login.png" $((hp_max + 1)) $((hp_top + 2)) $((hp_max + 1)) $((hp_top + 2)) 128 0 0)" = 0 ] ||
    fail "hp fill goes on past its end"
# The sky at 11:40 is full daylight, and two icons are lit.
read -r sky_rows _ sky_left sky_right sky_top sky_bottom <<< "$(colour_stats "$work/login.png" 85 170 255)"
[ "$sky_rows" -ge 10 ] || fail "no daylight sky on the status bar"
# Before login the status panels are hidden and take no room: the main
# column shows as much of the window's background then as now.
[ "$(pixels_in "$work/start.png" "$sky_left" 0 "$sky_right" 1023 24 8 8)" = \
    "$(pixels_in "$work/login.png" "$sky_left" 0 "$sky_right" 1023 24 8 8)" ] ||
    fail "blank strips before login"

# --- a new hpbar message moves them ------------------------------------------
type_line hurt
wait_for 'RECV text_block "hurt' 5 || fail "hurt did not reach the server"
sleep 1
shot hurt
[ "$(fill_length "$work/hurt.png" 128 0 0)" = $((width * 75 / 100)) ] || fail "hp fill after hpbar"
[ "$(fill_length "$work/hurt.png" 0 64 160)" = $((width * 10 / 100)) ] || fail "mana fill after hpbar"

# --- the padlock while the display is frozen ---------------------------------
type_line lines
sleep 1
right=$((sky_right + 400))
following=$(grey_pixels_in "$work/hurt.png" $((sky_right + 1)) "$sky_top" "$right" "$sky_bottom")
xdotool key Prior
sleep 1
shot frozen
frozen=$(grey_pixels_in "$work/frozen.png" $((sky_right + 1)) "$sky_top" "$right" "$sky_bottom")
[ "$frozen" -gt $((following + 40)) ] || fail "no padlock while frozen ($following -> $frozen grey pixels)"
# The padlock is in the columns that hold grey only while frozen; a click
# there unlocks.
lock_columns=$(comm -13 <(grey_columns "$work/hurt.png" $((sky_right + 1)) "$sky_top" "$right" "$sky_bottom") \
    <(grey_columns "$work/frozen.png" $((sky_right + 1)) "$sky_top" "$right" "$sky_bottom"))
[ -n "$lock_columns" ] || fail "no padlock columns"
lock_x=$(echo "$lock_columns" | sort -n | awk '{ x[NR] = $1 } END { print x[int((NR + 1) / 2)] }')
xdotool mousemove "$lock_x" $(((sky_top + sky_bottom) / 2)) click 1
sleep 1
shot unlocked
unlocked=$(grey_pixels_in "$work/unlocked.png" $((sky_right + 1)) "$sky_top" "$right" "$sky_bottom")
[ "$unlocked" -lt $((frozen - 40)) ] || fail "the padlock stayed after the click ($frozen -> $unlocked)"
xdotool mousemove 5 5

# --- a group of three ----------------------------------------------------------
[ "$(row_runs "$work/unlocked.png" 160 0 0)" = 0 ] || fail "group rows before any group"
type_line group3
sleep 1.5
shot group
[ "$(row_runs "$work/group.png" 160 0 0)" = 3 ] || fail "a group of three does not show three rows"
read -r _ _ column_x _ _ _ <<< "$(colour_stats "$work/group.png" 160 0 0)"
[ "$column_x" -lt "$sky_left" ] || fail "the group is not in the left column ($column_x)"
# Preferences / Layout / Embedded: the group moves inside the main display,
# at its top right, below the docked map.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key alt+p
sleep 0.3
xdotool key Right
sleep 0.3
xdotool key Return
sleep 1.5
shot embedded
[ "$(row_runs "$work/embedded.png" 160 0 0)" = 3 ] || fail "the embedded group does not show three rows"
read -r _ _ inner_x _ inner_y _ <<< "$(colour_stats "$work/embedded.png" 160 0 0)"
[ "$inner_x" -gt $((sky_right / 2)) ] && [ "$inner_y" -lt 450 ] ||
    fail "the group is not at the display's top right ($inner_x,$inner_y)"
# Ctrl+Shift+2 switches the group display off and on again.
xdotool key ctrl+shift+2
sleep 1.5
shot group_off
[ "$(row_runs "$work/group_off.png" 160 0 0)" = 0 ] || fail "Ctrl+Shift+2 did not hide the group"
xdotool key ctrl+shift+2
sleep 1.5
shot group_on
[ "$(row_runs "$work/group_on.png" 160 0 0)" = 3 ] || fail "Ctrl+Shift+2 did not show the group again"

# --- switching the gauges off leaves no blank strip ----------------------------
background_before=$(pixels_in "$work/embedded.png" "$sky_left" 0 "$sky_right" 1023 24 8 8)
xdotool key ctrl+shift+3 ctrl+shift+4 ctrl+shift+5
sleep 1.5
shot off
[ "$(fill_length "$work/off.png" 128 64 32)" = 0 ] || fail "the enemy gauge is still shown"
[ "$(fill_length "$work/off.png" 160 160 0)" = 0 ] || fail "the move gauge is still shown"
background_after=$(pixels_in "$work/off.png" "$sky_left" 0 "$sky_right" 1023 24 8 8)
[ "$background_after" = "$background_before" ] ||
    fail "a blank strip is left ($background_before -> $background_after background pixels)"
xdotool key ctrl+shift+3 ctrl+shift+4 ctrl+shift+5
sleep 1.5
shot on
[ "$(fill_length "$work/on.png" 128 0 0)" = "$(fill_length "$work/embedded.png" 128 0 0)" ] ||
    fail "the hp gauge did not come back"
[ "$(fill_length "$work/on.png" 128 64 32)" = "$(fill_length "$work/embedded.png" 128 64 32)" ] ||
    fail "the enemy gauge did not come back"

[ -n "${E2E_KEEP_SHOTS:-}" ] && cp "$work"/*.png "$E2E_KEEP_SHOTS"/
quit_and_pass
