#!/usr/bin/env bash
# End to end with a real, paced audio path: a PulseAudio daemon of its own
# with a null sink, ALSA's pulse plugin as the default device (so PortAudio's
# default output is the sink), the demo soundpack in the configuration
# directory, and the client connected to the test game server. A recording
# of the sink's monitor shows a "sound" from the server as energy right after
# it, a "music" start fading in, music falling silent when "Enable Music" is
# unticked and coming back when it is ticked again; sounds stay on
# throughout and the switches are saved.
#   e2e_audio.sh BUILD_DIR [sink]  as above
#   e2e_audio.sh BUILD_DIR nodevice  ALSA without any device: the client says
#                                    once that sound is off, ticking "Enable
#                                    Sounds" again fails quietly, commands
#                                    still reach the server, "//quit" ends
#                                    with code 0 and both switches are saved off
set -u
build=$1
mode=${2:-sink}
source "$(dirname "$0")/e2e_lib.sh"

# menu_keys KEYS...: key presses on the window's menu bar
menu_keys() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.2
    done
}
# "Enable &Music" and "Enable S&ounds" by their keys in Preferences (from
# "&File" one to the right).
toggle_music() { menu_keys alt+f Right m; }
toggle_sounds() { menu_keys alt+f Right o; }

cat > "$work/audio.txt" <<'SCENARIO'
text "Sound check.\n"
on "bell" send sound short_clip_filename="chime"
on "bell" text "\nbell\n"
on "tune" send music channel_name="area" op=1 fadein=3000 fadeout=1000 loop=1
on "tune" send music channel_name="area" op=10 filename="town_theme"
on "tune" text "\ntune\n"
on "*" text "\nHuh?\n"
SCENARIO
scenario=(--scenario "$work/audio.txt")

if [ "$mode" = nodevice ]; then
    # ALSA whose one device is a sound card that is not there.
    printf 'pcm.!default { type hw card 7 }\n' > "$work/no_card.conf"
    export ALSA_CONFIG_PATH=$work/no_card.conf
    unset PULSE_SERVER
    start_world
    sleep 1
    type_line "bell"
    wait_for 'RECV text_block "bell\\n"' 5 || fail "bell did not reach the server"
    toggle_sounds
    sleep 1
    type_line "tune"
    wait_for 'RECV text_block "tune\\n"' 5 || fail "the client stopped sending after the failed switch"
    sleep 1
    save_log "$work/nodevice.html"
    told=$(grep -c "No sound output could be opened: sounds and music are switched off." "$work/nodevice.html")
    [ "$told" = 1 ] || fail "the player was told $told times that sound is off"
    type_line "//quit"
    expect_exit
    cfg=$HOME/.config/SableRune/sable_rune.cfg
    grep -q "<system_audio_enable>0</system_audio_enable>" "$cfg" || fail "sounds not saved off: $(cat "$cfg")"
    grep -q "<system_music_enable>0</system_music_enable>" "$cfg" || fail "music not saved off: $(cat "$cfg")"
    cleanup
    rm -rf "$work"
    echo "PASS nodevice"
    exit 0
fi

command -v pulseaudio >/dev/null || fail "pulseaudio is not installed (tools/dev.sh installs it)"
command -v parec >/dev/null || fail "parec is not installed (pulseaudio-utils)"
[ -s "$build/demo-soundpack/chime.ogg" ] || fail "no demo soundpack in $build/demo-soundpack"

