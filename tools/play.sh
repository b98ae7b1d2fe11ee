#!/usr/bin/env bash
# Starts the client connected to the test game server and its demo world.
# The server listens on a free port of 127.0.0.1 and is stopped when the
# client exits. Without a built server the client starts on its own.
set -u
cd "$(dirname "$0")/.."
server_pid=
args=()
if [ -x build/palvent-testserver ]; then
  server_out=$(mktemp /tmp/palvent-testserver.XXXXXX)
  build/palvent-testserver --port 0 > "$server_out" 2>&1 &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null; rm -f "$server_out"' EXIT
  port=
  for _ in $(seq 100); do
    port=$(awk '/^LISTENING/{print $3; exit}' "$server_out")
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -n "$port" ]; then
    args=(--server "127.0.0.1:$port")
  else
    echo "play.sh: the test game server did not start:" >&2
    cat "$server_out" >&2
  fi
fi
build/palvent "${args[@]}" "$@"
status=$?
exit $status
