#!/bin/bash
# The real game under a private Xvfb: its window, its report lines, and a clean
# exit after SPACE, ESC, ESC sent as real key events.
# Usage: bash spine.sh <build_dir>
set -u
build=${1:?build directory}
game="$build/kestro-blast"
[ -x "$game" ] || { echo "no executable at $game"; exit 1; }
for tool in Xvfb xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- game stdout"; cat "$work/out" 2>/dev/null
    echo "--- game stderr"; cat "$work/err" 2>/dev/null
    exit 1
}

# A free display number: Xvfb picks one and writes it to the given descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# Run from a copy beside its data so score.dat lands in the scratch folder.
cp "$game" "$work/kestro-blast"
[ -d "$build/snd" ] && cp -r "$build/snd" "$work/snd"
"$work/kestro-blast" >"$work/out" 2>"$work/err" &
game_pid=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^KESTRO-BLAST$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled KESTRO-BLAST"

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
fps=$(head -n1 "$work/out" | sed -E 's/^fps ([0-9]+),.*/\1/')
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

status=""
for _ in $(seq 50); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        wait "$game_pid"
        status=$?
        game_pid=""
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "the game did not end after ESC on the title"
[ "$status" = 0 ] || fail "exit status $status"
[ -f "$work/score.dat" ] || fail "score.dat was not written beside the executable"
echo "PASS: window 640x480, report lines '$counts', exit status 0"
