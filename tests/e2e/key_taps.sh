#!/bin/bash
# Quick taps on the real game under a private Xvfb: `xdotool key` presses and
# releases at once, so both events usually come between two updates. SPACE
# tapped on the title starts a run, ESC tapped in the run goes back to the
# title, ESC tapped on the title quits with status 0.
# Every other script holds its keys; here the taps are the point: the game
# must see each of them once, however late its next update comes.
# Usage: bash key_taps.sh <build_dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh" "${1:-}"
e2e_start_xvfb
e2e_launch "$work"
e2e_find_window
e2e_wait_title
xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"

lines() { grep -c '' "$work/out"; }
# --delay 0: no pause at all between the press and the release.
tap() { xdotool key --delay 0 "$1" || fail "xdotool key $1"; }

tap space
e2e_wait_run "SPACE tapped on the title"

# The run is over once two report lines after the tap show the same play
# seconds (the title counts none); a tap the game missed keeps them going.
tap Escape
last=$(lines)
previous=""
left=""
for _ in $(seq 600); do
    kill -0 "$game_pid" 2>/dev/null || fail "ESC tapped in the run ended the game"
    if [ "$(lines)" -gt "$last" ]; then
        last=$(lines)
        seconds=$(e2e_play_seconds)
        if [ -n "$previous" ] && [ "$seconds" = "$previous" ]; then
            left=$seconds
            break
        fi
        previous=$seconds
    fi
    sleep 0.05
done
[ -n "$left" ] || fail "ESC tapped in the run did not end it (play seconds went on: $previous)"

tap Escape
e2e_expect_clean_exit "ESC tapped on the title"
echo "PASS: SPACE, ESC in the run (left at ${left} s of play) and ESC on the title, each one tap"
