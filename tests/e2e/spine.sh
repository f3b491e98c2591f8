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

# SPACE starts a run (the playing time in the report starts counting), ESC
# returns to the title, a fresh ESC quits: real key events through XTEST into
# the focused window, each held until the game shows it has seen it.
xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
e2e_play_run "SPACE"
e2e_leave_run "ESC in the run"
xdotool keydown Escape || fail "xdotool keydown Escape"
e2e_wait_exit
xdotool keyup Escape
[ -n "$status" ] || fail "the game did not end after ESC on the title"
[ "$status" = 0 ] || fail "exit status $status"
[ -f "$work/score.dat" ] || fail "score.dat was not written beside the executable"
echo "PASS: window 640x480, report lines '$counts', exit status 0"
