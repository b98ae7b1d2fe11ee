#!/usr/bin/env bash
# Makes the demo world's soundpack: short effects and a looping tune, all
# synthesized by sox and encoded by oggenc (44100 Hz, as the client needs).
#   tools/demo_soundpack.sh OUT_DIR
# OUT_DIR is laid out as a soundpack folder: NAME.ogg for each sound and each
# music file.
set -euo pipefail
out=${1:?usage: demo_soundpack.sh OUT_DIR}
work=$(mktemp -d /tmp/palvent-demo-soundpack.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# effect NAME CHANNELS SOX-ARGS...: one sound from sox's synth effect.
effect() {
  local name=$1 channels=$2
  shift 2
  sox -q -n -r 44100 -c "$channels" -b 16 "$work/$name.wav" "$@"
  oggenc -Q -q 3 -o "$work/$name.ogg" "$work/$name.wav"
  mv "$work/$name.ogg" "$out/$name.ogg"
}

# Effects: a bell, a blow (noise burst), a door, rain, a wall bump.
effect chime 1 synth 0.8 sine 880 sine 1320 remix - fade q 0.005 0.8 0.6 vol 0.7
effect hit 1 synth 0.18 brownnoise fade q 0.002 0.18 0.12 vol 0.9
effect door 1 synth 0.5 square 90 vol 0.5 lowpass 400 fade q 0.01 0.5 0.3
effect rain 2 synth 2.5 pinknoise pinknoise lowpass 3000 fade q 0.3 2.5 0.6 vol 0.35
effect thud 1 synth 0.12 sine 60 fade q 0.002 0.12 0.1 vol 0.9

# Music: a four-second tune of held chords in stereo; each note swells in
# and out briefly, so the end joins the start without a click when it loops.
notes=(C4:E4 G3:D4 A3:C4 F3:A3 C4:G4 E4:G4 D4:F4 G3:B3)
parts=()
i=0
for pair in "${notes[@]}"; do
  left=${pair%%:*}
  right=${pair##*:}
  sox -q -n -r 44100 -c 2 -b 16 "$work/note$i.wav" synth 0.5 triangle "$left" triangle "$right" \
    fade h 0.04 0.5 0.04 vol 0.5
  parts+=("$work/note$i.wav")
  i=$((i + 1))
done
sox -q "${parts[@]}" "$work/town_theme.wav"
oggenc -Q -q 3 -o "$work/town_theme.ogg" "$work/town_theme.wav"
mv "$work/town_theme.ogg" "$out/town_theme.ogg"

# A second piece for cross-fades: a slow drone.
sox -q -n -r 44100 -c 2 -b 16 "$work/forest_theme.wav" synth 6 sine 110 sine 165 tremolo 0.5 40 \
  fade h 0.5 6 0.5 vol 0.4
oggenc -Q -q 3 -o "$work/forest_theme.ogg" "$work/forest_theme.wav"
mv "$work/forest_theme.ogg" "$out/forest_theme.ogg"
