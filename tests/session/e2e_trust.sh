#!/usr/bin/env bash
# End to end on a virtual display: connecting, its failures and trusted
# server keys, against the test game server.
#   e2e_trust.sh BUILD_DIR trust   the first connect pins the server's key in
#                                  sable_rune.cfg; the server comes back with
#                                  another key: refused with both fingerprints,
#                                  nothing sent, a dialog; "//trust" connects
#   e2e_trust.sh BUILD_DIR closed  a connect to a closed port tells its failure
#                                  once; with a server there, "connect" works
#   e2e_trust.sh BUILD_DIR forms   --server=127.0.0.1:PORT connects, and
#                                  --server [::1]:PORT to a server on ::1
set -u
build=$1
mode=${2:-trust}
source "$(dirname "$0")/e2e_lib.sh"
config_dir=$HOME/.config/SableRune

# fingerprint CERT: SHA-256 of the certificate's public key, by openssl
fingerprint() {
    openssl x509 -in "$1" -pubkey -noout | openssl pkey -pubin -outform DER | openssl dgst -sha256 -r | cut -c1-64
}
# new_certificate NAME: a self-signed certificate and key in $work
new_certificate() {
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=localhost \
        -keyout "$work/$1.key" -out "$work/$1.pem" > /dev/null 2>&1 || fail "openssl req"
}
# restart_server PORT OUTPUT [ARGS...]: the test game server again, on PORT
restart_server() {
    local on=$1 out=$2
    shift 2
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server_out=$out
    "$build/palvent-testserver" --port "$on" "$@" > "$server_out" 2>&1 &
    server=$!
    wait_for "LISTENING" 10 || fail "server did not start again on $on"
}
# pin PORT: the key pinned for 127.0.0.1:PORT in sable_rune.cfg
pin() {
    xmllint --xpath "string(//pinned_server_key[host='127.0.0.1' and port='$1']/sha256)" \
        "$config_dir/sable_rune.cfg" 2>/dev/null
}

if [ "$mode" = trust ]; then
    new_certificate first
    new_certificate second
    scenario=(--cert "$work/first.pem" --key "$work/first.key")
    start_world
    first_key=$(fingerprint "$work/first.pem")
    second_key=$(fingerprint "$work/second.pem")
    [ "$(pin "$port")" = "$first_key" ] || fail "the first key was not pinned: '$(pin "$port")'"

    # The same address and port, another key.
    restart_server "$port" "$work/server2.txt" --cert "$work/second.pem" --key "$work/second.key"
    sleep 1
    type_line "connect"
    dialog=$(xdotool search --sync --onlyvisible --name '^Server key changed$' | head -1)
    [ -n "$dialog" ] || fail "no dialog about the changed key"
    import -window root "$build/tests/e2e_trust_dialog.png"
    # Cancel: the key stays refused until the player types //trust.
    # A real key press to the focused dialog: a key sent to a named window
    # goes through a borrowed keycode that later runs on the same display
    # (the channel run's Escape) would inherit.
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key Escape
    sleep 0.5
    xdotool windowfocus --sync "$window" 2>/dev/null
    save_log "$work/refused.html"
    grep -q "has changed since you last connected" "$work/refused.html" || fail "no changed-key text"
    grep -q "Trusted key (SHA-256): $first_key" "$work/refused.html" || fail "old fingerprint not shown"
    grep -q "Offered key (SHA-256): $second_key" "$work/refused.html" || fail "new fingerprint not shown"
    grep -q "type '//trust'" "$work/refused.html" || fail "how to accept is not shown"
    grep -q "RECV" "$server_out" && fail "the server got data before its key was trusted"
    [ "$(pin "$port")" = "$first_key" ] || fail "the refused key replaced the pin"

    type_line "//trust"
    wait_for "RECV versioninfo" 20 || fail "//trust did not connect"
    conn=$(grep -o '^\[[0-9]*\] RECV versioninfo' "$server_out" | head -1 | tr -d '[]' | cut -d' ' -f1)
    log_in Wanderer secret "$conn"
    [ "$(pin "$port")" = "$second_key" ] || fail "the trusted key was not saved"
    xmllint --noout "$config_dir/sable_rune.cfg" || fail "sable_rune.cfg is not well-formed"
    quit_and_pass
fi

if [ "$mode" = closed ]; then
    start_world
    closed_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    type_line "//disconnect"
    wait_for "CLOSE" 5 || fail "//disconnect did not close"
    type_line "connect $closed_port"
    sleep 2
    save_log "$work/closed.html"
    [ "$(grep -o 'Unable to connect to remote server.' "$work/closed.html" | wc -l)" = 1 ] ||
        fail "the failure text is not there exactly once: $(grep -c 'Unable to connect' "$work/closed.html")"
    restart_server "$closed_port" "$work/server2.txt"
    type_line "connect $closed_port"
    wait_for "RECV versioninfo" 20 || fail "connect after the failure did not work"
    quit_and_pass
fi

if [ "$mode" = forms ]; then
    "$build/palvent-testserver" --port 0 > "$server_out" 2>&1 &
    server=$!
    wait_for "LISTENING" 10 || fail "server did not start"
    port=$(awk '/LISTENING/{print $3; exit}' "$server_out")
    "$build/palvent" "--server=127.0.0.1:$port" > "$work/client.txt" 2>&1 &
    client=$!
    wait_for "RECV versioninfo" 20 || fail "--server=127.0.0.1:$port did not connect"
    window=$(xdotool search --sync --onlyvisible --name '^Sable Rune' | head -1)
    xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 0.5
    type_line "//quit"
    expect_exit

    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server_out=$work/server6.txt
    "$build/palvent-testserver" --port 0 --ipv6 > "$server_out" 2>&1 &
    server=$!
    wait_for "LISTENING ::1" 10 || fail "server did not start on ::1"
    port=$(awk '/LISTENING/{print $3; exit}' "$server_out")
    "$build/palvent" --server "[::1]:$port" > "$work/client6.txt" 2>&1 &
    client=$!
    wait_for "RECV versioninfo" 20 || fail "--server [::1]:$port did not connect: $(cat "$work/client6.txt")"
    window=$(xdotool search --sync --onlyvisible --name '^Sable Rune' | head -1)
    xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 0.5
    log_in Wanderer secret 1
    config=$HOME/.config/SableRune/sable_rune.cfg
    [ -n "$(xmllint --xpath "string(//pinned_server_key[host='::1' and port='$port']/sha256)" "$config")" ] ||
        fail "no pin for [::1]:$port"
    quit_and_pass
fi
fail "unknown mode $mode"
