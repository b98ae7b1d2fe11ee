#!/usr/bin/env bash
# Starts the client. Once the test game server is built it is started first on
# its default port, and stopped when the client exits.
set -u
cd "$(dirname "$0")/.."
server_pid=
if [ -x build/palvent-testserver ]; then
  build/palvent-testserver &
  server_pid=$!
fi
build/palvent "$@"
status=$?
if [ -n "$server_pid" ]; then
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
fi
exit $status
