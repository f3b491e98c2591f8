#!/bin/bash
# The real game under a private Xvfb: P pauses a run (PAUSE across the middle
# of a frozen frame, the play seconds of the report line stop while the lines
# go on), P resumes it, and the focus moving to another window pauses it.
# Usage: bash pause.sh <build_dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh" "${1:-}"
e2e_require cc xmessage
cc -O1 -o "$work/window_grab" "$here/window_grab.c" -lX11 || fail "cannot build window_grab"
grab="$work/window_grab"
e2e_start_xvfb
e2e_launch "$work"
e2e_find_window
e2e_wait_title
# Screenshots read the screen: bring the window fully onto it.
xdotool windowmove --sync "$window" 20 20 2>/dev/null || fail "cannot move the window"
xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"

shot() { "$grab" grab "$window" "$work/$1.ppm" || fail "screenshot $1"; }
measure() { "$grab" "$@" || fail "measuring $*"; }
send() {
    xdotool keydown "$1" || fail "xdotool keydown $1"
    sleep 0.15
    xdotool keyup "$1" || fail "xdotool keyup $1"
}
lines() { grep -c '' "$work/out"; }
play_seconds() { tail -n1 "$work/out" | sed -nE 's/.*, ([0-9]+)sec, toal.*/\1/p'; }
# wait_lines <n>: until n more report lines have come (each a second apart).
wait_lines() {
    local want=$(($(lines) + $1))
    for _ in $(seq $(($1 * 40 + 40))); do
        [ "$(lines)" -ge "$want" ] && return
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended"
        sleep 0.05
    done
    fail "no report line for $1 s"
}
# The play seconds seen over three more report lines, as "a b c".
seconds_over_three_lines() {
    local seen=""
    for _ in 1 2 3; do
        wait_lines 1
        seen="$seen $(play_seconds)"
    done
    echo $seen
}
standing() { # "a a a" or not
    local first=${1%% *}
    [ "$1" = "$first $first $first" ]
}

send space
# Past the start banner (two seconds) before any screenshot.
for _ in $(seq 100); do
    [ "$(play_seconds)" -ge 3 ] 2>/dev/null && break
    sleep 0.1
done
[ "$(play_seconds)" -ge 3 ] 2>/dev/null || fail "SPACE started no run"
shot running

send p
counted=$(seconds_over_three_lines)
standing "$counted" || fail "play seconds went on while paused: $counted"
shot paused0
sleep 0.5
shot paused1
# A frozen frame, drawn again and again: nothing in it changes.
frozen=$(measure diff "$work/paused0.ppm" "$work/paused1.ppm" 0 0 639 479)
[ "$frozen" -le 20 ] || fail "$frozen pixels changed between two paused frames"
# PAUSE: big pale letters across the middle band (rows 212..268, columns
# 95..545) brighten it well beyond the running frame's.
band="95 212 545 268"
before=$(measure mean "$work/running.ppm" $band)
during=$(measure mean "$work/paused0.ppm" $band)
echo "middle band brightness: running $before, paused $during"
[ "$during" -ge $((before + 30)) ] || fail "no PAUSE across the middle (brightness $before -> $during)"

send p
resumed=$(seconds_over_three_lines)
standing "$resumed" && fail "play seconds stood still after P again: $resumed"
[ "${resumed%% *}" -ge "${counted%% *}" ] || fail "play seconds went back: $counted then $resumed"

# Another window takes the focus: the run pauses and stays paused.
xmessage -title other "another window" &
other_pid=$!
other=""
for _ in $(seq 100); do
    other=$(xdotool search --onlyvisible --name '^other$' 2>/dev/null | head -n1)
    [ -n "$other" ] && break
    sleep 0.05
done
[ -n "$other" ] || fail "no other window"
xdotool windowfocus --sync "$other" 2>/dev/null || fail "cannot focus the other window"
away=$(seconds_over_three_lines)
standing "$away" || fail "play seconds went on with the focus elsewhere: $away"
xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the game again"
back=$(seconds_over_three_lines)
standing "$back" || fail "getting the focus back resumed the run: $back"
kill "$other_pid" 2>/dev/null

# Without a pad the game said nothing about pads.
[ "$(grep -ciE 'gamepad|SDL' "$work/err")" -le 1 ] || fail "more than one line about pads"
echo "PASS: paused at $counted, resumed $resumed, focus away $away, focus back $back"
