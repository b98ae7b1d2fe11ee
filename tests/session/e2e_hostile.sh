#!/usr/bin/env bash
# End to end on a virtual display: the test game server's hostile cases
# against the real client. After a plain login each case sends one kind of
# bad input (tools/testserver/hostile_cases.cpp).
#   all:    every case but the damaged frames on one connection; the client
#           stays up and a command typed afterwards reaches the server; then,
#           after "continue", a damaged frame: the client closes the channel,
#           stays up and connects again when told;
#   frames: each other kind of damaged frame on a connection of its own.
# In every case the client ends with //quit and exit code 0, and it wrote
# nothing outside its configuration folder, whatever names the server sent.
set -u
build=$1
mode=hostile_$2
source "$(dirname "$0")/e2e_lib.sh"

marker=$work/marker
touch "$marker"
sleep 1

# log_in_hostile NAME CONNECTION: answers the hostile world's name prompt
log_in_hostile() {
    sleep 0.5
    type_line "$1"
    wait_for "\\[$2\\] RECV text_block \"$1\\\\n\"" 10 || fail "the name did not reach the server"
}

# still_up: a command typed now reaches the server and is answered
still_up() {
    kill -0 "$client" 2>/dev/null || fail "the client died"
    xdotool windowfocus --sync "$window" 2>/dev/null
    type_line "$1"
    wait_for "RECV text_block \"$1\\\\n\"" 20 || fail "'$1' did not reach the server after the hostile input"
}

# channel_closed_and_back CONNECTION: the damaged frame ended connection N,
# the client is still up and "connect" makes connection N+1
channel_closed_and_back() {
    wait_for "\\[$1\\] CLOSE" 20 || fail "the channel stayed open after a damaged frame"
    kill -0 "$client" 2>/dev/null || fail "the client died after a damaged frame"
    sleep 1
    xdotool windowfocus --sync "$window" 2>/dev/null
    type_line "connect"
    wait_for "\\[$(($1 + 1))\\] RECV versioninfo" 20 || fail "no new connection after the damaged frame"
}

# nothing_outside: files written since the start lie in the configuration folder
nothing_outside() {
    local stray
    stray=$(find "$work" -newer "$marker" -type f ! -path "$HOME/.config/SableRune/*" \
        ! -path "$server_out" ! -path "$work/client.txt" ! -name '*.png' -print)
    [ -z "$stray" ] || fail "files written outside the configuration folder: $stray"
    [ ! -e /tmp/evil ] && [ ! -e /tmp/evil.cfg ] || fail "a name from the server reached /tmp"
    find "$HOME/.config/SableRune" -name 'evil*' -o -name 'outside*' | grep . && fail "a path trick from the server made a file"
    true
}

finish_world() {
    type_line "//quit"
    expect_exit
    cleanup
}

case $2 in
all)
    scenario=(--hostile all)
    start_world
    log_in_hostile Hostile 1
    for name in unknown flood huge_text escapes extremes names; do
        wait_for "HOSTILE DONE $name" 90 || fail "the server did not finish the case $name"
    done
    still_up "after"
    still_up "continue"
    wait_for "HOSTILE DONE frame_crc" 20 || fail "the damaged frame was not sent"
    channel_closed_and_back 1
    finish_world
    ;;
frames)
    for name in frame_header frame_length frame_garbage; do
        scenario=(--hostile "$name")
        start_world
        log_in_hostile Hostile 1
        wait_for "HOSTILE DONE $name" 20 || fail "the server did not send $name"
        channel_closed_and_back 1
        finish_world
        client=
        server=
    done
    ;;
*)
    fail "unknown mode $2"
    ;;
esac
nothing_outside
rm -rf "$work"
echo "PASS $mode"
