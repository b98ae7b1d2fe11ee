#!/usr/bin/env bash
# A screen reader's trial of the client: Orca on a virtual display, with its
# own session and accessibility buses and a speech-dispatcher whose output
# module writes every spoken text to a file. The client connects to the test
# game server's demo world; the script logs in, plays with real key events
# (xdotool), uses Orca's own commands (status bar, flat review) and walks a
# menu, a dialog, the channel tabs and a popup, and writes what Orca said at
# each step to a transcript.
#   tools/orca_trial.sh BUILD_DIR [TRANSCRIPT]   (default BUILD_DIR/orca_trial.txt)
# Needs the packages orca, xvfb, xdotool, at-spi2-core, speech-dispatcher.
# Runs one Orca at a time: a second trial waits for the first.
set -u
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
if [ -z "${PALVENT_ACCESS_BUS:-}" ]; then
    PALVENT_ACCESS_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
build=$(cd "$1" && pwd)
transcript=${2:-$build/orca_trial.txt}
mode=orca
source "$(dirname "$0")/../tests/session/e2e_lib.sh"
command -v orca > /dev/null || fail "orca is not installed"
exec 9> /tmp/palvent_orca_trial.lock
flock 9

start_atspi_bus
start_speechd
# Orca with its preferences in the work folder (defaults: speech through
# speech-dispatcher, the desktop key layout, Insert as the Orca key); its
# debug log says which events it saw and why it spoke or kept quiet.
orca_pid=
orca_stop() {
    if [ -n "$orca_pid" ]; then
        kill "$orca_pid" 2>/dev/null
        for _ in $(seq 30); do kill -0 "$orca_pid" 2>/dev/null || break; sleep 0.1; done
    fi
    orca_pid=
    services_stop
}
trap orca_stop EXIT
mkdir -p "$work/orca"
(orca --replace -u "$work/orca" -d braille -d mouse-review --debug-file="$work/orca_debug.txt" \
    > "$work/orca_out.txt" 2>&1 & echo $! > "$work/orca.pid")
orca_pid=$(cat "$work/orca.pid")
wait_heard "Screen reader on." 20 || fail "Orca did not start: $(tail -5 "$work/orca_out.txt")"

: > "$transcript"
said_lines=0
# step TITLE: what Orca said since the last step goes under TITLE
step() {
    sleep "${pause:-2}"
    local now
    now=$(wc -l < "$spoken")
    {
        printf '\n## %s\n' "$1"
        tail -n +$((said_lines + 1)) "$spoken" | head -n $((now - said_lines)) | sed 's/^/    /'
    } >> "$transcript"
    said_lines=$now
}
step "Orca starts"

# The channel window on, so that its tabs can be walked.
mkdir -p "$HOME/.config/SableRune/char_configs"
printf '<?xml version="1.0"?>\n<single_config>\n  <name>Trial</name>\n  <channel_window_enable>1</channel_window_enable>\n</single_config>\n' \
    > "$HOME/.config/SableRune/char_configs/Trial.cfg"
scenario=()
start_world
step "the client starts and connects (name prompt)"
type_line Trial
wait_for 'RECV text_block "Trial\\n"' 5 || fail "the name did not reach the server"
step "the name typed (password prompt)"
# The password's keys are spoken before Return is pressed: the world's
# greeting that follows the login would cut short stars still queued.
xdotool type --delay 150 secret
for _ in $(seq 100); do grep -qE '^ *star *$' "$spoken" && break; sleep 0.1; done
sleep 0.5
xdotool key Return
wait_for 'RECV text_block "secret\\n"' 5 || fail "the password did not reach the server"
pause=4 step "the password typed: logged in, the world's greeting"
type_line look
pause=3 step "look typed: the answer"
type_line fight
pause=7 step "fight typed: the fight plays out"
xdotool key --delay 150 Insert+KP_Enter Insert+KP_Enter
step "Orca's status bar command (Insert+KP_Enter twice)"
xdotool key KP_Up
step "Orca's flat review: current line (KP_Up)"
xdotool key KP_Home
step "Orca's flat review: previous line (KP_Home)"
xdotool key KP_Subtract
step "flat review off (KP_Subtract)"
xdotool key alt+s
step "Alt+S with self-voicing off"
xdotool key alt+f
step "Alt+F: the File menu"
xdotool key Down
step "Down in the File menu"
xdotool key Escape Escape
step "Escape: the menu closes"
type_line after-menu
wait_for 'RECV text_block "after-menu\\n"' 5 || fail "the command line did not get the keys back after the menu"
step "typing after the menu (the command line has the keys)"
xdotool key alt+f Down
step "Alt+F, Down: Disconnect"
xdotool key Return
dialog=$(xdotool search --sync --onlyvisible --name '^Disconnect Warning$' | head -1)
step "the Disconnect Warning dialog opens"
[ -n "$dialog" ] && xdotool windowfocus --sync "$dialog" 2>/dev/null
step "the dialog takes the focus"
xdotool key Tab
step "Tab in the dialog"
xdotool key Escape
step "Escape: the dialog closes"
type_line after-dialog
wait_for 'RECV text_block "after-dialog\\n"' 5 || fail "the command line did not get the keys back after the dialog"
step "typing after the dialog"
xdotool key ctrl+1
step "Control+1: the first popup"
xdotool key ctrl+1
step "Control+1 again: the popup closes"
xdotool key Tab
step "Tab from the command line"
xdotool key Tab
step "Tab again"
xdotool key shift+Tab shift+Tab
step "Shift+Tab twice: back"
type_line "say hello"
step "say hello: a channel message"
xdotool key ctrl+Tab
step "Control+Tab: the next channel tab"
xdotool key ctrl+shift+Tab
step "Control+Shift+Tab: the previous channel tab"
# Self-voicing through the screen reader: Preferences, "Speak Through Screen
# Reader" (R) and "Self-Voicing" (V). Alt+P alternates between Preferences
# and Popups (both have P as their letter), so Preferences is reached as the
# menu right of File.
xdotool key alt+p
step "Alt+P once"
xdotool key Escape alt+p
step "Alt+P again"
xdotool key Escape
sleep 0.5
xdotool key --delay 400 alt+f Right r
step "Alt+F, Right, R: Speak Through Screen Reader"
xdotool key --delay 400 alt+f Right v
step "Alt+F, Right, V: Self-Voicing"
type_line look
pause=3 step "look typed, with self-voicing through Orca"
xdotool key alt+s
step "Alt+S, with self-voicing through Orca"
type_line "say hello"
step "say hello, with self-voicing through Orca"
xdotool key alt+Up
step "Alt+Up: the previous line"
xdotool key ctrl+Tab
step "Control+Tab, with self-voicing through Orca"
xdotool key ctrl+1
step "Control+1, with self-voicing through Orca: the first popup opens"
xdotool key ctrl+1
step "Control+1 again, with self-voicing through Orca: the popup closes"

# Orca's own log beside the transcript: which events it saw, what it said.
cp "$work/orca_debug.txt" "${transcript%.txt}_orca_debug.txt" 2>/dev/null
type_line "//quit"
expect_exit
cleanup
orca_stop
rm -rf "$work"
echo "transcript: $transcript"
exit 0
