#!/usr/bin/env bash
# Runs a window benchmark with a screen reader listening: its own session
# bus and accessibility bus, the toolkit's accessibility bridge on, and a
# listener (flood_reader.py) registered for the text insert events.
#   flood_reader.sh PROGRAM ARGS...
set -u
if [ -z "${PALVENT_READER_BUS:-}" ]; then
    PALVENT_READER_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
work=$(mktemp -d)
/usr/libexec/at-spi-bus-launcher --launch-immediately > /dev/null 2>&1 &
launcher=$!
for _ in $(seq 50); do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
        > /dev/null 2>&1 && break
    sleep 0.1
done
/usr/bin/python3 "$(dirname "$0")/flood_reader.py" "$work/ready" &
listener=$!
for _ in $(seq 100); do
    [ -s "$work/ready" ] && break
    sleep 0.1
done
NO_AT_BRIDGE=0 "$@"
status=$?
kill "$listener" 2> /dev/null
wait "$listener" 2> /dev/null
kill "$launcher" 2> /dev/null
rm -rf "$work"
exit $status
