#!/usr/bin/env bash
# End to end on a virtual display: the client against the test game server
# on a free port, driven with real key events.
#   e2e_play.sh BUILD_DIR play       connect, version, log in to the demo world,
#                                    look, Up, //disconnect, connect, close box,
#                                    "&Exit Program"
#   e2e_play.sh BUILD_DIR login      name, password with the echo off, login
#                                    event: title, colours, the password neither
#                                    shown nor in the history (saved scrollback)
#   e2e_play.sh BUILD_DIR keepalive  a server that stops answering pings: two
#                                    warnings, then "Network connection timed out."
set -u
build=$1
mode=${2:-play}
work=$(mktemp -d /tmp/palvent_e2e.XXXXXX)
export HOME=$work/home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME APPDATA USERPROFILE
server_out=$work/server.txt
fail() { echo "FAIL: $*"; import -window root "$build/tests/e2e_${mode}_failed.png" 2>/dev/null; echo "--- server"; grep -v "rpc/ping" "$server_out" | tail -30; cleanup; exit 1; }
cleanup() {
    if [ -n "${client:-}" ]; then
        # An open modal dialog can hold up the orderly shutdown.
        kill "$client" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$client" 2>/dev/null
    fi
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
# type_line TEXT: real key events into the focused command line
type_line() {
    xdotool type --delay 20 "$1"
    xdotool key Return
}
# log_in NAME PASSWORD CONNECTION: answers the name and password prompts
log_in() {
    wait_for "\\[$3\\] RECV versioninfo" 20 || fail "connection $3 did not authenticate"
    sleep 0.5
    type_line "$1"
    wait_for "\\[$3\\] RECV text_block \"$1\\\\n\"" 5 || fail "the name did not reach the server"
    # The prompt turns the echo off before the password is typed.
    sleep 1
    type_line "$2"
    wait_for "\\[$3\\] RECV text_block \"$2\\\\n\"" 5 || fail "the password did not reach the server"
}
# expect_exit: the client ends by itself, with code 0
expect_exit() {
    for _ in $(seq 50); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
    wait "$client"; status=$?
    client=
    [ "$status" = 0 ] || fail "exit code $status"
}
# quit_and_pass: "//quit" ends the client and the mode has passed
quit_and_pass() {
    type_line "//quit"
    expect_exit
    cleanup
    rm -rf "$work"
    echo "PASS $mode"
    exit 0
}
# save_log FILE: "&Save Logfile" from the File menu, as HTML
save_log() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key alt+f
    sleep 0.5
    xdotool key s
    local dialog
    dialog=$(xdotool search --sync --onlyvisible --name '^Save Logfile$' | head -1)
    [ -n "$dialog" ] || fail "no Save Logfile dialog"
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 10 "$1"
    # The name field may first take Return for its completion.
    for _ in 1 2 3; do
        sleep 0.5
        xdotool search --onlyvisible --name '^Save Logfile$' > /dev/null || break
        xdotool key Return
    done
    for _ in $(seq 50); do [ -s "$1" ] && break; sleep 0.1; done
    [ -s "$1" ] || fail "the scrollback was not saved to $1"
    sleep 0.3
}

scenario=()
if [ "$mode" = keepalive ]; then
    printf 'text "Ping test.\\n"\npings off\n' > "$work/keepalive.txt"
    scenario=(--scenario "$work/keepalive.txt")
elif [ "$mode" = login ]; then
    # After the password the server waits for one more line (the recalled
    # history entry) before it logs the character in.
    cat > "$work/login.txt" <<'SCENARIO'
text "\e[1m\e[36mWelcome to the login test.\e[0m\nBy what name do you wish to be known? "
wait "*"
text "Password: \xff\xfe\x01"
wait "*"
text "\xff\xfd\x01\n"
wait "*"
text "\e[1m\e[33mThe Crossroads\e[0m\n<b>Fish & chips</b>\n"
kvp login "{wait1}"
SCENARIO
    scenario=(--scenario "$work/login.txt")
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
    save_log "$work/keepalive.html"
    [ "$(grep -c 'Warning - network lag, unable contact server.  Retrying.' "$work/keepalive.html")" = 2 ] ||
        fail "not two lag warnings: $(cat "$work/keepalive.html")"
    grep -q "Network connection timed out." "$work/keepalive.html" || fail "no time-out message"
    quit_and_pass
fi

if [ "$mode" = login ]; then
    log_in Wanderer hunter2 1
    # The echo is back on: Up recalls the name, never the password.
    sleep 0.5
    xdotool key Up Return
    for _ in $(seq 50); do [ "$(count 'RECV text_block "Wanderer\\n"')" = 2 ] && break; sleep 0.1; done
    [ "$(count 'RECV text_block "Wanderer\\n"')" = 2 ] || fail "Up did not recall the name"
    for _ in $(seq 50); do
        [ "$(xdotool getwindowname "$window")" = "Sable Rune - Player Wanderer" ] && break
        sleep 0.1
    done
    title=$(xdotool getwindowname "$window")
    [ "$title" = "Sable Rune - Player Wanderer" ] || fail "title is '$title'"
    import -window root "$build/tests/e2e_logged_in.png"
    save_log "$work/login.html"
    log=$work/login.html
    xmllint --html --noout "$log" 2>/dev/null || fail "the saved log is not HTML"
    grep -q '<span class="bcyan">Welcome to the login test.</span>' "$log" || fail "no bright cyan greeting"
    grep -q '<span class="byellow">The Crossroads</span>' "$log" || fail "no bright yellow room name"
    grep -q '&lt;b&gt;Fish &amp; chips&lt;/b&gt;' "$log" || fail "markup in game text not escaped"
    grep -q 'Password: ' "$log" || fail "no password prompt"
    grep -q 'Wanderer' "$log" || fail "the typed name was not echoed"
    grep -q 'hunter2' "$log" && fail "the password was shown"
    grep -q 'hunter2' "$HOME/.config/SableRune/palvent_log.txt" 2>/dev/null && fail "the password was logged"
    save_log "$work/again.html"
    grep -q "HTML log saved to file '$log'." "$work/again.html" || fail "the first save was not reported with its path"
    quit_and_pass
fi

log_in Wanderer secret 1
type_line "look"
wait_for 'RECV text_block "look\\n"' 5 || fail "look did not reach the server"
xdotool key Up Return
for _ in $(seq 50); do [ "$(count 'RECV text_block "look\\n"')" = 2 ] && break; sleep 0.1; done
[ "$(count 'RECV text_block "look\\n"')" = 2 ] || fail "Up did not recall look"

type_line "//disconnect"
wait_for "\[1\] CLOSE" 5 || fail "//disconnect did not close"
grep -q 'RECV text_block "//disconnect' "$server_out" && fail "//disconnect was sent to the server"
import -window root "$build/tests/e2e_disconnected.png"

type_line "connect"
wait_for "\[2\] RECV versioninfo" 20 || fail "connect did not reconnect"
log_in Wanderer secret 2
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
expect_exit
config_dir=$HOME/.config/SableRune
[ -s "$config_dir/char_configs/Wanderer.cfg" ] || fail "character configuration not saved"
xmllint --noout "$config_dir/char_configs/Wanderer.cfg" || fail "character configuration is not well-formed"
xmllint --noout "$config_dir/sable_rune.cfg" || fail "system configuration is not well-formed"
grep -q "<curr_config>Wanderer</curr_config>" "$config_dir/sable_rune.cfg" || fail "the session name was not stored"
cleanup
rm -rf "$work"
echo "PASS play"
