#!/bin/bash
# A stress run for the software rasteriser's fence race: the real game under
# a private Xvfb with fence_race_probe.c preloaded, which puts llvmpipe's
# worker threads to sleep while they still hold a signalled fence's mutex (see
# there). A game that draws with workers races its own drawing thread on
# every frame and sooner or later aborts ("free(): corrupted unsorted
# chunks"); one that draws without them has nothing to race.
# Each round starts a copy, starts a run (SPACE, then Z and LEFT held) and
# plays it for the given seconds, or until the copy ends; a copy still
# playing then is stopped. Prints one line per round and a summary; exits 1
# if any copy ended by itself (an abort, a crash, a hang's timeout).
# Usage: bash bench/fence_race.sh <build_dir> [rounds] [seconds]
#   FENCE_RACE_US: the probe's sleep (default 20000 us); FENCE_RACE_SCREEN:
#   the X screen (default 800x600); FENCE_RACE_ARGS: the game's
#   options (e.g. --window 1920x1080); LP_NUM_THREADS is the game's own.
set -u
build=${1:?build directory holding kestro-blast}
rounds=${2:-4}
seconds=${3:-45}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib/session.sh" "$build"
cc -O2 -shared -fPIC -o "$work/fence_race_probe.so" "$here/fence_race_probe.c" -ldl ||
    fail "cannot build fence_race_probe.so"
export FENCE_RACE_US=${FENCE_RACE_US:-20000}
e2e_scratch_home
e2e_start_xvfb "${FENCE_RACE_SCREEN:-800x600}"
e2e_prepare "$work/game" 0

ended=0
for round in $(seq "$rounds"); do
    : >"$work/out"
    # shellcheck disable=SC2086 # the options are words
    (cd "$work/game" && exec timeout -s KILL $((seconds + 120)) \
        env LD_PRELOAD="$work/fence_race_probe.so" ./kestro-blast ${FENCE_RACE_ARGS:-} \
        >"$work/out" 2>"$work/err") &
    game_pid=$!
    e2e_find_window
    xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
    e2e_wait_title 60
    xdotool keydown space keydown z keydown Left || fail "xdotool keydown"
    result="played ${seconds} s"
    for _ in $(seq $((seconds * 10))); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    xdotool keyup space keyup z keyup Left 2>/dev/null
    if kill -0 "$game_pid" 2>/dev/null; then
        kill "$game_pid"
        wait "$game_pid" 2>/dev/null
    else
        wait "$game_pid"
        result="ended by itself, status $?: $(tail -n 1 "$work/err")"
        ended=$((ended + 1))
    fi
    game_pid=""
    echo "round $round: $result; last report: $(tail -n 1 "$work/out")"
done
echo "$ended of $rounds copies ended by themselves (probe sleep ${FENCE_RACE_US} us)"
[ "$ended" = 0 ]
