#!/usr/bin/env bash
# End to end on a virtual display: the client against the test game server
# on a free port, driven with real key events.
#   e2e_play.sh BUILD_DIR play       connect, version, look, Up, //disconnect,
#                                    connect, close box, "&Exit Program"
#   e2e_play.sh BUILD_DIR keepalive  a server that stops answering pings
set -u
build=$1
mode=${2:-play}
work=$(mktemp -d /tmp/palvent_e2e.XXXXXX)
export HOME=$work/home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME APPDATA USERPROFILE
server_out=$work/server.txt
fail() { echo "FAIL: $*"; echo "--- server"; grep -v "rpc/ping" "$server_out" | tail -30; cleanup; exit 1; }
cleanup() {
    [ -n "${client:-}" ] && kill "$client" 2>/dev/null
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
}
# wait_for PATTERN SECONDS: a line of the server's output
wait_for() {
    for _ in $(seq $(($2 * 10))); do
        grep -q -- "$1" "$server_out" && return 0
        sleep 0.1
    done
    return 1
}
count() { grep -c -- "$1" "$server_out"; }

scenario=()
if [ "$mode" = keepalive ]; then
    printf 'text "Ping test.\\n"\npings off\n' > "$work/keepalive.txt"
    scenario=(--scenario "$work/keepalive.txt")
fi
"$build/palvent-testserver" --port 0 "${scenario[@]}" > "$server_out" 2>&1 &
server=$!
wait_for "LISTENING" 10 || fail "server did not start"
port=$(awk '/LISTENING/{print $3; exit}' "$server_out")

"$build/palvent" --server "127.0.0.1:$port" > "$work/client.txt" 2>&1 &
client=$!
wait_for "RECV versioninfo" 20 || fail "no versioninfo"
[ "$(count 'RECV versioninfo')" = 1 ] || fail "versioninfo sent more than once"
uuid=$(grep -o 'client_uuid="[^"]*"' "$server_out" | head -1)
grep -q "RECV versioninfo client_version=\"1.102-w32-rc2\" $uuid client_protocol=\"palVent\"" "$server_out" ||
    fail "versioninfo fields"
[ "$uuid" != 'client_uuid=""' ] || fail "empty uuid"
window=$(xdotool search --sync --onlyvisible --name '^Sable Rune' | head -1)
[ -n "$window" ] || fail "no client window"
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5

if [ "$mode" = keepalive ]; then
    # Pings go out about every 30 s and time out after 15 s: the third
    # missed round closes the connection.
    wait_for "CLOSE" 150 || fail "the connection was not closed after missed pings"
    kill -0 "$client" 2>/dev/null || fail "client ended"
    grep -q "rpc keepalive timeout\|keepalive failed" "$HOME/.config/SableRune/palvent_log.txt" 2>/dev/null ||
        echo "(the log has no keepalive line at this log level)"
    xdotool type --delay 20 "//quit"
    xdotool key Return
    for _ in $(seq 50); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
    wait "$client"; status=$?
    client=
    [ "$status" = 0 ] || fail "exit code $status"
    cleanup
    echo "PASS keepalive"
    exit 0
fi

xdotool type --delay 20 "look"
xdotool key Return
wait_for 'RECV text_block "look\\n"' 5 || fail "look did not reach the server"
xdotool key Up Return
for _ in $(seq 50); do [ "$(count 'RECV text_block "look\\n"')" = 2 ] && break; sleep 0.1; done
[ "$(count 'RECV text_block "look\\n"')" = 2 ] || fail "Up did not recall look"

xdotool type --delay 20 "//disconnect"
xdotool key Return
wait_for "\[1\] CLOSE" 5 || fail "//disconnect did not close"
grep -q 'RECV text_block "//disconnect' "$server_out" && fail "//disconnect was sent to the server"
import -window root "$build/tests/e2e_disconnected.png"

xdotool type --delay 20 "connect"
xdotool key Return
wait_for "\[2\] RECV versioninfo" 20 || fail "connect did not reconnect"
sleep 1

# The close box while logged in: "quit -check" goes out and the Logoff
# Warning dialog offers "&Exit Program".
"$build/tests/wm_close" "$window"
wait_for 'RECV text_block "quit -check\\n"' 5 || fail "no quit -check"
dialog=$(xdotool search --sync --onlyvisible --name '^Logoff Warning$' | head -1)
[ -n "$dialog" ] || fail "no Logoff Warning dialog"
import -window root "$build/tests/e2e_logoff_warning.png"
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key --window "$dialog" alt+e
for _ in $(seq 50); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
wait "$client"; status=$?
client=
[ "$status" = 0 ] || fail "exit code $status"
ls "$HOME"/.config/SableRune/char_configs/*.cfg > /dev/null 2>&1 || fail "character configuration not saved"
xmllint --noout "$HOME/.config/SableRune/sable_rune.cfg" 2>/dev/null || true
cleanup
rm -rf "$work"
echo "PASS play"
