# Shared pieces of the end-to-end scripts: a private HOME, the test game
# server and the client on a virtual display, real key events from xdotool.
# A script sets `build` and `mode`, sources this file, fills `scenario` and
# calls start_world.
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

# start_world [CLIENT ARGS...]: the test game server (with "${scenario[@]}")
# on a free port and the client connected to it; sets server, port, client,
# window and checks the one versioninfo.
start_world() {
    "$build/palvent-testserver" --port 0 "${scenario[@]}" > "$server_out" 2>&1 &
    server=$!
    wait_for "LISTENING" 10 || fail "server did not start"
    port=$(awk '/LISTENING/{print $3; exit}' "$server_out")

    "$build/palvent" --server "127.0.0.1:$port" "$@" > "$work/client.txt" 2>&1 &
    client=$!
    # A cold start of a sanitizer build beside the other half of the GUI
    # tests can take a while before it connects.
    wait_for "RECV versioninfo" 45 || fail "no versioninfo"
    [ "$(count 'RECV versioninfo')" = 1 ] || fail "versioninfo sent more than once"
    uuid=$(grep -o 'client_uuid="[^"]*"' "$server_out" | head -1)
    grep -q "RECV versioninfo client_version=\"1.102-w32-rc2\" $uuid client_protocol=\"palVent\"" "$server_out" ||
        fail "versioninfo fields"
    [ "$uuid" != 'client_uuid=""' ] || fail "empty uuid"
    window=$(xdotool search --sync --onlyvisible --name '^Sable Rune' | head -1)
    [ -n "$window" ] || fail "no client window"
    xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 0.5
}

# --- services a script may need; stopped when the script ends ---------------
# Started from subshells, so the shared cleanup's `wait` does not wait for
# them; their pid files say whom to stop.
# Their ids are kept in variables, since a passing script removes $work
# before it ends.
speechd_pid=
atspi_pid=
services_stop() {
    [ -n "$speechd_pid" ] && kill "$speechd_pid" 2>/dev/null
    [ -n "$atspi_pid" ] && kill "$atspi_pid" 2>/dev/null
    speechd_pid= atspi_pid=
}
trap services_stop EXIT

# start_speechd: a private speech-dispatcher whose output module appends
# every spoken text to $spoken, one line each (no sound device needed);
# exports the address for the client (libspeechd) and for other readers.
start_speechd() {
    spoken=$work/spoken.txt
    local dir=$work/speechd
    mkdir -p "$dir/conf/modules" "$dir/run"
    chmod 700 "$dir/run"
    cat > "$dir/conf/speechd.conf" <<CONF
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "en"
# ALSA's null device: the module needs an audio output, nothing is played.
AudioOutputMethod "alsa"
AudioALSADevice "null"
CONF
    cat > "$dir/conf/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $spoken"
GenericCmdDependency "printf"
AddVoice "en" "MALE1" "default"
GenericLanguage "en" "en" "utf-8"
CONF
    export XDG_RUNTIME_DIR=$dir/run
    export SPEECHD_ADDRESS=unix_socket:$dir/run/speechd.sock
    (speech-dispatcher -s -t 0 -C "$dir/conf" -m /usr/lib/speech-dispatcher-modules \
        -c unix_socket -S "$dir/run/speechd.sock" -L "$dir" -P "$dir/pid" > "$dir/out.txt" 2>&1 &)
    for _ in $(seq 50); do [ -S "$dir/run/speechd.sock" ] && [ -s "$dir/pid" ] && break; sleep 0.1; done
    speechd_pid=$(cat "$dir/pid" 2>/dev/null)
    [ -S "$dir/run/speechd.sock" ] || fail "speech-dispatcher did not start: $(tail -3 "$dir/out.txt")"
}
# heard TEXT: the exact line was spoken; count_heard TEXT: how often
heard() { grep -qxF -- "$1" "$spoken" 2>/dev/null; }
count_heard() { grep -cxF -- "$1" "$spoken" 2>/dev/null || true; }
# wait_heard TEXT [SECONDS]
wait_heard() {
    for _ in $(seq $((${2:-5} * 10))); do heard "$1" && return 0; sleep 0.1; done
    return 1
}
# last_heard: the newest spoken line
last_heard() { tail -1 "$spoken" 2>/dev/null; }

# start_atspi_bus: the accessibility bus of this session (the script runs
# on a session bus of its own, `dbus-run-session`); GTK's bridge finds it
# through the session bus.
start_atspi_bus() {
    (/usr/libexec/at-spi-bus-launcher --launch-immediately > "$work/atspi.txt" 2>&1 & echo $! > "$work/atspi.pid")
    atspi_pid=$(cat "$work/atspi.pid")
    export NO_AT_BRIDGE=0
    for _ in $(seq 50); do
        gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
            > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the accessibility bus did not start: $(tail -3 "$work/atspi.txt")"
}
