#!/bin/bash
# The real game under a private Xvfb: after SPACE the window shows the fuel
# gauge at the left edge and the radar in the lower right corner, and holding
# an arrow key changes the view.
# Usage: bash flight_view.sh <build_dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh" "${1:-}"
e2e_require cc
cc -O1 -o "$work/window_grab" "$here/window_grab.c" -lX11 || fail "cannot build window_grab"
grab="$work/window_grab"
e2e_start_xvfb
e2e_launch "$work"
e2e_find_window
# Without a window manager the window sits a border's width off the screen;
# screenshots read the screen, so bring it fully on.
xdotool windowmove --sync "$window" 20 20 2>/dev/null || fail "cannot move the window"
xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
e2e_wait_title

shot() { "$grab" grab "$window" "$work/$1.ppm" || fail "screenshot $1"; }
measure() { "$grab" "$@" || fail "measuring $*"; }

# The title screen has neither gauge nor radar: the left edge stays dark.
shot title
[ "$(measure max "$work/title.ppm" 5 100 8 380)" -lt 200 ] || fail "a fuel gauge on the title"

e2e_key space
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
