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
source "$(dirname "$0")/e2e_lib.sh"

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
start_world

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
