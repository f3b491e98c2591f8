#!/bin/bash
# The real game under a private Xvfb: its window, its report lines, and a clean
# exit after SPACE, ESC, ESC sent as real key events.
# Usage: bash spine.sh <build_dir>
set -u
source "$(dirname "$0")/lib/session.sh" "${1:-}"
e2e_require xwininfo xprop
e2e_start_xvfb
# Run from a copy beside its data so score.dat lands in the scratch folder.
e2e_launch "$work"
e2e_find_window
e2e_wait_title

geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "window is ${width}x${height}, not 640x480"
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no 32x32 window icon"

# Report lines arrive one per second and are flushed as they are written.
for _ in $(seq 80); do
    [ "$(grep -c '' "$work/out")" -ge 3 ] && break
    sleep 0.1
done
pattern='^fps [0-9]+, draw[0-9]+, [0-9]+sec, toal [0-9]+sec$'
lines=$(head -n3 "$work/out")
[ "$(grep -cE "$pattern" <<<"$lines")" = 3 ] || fail "report lines: $lines"
counts=$(sed -E 's/.*toal ([0-9]+)sec$/\1/' <<<"$lines" | tr '\n' ' ')
[ "$counts" = "1 2 3 " ] || fail "toal counts: $counts"
# The first second includes the set-up frames; the next two run steady (the
# better of them, so that a busy machine's one slow second does not count).
fps=$(sed -n '2,3p' "$work/out" | sed -E 's/^fps ([0-9]+),.*/\1/' | sort -n | tail -n1)
[ "$fps" -ge 40 ] && [ "$fps" -le 60 ] || fail "update rate $fps per second"

# SPACE starts a run, ESC returns to the title, a fresh ESC quits.
# Real key events through XTEST into the focused window. The game samples the
# key word once per update, so each key stays down for a few updates.
send() {
    xdotool keydown "$1" || fail "xdotool keydown $1"
    sleep 0.15
    xdotool keyup "$1" || fail "xdotool keyup $1"
    sleep 0.5
}
xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
send space
# A run is on: the playing time in the report starts counting.
for _ in $(seq 40); do
    tail -n1 "$work/out" | grep -qE ', [1-9][0-9]*sec, toal' && break
    sleep 0.1
done
tail -n1 "$work/out" | grep -qE ', [1-9][0-9]*sec, toal' || fail "SPACE started no run"
send Escape
kill -0 "$game_pid" 2>/dev/null || fail "ESC during a run ended the game"
send Escape

e2e_wait_exit
[ -n "$status" ] || fail "the game did not end after ESC on the title"
[ "$status" = 0 ] || fail "exit status $status"
[ -f "$work/score.dat" ] || fail "score.dat was not written beside the executable"
echo "PASS: window 640x480, report lines '$counts', exit status 0"
