#!/usr/bin/env bash
# End to end on a virtual display: reconnecting after a dropped connection.
# The server logs the character in at once; "drop" makes it close the
# connection, "leave" sends the logoff event first.
#   e2e_reconnect.sh BUILD_DIR drop     the countdown line, then the client
#                                       connects again by itself: a second
#                                       login, and a command typed after it
#                                       reaches the second connection
#   e2e_reconnect.sh BUILD_DIR cancel   a key during the countdown stops it (no
#                                       second connection) and still types
#   e2e_reconnect.sh BUILD_DIR logoff   after the server's logoff event there
#                                       is no countdown and no second connection
#   e2e_reconnect.sh BUILD_DIR refused  the second connection closes before
#                                       the login: no third one
#   e2e_reconnect.sh BUILD_DIR rejected the handshake of the second connection
#                                       rejects the client's credentials: no
#                                       third connection
#   e2e_reconnect.sh BUILD_DIR off      File / Reconnect After a Drop unticked:
#                                       saved in the character file, no countdown
set -u
build=$1
mode=${2:-drop}
source "$(dirname "$0")/e2e_lib.sh"

countdown_line="Reconnecting in 2 seconds.  Press any key to cancel."
{
    [ "$mode" = rejected ] && echo 'connection 2 handshake reject'
    if [ "$mode" = refused ]; then
        echo 'connection 2 text "Your login is refused.\n"'
        echo 'connection 2 close'
    fi
    cat <<'SCENARIO'
kvp login "Tester"
text "Welcome, Tester.\n"
on "drop" text "The world fades away...\n"
on "drop" close
on "leave" text "Goodbye, Tester.\n"
on "leave" kvp event "logoff"
on "leave" close
on "*" text "You typed {cmd}.\n"
SCENARIO
} > "$work/reconnect.txt"
scenario=(--scenario "$work/reconnect.txt")
start_world

# no_connection N SECONDS: connection N does not appear within SECONDS
no_connection() {
    sleep "$2"
    grep -q "\\[$1\\] CONNECT" "$server_out" && fail "an unexpected connection $1"
    true
}
# saved_log_has TEXT / saved_log_lacks TEXT: the scrollback saved as HTML
saved_log_has() { grep -qF -- "$1" "$work/log.html" || fail "the display does not show '$1'"; }
saved_log_lacks() { ! grep -qF -- "$1" "$work/log.html" || fail "the display shows '$1'"; }

case $mode in
drop)
    type_line "drop"
    wait_for "\\[1\\] CLOSE" 10 || fail "the server did not drop the connection"
    # The attempt comes after two seconds, with nobody touching the client.
    wait_for "\\[2\\] RECV versioninfo" 15 || fail "the client did not reconnect by itself"
    [ "$(count 'CONNECT')" = 2 ] || fail "not exactly two connections"
    sleep 1
    type_line "look"
    wait_for '\[2\] RECV text_block "look\\n"' 10 || fail "a command after the reconnect did not reach the server"
    save_log "$work/log.html"
    saved_log_has "$countdown_line"
    saved_log_has "Reconnecting (attempt 1 of 20)..."
    saved_log_has "You typed look."
    ;;
cancel)
    type_line "drop"
    wait_for "\\[1\\] CLOSE" 10 || fail "the server did not drop the connection"
    sleep 0.5
    # The first key stops the countdown and is typed into the line.
    xdotool type --delay 20 "c"
    no_connection 2 4
    xdotool type --delay 20 "onnect"
    xdotool key Return
    wait_for "\\[2\\] RECV versioninfo" 15 || fail "the typed 'connect' did not connect"
    sleep 1
    save_log "$work/log.html"
    saved_log_has "$countdown_line"
    saved_log_has "Reconnecting cancelled."
    saved_log_lacks "Reconnecting (attempt"
    ;;
logoff)
    type_line "leave"
    wait_for "\\[1\\] CLOSE" 10 || fail "the server did not close after the logoff"
    no_connection 2 5
    save_log "$work/log.html"
    saved_log_has "Goodbye, Tester."
    saved_log_lacks "Reconnecting"
    ;;
refused)
    type_line "drop"
    wait_for "\\[2\\] CLOSE" 15 || fail "the client did not reconnect, or the second connection stayed"
    no_connection 3 6
    save_log "$work/log.html"
    saved_log_has "Your login is refused."
    [ "$(grep -cF "$countdown_line" "$work/log.html")" = 1 ] || fail "more than one countdown"
    ;;
rejected)
    type_line "drop"
    wait_for "\\[2\\] CONNECT" 15 || fail "the client did not try again"
    no_connection 3 8
    save_log "$work/log.html"
    saved_log_has "The server refused the connection; not reconnecting."
    ;;
off)
    # File / Reconnect After a Drop (ticked by default) unticks it.
    xdotool key alt+f
    sleep 0.5
    xdotool key r
    sleep 0.5
    type_line "drop"
    wait_for "\\[1\\] CLOSE" 10 || fail "the server did not drop the connection"
    no_connection 2 5
    save_log "$work/log.html"
    saved_log_lacks "Reconnecting"
    type_line "//quit"
    expect_exit
    cfg=$HOME/.config/SableRune/char_configs/Tester.cfg
    [ "$(xmllint --xpath "string(/single_config/reconnect_after_drop)" "$cfg")" = 0 ] ||
        fail "the setting was not saved: $(cat "$cfg")"
    cleanup
    rm -rf "$work"
    echo "PASS $mode"
    exit 0
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
quit_and_pass
