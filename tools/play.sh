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
# Until a soundpack has been downloaded, the demo soundpack made by the build
# fills the soundpack folder of the configuration directory.
if [ -n "${APPDATA:-}" ]; then
  config_dir=$APPDATA/SableRune
elif [ "${XDG_CONFIG_HOME:-}" != "${XDG_CONFIG_HOME#/}" ]; then
  config_dir=$XDG_CONFIG_HOME/SableRune
else
  config_dir=$HOME/.config/SableRune
fi
if [ -d build/demo-soundpack ] && [ -z "$(ls -A "$config_dir/soundpack" 2>/dev/null)" ]; then
  mkdir -p "$config_dir/soundpack" && cp build/demo-soundpack/*.ogg "$config_dir/soundpack/"
fi
build/palvent "${args[@]}" "$@"
status=$?
exit $status