# The daemon and the recorder run outside this shell's jobs (the shared
# cleanup waits for its jobs) and are stopped by their ids at the end,
# whatever the outcome.
pulse_dir=$work/pulse
mkdir -p "$pulse_dir/runtime"
export XDG_RUNTIME_DIR=$pulse_dir/runtime
export PULSE_SERVER=unix:$pulse_dir/socket
stop_audio_path() {
    [ -s "$pulse_dir/recorder.pid" ] && kill "$(cat "$pulse_dir/recorder.pid")" 2>/dev/null
    [ -s "$pulse_dir/daemon.pid" ] && kill "$(cat "$pulse_dir/daemon.pid")" 2>/dev/null
    rm -f "$pulse_dir/recorder.pid" "$pulse_dir/daemon.pid"
}
trap stop_audio_path EXIT
(
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes --log-target=stderr \
        -L "module-null-sink sink_name=palvent_sink rate=44100 channels=2" \
        -L "module-native-protocol-unix socket=$pulse_dir/socket auth-anonymous=1" \
        > "$pulse_dir/daemon.txt" 2>&1 &
    echo $! > "$pulse_dir/daemon.pid"
)
for _ in $(seq 100); do pactl info > /dev/null 2>&1 && break; sleep 0.1; done
pactl info > /dev/null 2>&1 || fail "the PulseAudio daemon did not start: $(tail -5 "$pulse_dir/daemon.txt")"

# ALSA's default device is the daemon (through the pulse plugin).
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"
config_dir=$HOME/.config/SableRune
mkdir -p "$config_dir/soundpack"
cp "$build/demo-soundpack/"*.ogg "$config_dir/soundpack/"

recording=$work/sink.raw
(
    parec -d palvent_sink.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
        > "$recording" 2> "$pulse_dir/recorder.txt" &
    echo $! > "$pulse_dir/recorder.pid"
)
sleep 0.5

# now: seconds recorded so far
now() { awk -v b="$(stat -c %s "$recording")" 'BEGIN { printf "%.3f", b / 176400 }'; }
# measure NAME FROM SECONDS: NAME = RMS amplitude (0 to 1) of that stretch
# of the recording
measure() {
    local value
    value=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$recording" -n trim "$2" "$3" stat 2>&1 |
        awk '/RMS +amplitude/ { print $3 }')
    [ -n "$value" ] || fail "nothing recorded from $2 s for $3 s ($(now) s recorded)"
    printf -v "$1" '%s' "$value"
}
# at OFFSET FROM: FROM + OFFSET
at() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
start_world
sleep 2

quiet_from=$(now)
sleep 1
measure quiet "$quiet_from" 1
above 0.002 "$quiet" || fail "the sink is not silent before any sound: RMS $quiet"

bell_at=$(now)
type_line "bell"
wait_for 'RECV text_block "bell\\n"' 5 || fail "bell did not reach the server"
sleep 2.5
measure ring "$bell_at" 1.2
measure after_ring "$(at 1.8 "$bell_at")" 0.6
above "$ring" 0.02 || fail "no energy after the sound: RMS $ring"
above 0.002 "$after_ring" || fail "the sound did not end: RMS $after_ring"

tune_at=$(now)
type_line "tune"
wait_for 'RECV text_block "tune\\n"' 5 || fail "tune did not reach the server"
sleep 5
measure early "$(at 0.2 "$tune_at")" 0.6
measure middle "$(at 1.4 "$tune_at")" 0.6
measure full "$(at 3.6 "$tune_at")" 1.2
above "$middle" "$early" || fail "the music does not fade in: RMS $early then $middle"
above "$full" "$middle" || fail "the music does not fade in: RMS $middle then $full"
above "$full" 0.03 || fail "the music is too quiet: RMS $full"

toggle_music
sleep 2
off_at=$(now)
sleep 1.5
measure off "$off_at" 1.5
above 0.002 "$off" || fail "music still plays with Enable Music off: RMS $off"

toggle_music
sleep 4
on_at=$(now)
sleep 1
measure back "$on_at" 1
above "$back" 0.03 || fail "the music did not come back with Enable Music on: RMS $back"

echo "levels: quiet $quiet, sound $ring then $after_ring, music $early $middle $full, off $off, back $back"
toggle_music
sleep 0.5
type_line "//quit"
expect_exit
cfg=$config_dir/sable_rune.cfg
grep -q "<system_audio_enable>1</system_audio_enable>" "$cfg" || fail "sounds were switched off: $(cat "$cfg")"
grep -q "<system_music_enable>0</system_music_enable>" "$cfg" || fail "music switched off was not saved: $(cat "$cfg")"
cleanup
stop_audio_path
rm -rf "$work"
echo "PASS $mode"
