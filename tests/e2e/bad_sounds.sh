#!/bin/bash
# The real game under a private Xvfb without its sound folder, without each
# sound file in turn (or with a folder in its place), and with an empty, a
# garbage or a cut music file: it starts, a run is played (SPACE, firing with
# Z), ESC returns to the title and a fresh ESC quits with status 0. Standard
# error holds exactly one message per effect that cannot be opened, in the
# order the effects load; the music fails silently. Standard output holds
# only report lines.
# Usage: bash bad_sounds.sh <build_dir>
set -u
here=$(dirname "$0")
source "$here/lib/session.sh" "${1:-}"
source "$here/lib/sound_cases.sh"

#   name | set-up (in snd/) | expected standard error, lines separated by ";"
cases=(
    "no snd folder|cd .. && rm -r snd|$(for e in $effects; do printf '/%s.wav: %s;' "$e" "$cannot_open"; done)"
)
for e in $effects; do
    cases+=("$e.wav missing|rm $e.wav|/$e.wav: $cannot_open")
done
cases+=(
    "bgm.ogg missing|rm bgm.ogg|"
    "hit.wav unreadable|chmod 000 hit.wav|/hit.wav: $cannot_open"
    "hit.wav is a folder|rm hit.wav && mkdir hit.wav|/hit.wav: $cannot_open"
    "bgm.ogg unreadable|chmod 000 bgm.ogg|"
    "bgm.ogg is a folder|rm bgm.ogg && mkdir bgm.ogg|"
    "bgm.ogg of 0 bytes|: >bgm.ogg|"
    "bgm.ogg of garbage|wav_edit bgm.ogg 'b = bytearray(range(256)) * 64'|"
    "bgm.ogg cut after 64 KiB|wav_edit bgm.ogg 'b = b[:65536]'|"
)
run_sound_cases
echo "PASS: ${#cases[@]} cases played and quit with status 0 and exactly the expected messages"
