#!/bin/bash
# Without a usable display the game says so in one line of its own on
# standard error and ends with status 1, before freeglut says anything.
# Usage: bash no_display.sh <build_dir>
set -u
source "$(dirname "$0")/lib/session.sh" "${1:-}"
e2e_require

game_path=$(realpath "$game")
# A display number with no server behind it.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

cases=(
    "unset||KESTRO-BLAST needs an X11 display; DISPLAY is not set"
    "empty|DISPLAY=|KESTRO-BLAST needs an X11 display; DISPLAY is not set"
    "no server|DISPLAY=:$free|KESTRO-BLAST needs an X11 display; cannot open display \":$free\""
)
for row in "${cases[@]}"; do
    IFS='|' read -r name setting expected <<<"$row"
    (cd "$work" && exec timeout 20 env -u DISPLAY $setting "$game_path" >"$work/out" 2>"$work/err")
    status=$?
    [ "$status" = 1 ] || fail "$name: exit status $status, expected 1"
    [ "$(cat "$work/err")" = "$expected" ] || fail "$name: standard error was '$(cat "$work/err")'"
    [ -s "$work/out" ] && fail "$name: standard output: $(cat "$work/out")"
    echo "ok $name"
done
echo "PASS: no display, one line of our own and status 1"
