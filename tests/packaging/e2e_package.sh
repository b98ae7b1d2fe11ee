#!/usr/bin/env bash
# The Debian package: cpack builds it from the build folder; its control data,
# file list, desktop entry, AppStream data, icon and man page pass the
# system's own checkers; apt accepts its dependencies; unpacked into a root
# folder of its own, the installed test game server (with the source tree's
# keys hidden, so it must use the installed ones) and the installed client
# play a session on a virtual display: login, a typed command reaches the
# server, the demo world answers, //quit ends the client with code 0.
set -u
build=$1
source_dir=$2
mode=package
source "$source_dir/tests/session/e2e_lib.sh"

out=$work/out
(cd "$build" && cpack -G DEB -B "$out" > "$work/cpack.txt" 2>&1) || { cat "$work/cpack.txt"; fail "cpack failed"; }
deb=$(ls "$out"/palvent_*_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb in $out"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = palvent ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
for lib in libwxgtk3.2 libssl3 libportaudio2 libvorbisfile3 libprotobuf-lite; do
    field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
done
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files.txt"
for f in ./usr/bin/palvent ./usr/bin/palvent-testserver ./usr/bin/palvent-keytool \
    ./usr/share/applications/palvent.desktop ./usr/share/icons/hicolor/scalable/apps/palvent.svg \
    ./usr/share/man/man1/palvent.1 ./usr/share/metainfo/net.sablerune.palvent.metainfo.xml \
    ./usr/share/palvent/keys/test_server.key; do
    grep -qx -- "$f" "$work/files.txt" || fail "the package lacks $f"
done
# Nothing from the build tree or the sources leaks into the package.
grep -v '^\./usr/' "$work/files.txt" | grep -v '^\./$' && fail "files outside /usr"
apt-get install -s "$deb" > "$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; fail "apt refuses the package"; }

root=$work/root
dpkg -x "$deb" "$root"
share=$root/usr/share
desktop-file-validate "$share/applications/palvent.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$share/metainfo/net.sablerune.palvent.metainfo.xml" > "$work/as.txt" 2>&1 ||
    { cat "$work/as.txt"; fail "AppStream data"; }
xmllint --noout "$share/icons/hicolor/scalable/apps/palvent.svg" || fail "icon"
warnings=$(groff -man -ww -z "$share/man/man1/palvent.1" 2>&1)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
MANWIDTH=80 man -l "$share/man/man1/palvent.1" 2>/dev/null | grep -q "palvent-testserver" || fail "man page does not render"
file "$root/usr/bin/palvent" | grep -q "stripped" && ! file "$root/usr/bin/palvent" | grep -q "not stripped" ||
    fail "the client is not stripped"

# The installed programs play the session. A folder of links stands in for
# the build folder the shared helpers start programs from.
bin=$work/bin
mkdir -p "$bin/tests"
ln -s "$root/usr/bin/palvent" "$bin/palvent"
server_program=$root/usr/bin/palvent-testserver
# Hide the source tree's keys where the kernel allows a private mount.
empty=$work/empty
mkdir -p "$empty"
if unshare -m true 2>/dev/null; then
    cat > "$bin/palvent-testserver" <<WRAP
#!/bin/sh
exec unshare -m sh -c 'mount --bind "$empty" "$source_dir/tools/keys" && exec "$server_program" "\$@"' sh "\$@"
WRAP
else
    echo "note: no private mounts here; the source tree's keys stay visible"
    cat > "$bin/palvent-testserver" <<WRAP
#!/bin/sh
exec "$server_program" "\$@"
WRAP
fi
chmod +x "$bin/palvent-testserver"
build=$bin

scenario=()
start_world
log_in Wanderer secret 1
sleep 1
type_line "look"
wait_for 'RECV text_block "look\\n"' 5 || fail "look did not reach the server"
type_line "//quit"
expect_exit
cleanup
rm -rf "$work"
echo "PASS package"
