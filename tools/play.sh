#!/usr/bin/env bash
# Starts the client connected to the test game server and its demo world.
# The server listens on a free port of 127.0.0.1 and is stopped when the
# client exits. Without a built server the client starts on its own. An
# empty soundpack folder gets the demo soundpack (build/demo-soundpack).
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
# The demo soundpack's web site on a free port of 127.0.0.1: the client's
# updater fetches it on first start.
web_pid=
if [ -f build/demo-soundpack-site/soundpack/file_manifest_audio.txt.gz ] && command -v python3 >/dev/null; then
  web_out=$(mktemp /tmp/palvent-web.XXXXXX)
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory build/demo-soundpack-site > "$web_out" 2>&1 &
  web_pid=$!
  trap 'kill "$server_pid" "$web_pid" 2>/dev/null; rm -f "$server_out" "$web_out"' EXIT
  for _ in $(seq 100); do
    web_port=$(awk '/^Serving HTTP/{print $6; exit}' "$web_out")
    [ -n "$web_port" ] && break
    sleep 0.1
  done
  [ -n "$web_port" ] && args+=(--soundpack-port "$web_port")
fi
build/palvent "${args[@]}" "$@"
status=$?
exit $status
