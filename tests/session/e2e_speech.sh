#!/usr/bin/env bash
# Self-voicing and the high-contrast preset end to end on a virtual display:
# the client speaks through a private speech-dispatcher whose output module
# appends every spoken text to a file (no sound device needed).
#   - "Self-Voicing" from the Preferences menu (real key events) turns it on;
#   - text sent by the test game server is spoken without its colour codes,
#     and the separator echoed around sent commands is never spoken;
#   - a flood of 40 lines is summarised ("N more lines") instead of queued;
#   - Alt+Up, Alt+Down and Alt+Home speak the previous, the next and the
#     last line while the command line keeps the focus (what is typed next
#     still reaches the server); Alt+End silences a flood's summary;
#   - Alt+S speaks the status values the server sent (health, mana,
#     movement, the enemy, the time of day), and their new values after
#     the server changes them;
#   - Alt+C puts the high-contrast preset on (the window's red background
#     turns black) and back off; the setting is saved.
#   e2e_speech.sh BUILD_DIR
set -u
build=$1
mode=speech
source "$(dirname "$0")/e2e_lib.sh"
export DISPLAY

start_speechd
# summaries: the flood summaries spoken so far
summaries() { grep -cE '^[0-9]+ more lines?$' "$spoken" 2>/dev/null || true; }

cat > "$work/speech.txt" <<'SCENARIO'
text "Name? "
wait "*"
text "\nPassword: \xff\xfe\x01"
wait "*"
text "\xff\xfd\x01\nWelcome.\n"
kvp login "{wait1}"
send hpbar hp=42 max_hp=50 mana=17 max_mana=30 move=80 max_move=80
send skystate outdoors=1 sky_visible=1 cloudy=0 minute_of_day=480 printed_time_of_day_string="8:00 am"
send enemyhp enemy_name="a straw dummy" hp_percent=72
on "hurt" send hpbar hp=20 max_hp=50 mana=3 max_mana=30 move=79 max_move=80
on "colours" text "\e[1m\e[31mThe dragon\e[0m \e[33mbreathes fire\e[0m at you.\n"
on "flood" text "flood 1\nflood 2\nflood 3\nflood 4\nflood 5\nflood 6\nflood 7\nflood 8\nflood 9\nflood 10\nflood 11\nflood 12\nflood 13\nflood 14\nflood 15\nflood 16\nflood 17\nflood 18\nflood 19\nflood 20\nflood 21\nflood 22\nflood 23\nflood 24\nflood 25\nflood 26\nflood 27\nflood 28\nflood 29\nflood 30\nflood 31\nflood 32\nflood 33\nflood 34\nflood 35\nflood 36\nflood 37\nflood 38\nflood 39\nflood 40\n"
on "gossip" send channelsend channel_name=gossip sent_message="~RHello ~Wfrom the ~Gsquare"
on "*" text "You said {cmd}.\n"
SCENARIO
scenario=(--scenario "$work/speech.txt")
start_world
log_in Wanderer secret 1
sleep 1

# --- off by default; the menu item turns it on -----------------------------
type_line "before"
wait_for 'RECV text_block "before' 5 || fail "before did not reach the server"
sleep 1
[ ! -s "$spoken" ] || fail "speech before it was turned on: $(cat "$spoken")"
xdotool key alt+p
sleep 0.7
xdotool key v
sleep 0.7

# --- game text without its colour codes --------------------------------------
type_line "colours"
wait_for 'RECV text_block "colours' 5 || fail "colours did not reach the server"
wait_heard "The dragon breathes fire at you." || fail "the coloured line was not spoken: $(cat "$spoken" 2>/dev/null)"
grep -q $'\e\|\[1;31m\|\[0m' "$spoken" && fail "colour codes spoken"
grep -qE '^-{3,}$' "$spoken" && fail "the separator line was spoken"
heard "You said before." && fail "a line from before speech was on was spoken"

# Channel text, spoken as it arrives, without its tilde codes and only once,
# though the main display shows it too (the channel window being off).
type_line "gossip"
wait_heard "gossip: Hello from the square" || fail "the channel line was not spoken: $(tail -3 "$spoken")"
grep -q "~" "$spoken" && fail "tilde codes spoken"
type_line "next"
wait_heard "You said next." || fail "the line after the channel line was not spoken"
heard "Hello from the square" && fail "the channel line was spoken twice"

# --- a flood is summarised -----------------------------------------------------
sleep 7 # the burst allowance refills
type_line "flood"
wait_for 'RECV text_block "flood' 5 || fail "flood did not reach the server"
for _ in $(seq 50); do [ "$(summaries)" -ge 1 ] && break; sleep 0.1; done
[ "$(summaries)" = 1 ] || fail "no flood summary: $(tail -12 "$spoken")"
flood_lines=$(grep -cE '^flood [0-9]+$' "$spoken")
summarised=$(grep -E '^[0-9]+ more lines$' "$spoken" | awk '{print $1}')
[ "$flood_lines" -ge 1 ] && [ "$flood_lines" -le 6 ] || fail "$flood_lines flood lines spoken one by one"
# The echoed command ">flood<" counts among the lines of the burst.
[ $((flood_lines + summarised)) -ge 40 ] || fail "$flood_lines spoken and $summarised summarised of 40"
heard "flood 40" && fail "the end of the flood was queued instead of summarised"

