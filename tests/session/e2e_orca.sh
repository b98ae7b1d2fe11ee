#!/usr/bin/env bash
# A real screen reader end to end: tools/orca_trial.sh runs Orca on this
# display with its own buses and a speech-dispatcher that writes what is
# spoken to a file, and plays the demo world with real keys; this script
# checks what Orca said at each step of the transcript:
#   - the window and the focused command line are announced at start;
#   - the password is spoken as stars, never as its letters;
#   - the File menu and its items are spoken as they are reached;
#   - closing the warning dialog puts the focus back on the command line;
#   - Alt+S's status values reach Orca with self-voicing off;
#   - Control-Tab and Control-Shift-Tab announce the channel tab they choose,
#     and a popup opened with Control-1 is announced with its text;
#   - with "Speak Through Screen Reader" and "Self-Voicing" on, the answer
#     to a command, Alt+S's status values, a channel message and Alt+Up's
#     review are spoken by Orca.
#   e2e_orca.sh BUILD_DIR
set -u
build=$1
out=$(mktemp -d /tmp/palvent_orca.XXXXXX)
transcript=$out/transcript.txt
"$(dirname "$0")/../../tools/orca_trial.sh" "$build" "$transcript" > "$out/trial.txt" 2>&1 ||
    { echo "FAIL: the trial: $(grep -A12 FAIL "$out/trial.txt")"; exit 1; }
# said STEP TEXT: a line of what Orca said in STEP is TEXT
said() {
    awk -v step="## $1" '$0 == step {on = 1; next} /^## / {on = 0} on' "$transcript" | sed 's/^ *//; s/ *$//' |
        grep -qxF -- "$2"
}
# said_like STEP PATTERN: a line of what Orca said in STEP matches PATTERN
said_like() {
    awk -v step="## $1" '$0 == step {on = 1; next} /^## / {on = 0} on' "$transcript" | sed 's/^ *//; s/ *$//' |
        grep -qxE -- "$2"
}
fail() { echo "FAIL: $*"; echo "--- transcript"; cat "$transcript"; exit 1; }
said "the client starts and connects (name prompt)" "Command line text." || fail "the command line was not announced"
step="the password typed: logged in, the world's greeting"
said "$step" "star" || fail "the password's keys were not spoken as stars"
for letter in s e c r t; do said "$step" "$letter" && fail "a letter of the password was spoken: $letter"; done
said "Alt+S with self-voicing off" \
    "Health: 29 of 50, Mana: 2 of 30, Movement: 76 of 80, Experience: 56%, Time: 8:00 am" ||
    fail "Alt+S's status values did not reach Orca with self-voicing off"
said "Alt+F: the File menu" "File menu." || fail "the File menu was not announced"
said "Down in the File menu" "Disconnect." || fail "the menu item was not announced"
said "Escape: the dialog closes" "Command line text." || fail "the focus did not come back to the command line"
said "look typed, with self-voicing through Orca" "The Crossroads" || fail "the answer to look was not spoken"
said "Alt+S, with self-voicing through Orca" \
    "Health: 29 of 50, Mana: 2 of 30, Movement: 76 of 80, Experience: 56%, Time: 8:00 am" ||
    fail "Alt+S's status values were not spoken"
said "say hello, with self-voicing through Orca" "chat: You say 'hello'" || fail "the channel message was not spoken"
said "Alt+Up: the previous line" "You say 'hello'" || fail "Alt+Up was not spoken"
said_like "Control+Tab: the next channel tab" "[a-z]+ tab" || fail "Control-Tab's channel tab was not announced"
said "Control+Shift+Tab: the previous channel tab" "all channels tab" || fail "Control-Shift-Tab's tab was not announced"
said "Control+1: the first popup" "Who Is Here popup window:" || fail "the popup opened was not announced"
said "Control+1: the first popup" "Mira" || fail "the opened popup's text was not spoken"
rm -rf "$out"
echo "PASS orca"
exit 0
