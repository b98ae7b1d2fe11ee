#!/usr/bin/env bash
# The soundpack updater end to end: the client started against the test game
# server and a real static web server (python's http.server on 127.0.0.1)
# fills its soundpack folder from the served manifest, byte for byte, writes
# its local manifest and tells the player on the main display.
#   e2e_updater.sh BUILD_DIR fill     the demo soundpack site
#   e2e_updater.sh BUILD_DIR hostile  a manifest with names that leave the
#                                     folder: nothing is written outside it
set -u
build=$1
mode=updater_$2
source "$(dirname "$0")/e2e_lib.sh"
export DISPLAY

site=$work/site
web_out=$work/web.txt
case $2 in
fill)
    python3 "$(dirname "$0")/../../tools/soundpack_site/make_site.py" "$site" "$build/demo-soundpack" ||
        fail "make_site.py"
    ;;
hostile)
    python3 "$(dirname "$0")/../../tools/soundpack_site/make_site.py" "$site" || fail "make_site.py"
    printf 'evil' > "$site/evil.ogg"
    mkdir -p "$site/soundpack/evil"
    printf 'evil' > "$site/soundpack/evil/x.ogg"
    hash=0123456789abcdef0123456789abcdef
    { zcat "$site/soundpack/file_manifest_audio.txt.gz"
      printf '%s 4 ../evil.ogg\r\n%s 4 ../../evil.ogg\n%s 4 /tmp/palvent_e2e_evil.ogg\n' $hash $hash $hash
      printf '%s 4 evil/../../../evil.ogg\n%s 4 update_manifest.lst\n%s 4 tmp/update.tmp' $hash $hash $hash
    } | gzip -n -c > "$work/manifest.gz"
    mv "$work/manifest.gz" "$site/soundpack/file_manifest_audio.txt.gz"
    ;;
*) echo "unknown mode $2"; exit 2 ;;
esac

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$site" > "$web_out" 2>&1 &
web=$!
# Out of the shell's job table, so the shared cleanup's wait does not wait
# for it; the exit trap ends it.
disown "$web"
for _ in $(seq 100); do
    web_port=$(awk '/^Serving HTTP/{print $6; exit}' "$web_out")
    [ -n "$web_port" ] && break
    sleep 0.1
done
[ -n "$web_port" ] || fail "the web server did not start"
stop_web() { kill "$web" 2>/dev/null; }
trap stop_web EXIT

scenario=()
start_world --soundpack-port "$web_port"
folder=$HOME/.config/SableRune/soundpack

# same_files: every served file is in the folder with the same bytes
same_files() {
    local f rel
    while IFS= read -r f; do
        rel=${f#"$site/soundpack/"}
        [ "$rel" = file_manifest_audio.txt.gz ] && continue
        case $rel in evil/*) continue ;; esac
        cmp -s "$f" "$folder/$rel" || return 1
    done < <(find "$site/soundpack" -type f)
}
for _ in $(seq 300); do
    [ -s "$folder/update_manifest.lst" ] && same_files && break
    sleep 0.1
done
same_files || fail "the soundpack folder does not hold the served files"
[ -s "$folder/update_manifest.lst" ] || fail "no local manifest"
listed=$(grep -c '^[0-9a-f]' "$folder/update_manifest.lst")
files=$(find "$site/soundpack" -type f ! -name file_manifest_audio.txt.gz ! -path '*/evil/*' | wc -l)
[ "$listed" = "$files" ] || fail "the local manifest lists $listed files, $files were served"
grep -q "GET /soundpack/file_manifest_audio.txt.gz" "$web_out" || fail "the manifest was not fetched"

if [ "$2" = hostile ]; then
    [ ! -e "$HOME/.config/SableRune/evil.ogg" ] || fail "a file was written beside the soundpack folder"
    [ ! -e "$HOME/.config/evil.ogg" ] || fail "a file was written two folders up"
    [ ! -e "$HOME/evil.ogg" ] || fail "a file was written three folders up"
    [ ! -e /tmp/palvent_e2e_evil.ogg ] || fail "a file was written at an absolute path"
    grep -q "evil" "$web_out" && fail "a hostile name was requested"
    grep -q '^[0-9a-f]* *4 ' "$folder/update_manifest.lst" && fail "a hostile name reached the local manifest"
fi

# The player saw the update on the main display.
save_log "$work/log.html"
grep -q "Soundpack: up to date ($files files updated)." "$work/log.html" ||
    fail "no update line on the main display"
quit_and_pass