# --- review keys with the command line focused -----------------------------------
xdotool type --delay 20 "half"
xdotool key alt+Up
wait_heard "flood 40" || fail "Alt+Up did not speak the newest line: $(last_heard)"
xdotool key alt+Up
for _ in $(seq 30); do [ "$(last_heard)" = "flood 39" ] && break; sleep 0.1; done
[ "$(last_heard)" = "flood 39" ] || fail "the second Alt+Up spoke '$(last_heard)'"
xdotool key alt+Down
for _ in $(seq 30); do [ "$(count_heard "flood 40")" = 2 ] && break; sleep 0.1; done
[ "$(last_heard)" = "flood 40" ] || fail "Alt+Down spoke '$(last_heard)'"
xdotool key alt+Home
for _ in $(seq 30); do [ "$(count_heard "flood 40")" = 3 ] && break; sleep 0.1; done
[ "$(count_heard "flood 40")" = 3 ] || fail "Alt+Home did not repeat the last line: $(last_heard)"
# The keys went to the command line without moving the focus or typing.
type_line " way"
wait_for 'RECV text_block "half way\\n"' 5 || fail "the command line lost its text or focus: $(grep RECV "$server_out" | tail -2)"

# --- the status values ------------------------------------------------------------
status_at_login="Health: 42 of 50, Mana: 17 of 30, Movement: 80 of 80, Enemy: a straw dummy, 72%, Time: 8:00 am"
xdotool key alt+s
wait_heard "$status_at_login" || fail "Alt+S did not speak the status: $(last_heard)"
type_line "hurt"
wait_for 'RECV text_block "hurt\\n"' 5 || fail "hurt did not reach the server as typed (Alt+S typed a letter or took the focus)"
sleep 1
xdotool key alt+s
wait_heard "Health: 20 of 50, Mana: 3 of 30, Movement: 79 of 80, Enemy: a straw dummy, 72%, Time: 8:00 am" ||
    fail "Alt+S did not speak the changed status: $(last_heard)"

# Alt+End silences: the summary still pending for the held-back flood is
# dropped.
# On a slow machine the flood may have been summarised before the key
# arrives, so the counts are taken when it is pressed.
sleep 7
type_line "flood"
wait_for 'RECV text_block "flood\\n"' 5 || fail "the second flood did not reach the server"
for _ in $(seq 30); do [ "$(grep -cE '^flood 1$' "$spoken")" = 2 ] && break; sleep 0.1; done
[ "$(grep -cE '^flood 1$' "$spoken")" = 2 ] || fail "the second flood was not spoken: $(tail -3 "$spoken")"
summaries_before=$(summaries)
xdotool key alt+End
sleep 3
[ "$(summaries)" = "$summaries_before" ] || fail "a summary was spoken after Alt+End: $(tail -3 "$spoken")"

# --- the high-contrast preset ----------------------------------------------------
# red_pixels: the window's red background pattern (the default theme)
red_pixels() {
    import -window root "$work/contrast.png"
    convert "$work/contrast.png" -alpha off -depth 8 txt:- | grep -cE '\((80|56|32),0,0\)' || true
}
before=$(red_pixels)
[ "$before" -gt 1000 ] || fail "no red background to start with ($before)"
xdotool key alt+c
for _ in $(seq 30); do [ "$(red_pixels)" -lt 50 ] && break; sleep 0.2; done
[ "$(red_pixels)" -lt 50 ] || fail "Alt+C left the red background ($(red_pixels))"
# Yellow and white on black: the buttons' pure yellow frames and text.
[ "$(convert "$work/contrast.png" -alpha off -depth 8 txt:- | grep -c '(255,255,0)')" -gt 100 ] ||
    fail "no yellow on the high-contrast buttons"
xdotool key alt+c
for _ in $(seq 30); do [ "$(red_pixels)" -gt $((before / 2)) ] && break; sleep 0.2; done
[ "$(red_pixels)" -gt $((before / 2)) ] || fail "Alt+C did not give the red background back"
# On again, then quit: the character configuration keeps it.
xdotool key alt+c
sleep 1
type_line "after contrast"
wait_for 'RECV text_block "after contrast' 5 || fail "the command line lost the focus after Alt+C"
type_line "//quit"
expect_exit
cfg=$HOME/.config/SableRune/char_configs/Wanderer.cfg
grep -q "<speech_enable>1</speech_enable>" "$cfg" || fail "speech_enable not saved"
grep -q "<high_contrast>1</high_contrast>" "$cfg" || fail "high_contrast not saved"
grep -q "<current_theme>100</current_theme>" "$cfg" || fail "the preset's theme not saved"
grep -q "<high_contrast_restore>-1</high_contrast_restore>" "$cfg" && fail "the replaced look was not kept"
cleanup
services_stop
rm -rf "$work"
echo "PASS $mode"
exit 0
