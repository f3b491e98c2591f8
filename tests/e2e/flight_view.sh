#!/bin/bash
# The real game under a private Xvfb: after SPACE the window shows the fuel
# gauge at the left edge and the radar in the lower right corner, and holding
# an arrow key changes the view.
# Usage: bash flight_view.sh <build_dir>
set -u
build=${1:?build directory}
here=$(cd "$(dirname "$0")" && pwd)
game="$build/kestro-blast"
[ -x "$game" ] || { echo "no executable at $game"; exit 1; }
for tool in Xvfb xdotool cc; do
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
    echo "--- game stdout"; tail -n5 "$work/out" 2>/dev/null
    echo "--- game stderr"; tail -n20 "$work/err" 2>/dev/null
    exit 1
}

cc -O1 -o "$work/window_grab" "$here/window_grab.c" -lX11 || fail "cannot build window_grab"
grab="$work/window_grab"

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

cp "$game" "$work/kestro-blast"
[ -d "$build/snd" ] && cp -r "$build/snd" "$work/snd"
"$work/kestro-blast" >"$work/out" 2>"$work/err" &
game_pid=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^KESTRO-BLAST$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled KESTRO-BLAST"
# Without a window manager the window sits a border's width off the screen;
# screenshots read the screen, so bring it fully on.
xdotool windowmove --sync "$window" 20 20 2>/dev/null || fail "cannot move the window"
xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
sleep 1

shot() { "$grab" grab "$window" "$work/$1.ppm" || fail "screenshot $1"; }
measure() { "$grab" "$@" || fail "measuring $*"; }

# The title screen has neither gauge nor radar: the left edge stays dark.
shot title
[ "$(measure max "$work/title.ppm" 5 100 8 380)" -lt 200 ] || fail "a fuel gauge on the title"

xdotool keydown space; sleep 0.15; xdotool keyup space
sleep 1 # the fuel climbs to its target within the first second
kill -0 "$game_pid" 2>/dev/null || fail "the game ended after SPACE"
shot run

# Fuel gauge: a white frame x -0.98..-0.94, y -0.9..0.9, i.e. window columns
# 6..19 and rows 24..456 (top-left origin); the full tank fills it.
for row in 60 240 420; do
    [ "$(measure max "$work/run.ppm" 5 $row 8 $row)" -ge 200 ] || fail "no left frame line at row $row"
    [ "$(measure max "$work/run.ppm" 17 $row 20 $row)" -ge 200 ] || fail "no right frame line at row $row"
    [ "$(measure max "$work/run.ppm" 0 $row 3 $row)" -lt 200 ] || fail "gauge too far left at row $row"
    [ "$(measure max "$work/run.ppm" 23 $row 27 $row)" -lt 200 ] || fail "gauge too wide at row $row"
done
[ "$(measure max "$work/run.ppm" 13 22 13 26)" -ge 200 ] || fail "no top frame line"
[ "$(measure max "$work/run.ppm" 13 454 13 458)" -ge 200 ] || fail "no bottom frame line"
[ "$(measure max "$work/run.ppm" 13 8 13 18)" -lt 200 ] || fail "gauge above y 0.9"
[ "$(measure mean "$work/run.ppm" 10 300 15 440)" -ge 140 ] || fail "no fuel fill"

# Radar: the 120-pixel square 15 pixels from the right and bottom edges
# (columns 505..624, rows 345..464) is darkened by half; its neighbours are not.
inside=$(measure mean "$work/run.ppm" 507 350 512 460)
outside=$(measure mean "$work/run.ppm" 497 350 502 460)
[ "$outside" -gt 8 ] || fail "the scene left of the radar is black"
[ $((inside * 100)) -ge $((outside * 30)) ] && [ $((inside * 100)) -le $((outside * 70)) ] ||
    fail "radar's left edge: inside $inside, outside $outside"
inside=$(measure mean "$work/run.ppm" 520 347 610 352)
outside=$(measure mean "$work/run.ppm" 520 337 610 342)
[ $((inside * 100)) -ge $((outside * 30)) ] && [ $((inside * 100)) -le $((outside * 70)) ] ||
    fail "radar's top edge: inside $inside, outside $outside"

# Flying straight the ground only slides down the screen; holding LEFT turns
# the machine and the view with it, so no slide matches any more. Past the
# two-second start banner; the region leaves out the overlay.
sleep 1.5
region="40 40 600 300"
shot straight0
sleep 0.5
shot straight1
xdotool keydown Left
sleep 0.5
shot turning
xdotool keyup Left
kill -0 "$game_pid" 2>/dev/null || fail "the game ended while turning"
moved=$(measure diff "$work/straight0.ppm" "$work/straight1.ppm" $region)
straight=$(measure slide "$work/straight0.ppm" "$work/straight1.ppm" $region)
turned=$(measure slide "$work/straight1.ppm" "$work/turning.ppm" $region)
echo "flying straight: $moved pixels changed, $straight after the best slide; turning: $turned"
[ "$turned" -ge 20000 ] || fail "holding LEFT left the view nearly unturned ($turned)"
[ "$turned" -ge $((straight * 4)) ] || fail "turning ($turned) no worse matched than straight flight ($straight)"
echo "PASS: fuel gauge and radar in place; holding LEFT turned the view"
