#!/bin/bash
# CPU use of the real game under Xvfb, on the title screen and in a run, side
# by side with a comparison workload: a second game from Debian's packages,
# windowed at 640 x 480, whose command the caller gives in COMPARE_CMD (run
# with a private HOME; it must open a 640 x 480 window on its own). Its menu
# is left with COMPARE_START_KEY (default Return), then COMPARE_FIRE_KEY
# (default space) and Left are held. Each program gets a private Xvfb; figures
# are cores, (utime + stime) of all threads / wall time from /proc/<pid>/stat,
# plus the main thread's share from /proc/<pid>/task/<pid>/stat. Neither
# program finds a sound device here, so both run silent. Under Xvfb both
# render with Mesa's llvmpipe (software), whose worker threads are counted.
# Usage: COMPARE_CMD='...' bash bench/cpu_compare.sh <build_dir> [seconds] [screenshot_dir]
#   seconds: length of each measuring window (default 10)
#   screenshot_dir: keep a PPM of each program in each state there
set -u
build=${1:?build directory holding kestro-blast}
seconds=${2:-10}
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
other=${COMPARE_CMD:?set COMPARE_CMD to the command line of the comparison game}
start_key=${COMPARE_START_KEY:-Return}
fire_key=${COMPARE_FIRE_KEY:-space}
# The end-to-end helpers give the scratch folder ($work), the clean-up of
# the program ($game_pid) and Xvfb, fail and e2e_start_xvfb.
source "$here/../tests/e2e/lib/session.sh" "$build"
e2e_require xwininfo
if [ -n "$shots" ]; then
    mkdir -p "$shots"
    cc -O1 -o "$work/window_grab" "$here/../tests/e2e/window_grab.c" -lX11 ||
        fail "cannot build window_grab"
fi

stop_all() {
    kill "$game_pid" "$xvfb_pid" 2>/dev/null
    wait "$game_pid" "$xvfb_pid" 2>/dev/null
    game_pid=""
    xvfb_pid=""
}

# Finds the program's 640 x 480 window and moves it fully onto the screen.
find_window() { # xdotool search arguments...
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search "$@" 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        kill -0 "$game_pid" 2>/dev/null || fail "$label ended early"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window of $label"
    local geometry width height
    geometry=$(xwininfo -id "$window")
    width=$(awk '/Width:/ {print $2}' <<<"$geometry")
    height=$(awk '/Height:/ {print $2}' <<<"$geometry")
    [ "$width" = 640 ] && [ "$height" = 480 ] || fail "$label's window is ${width}x${height}"
    xdotool windowmove --sync "$window" 20 20 2>/dev/null
    xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus $label's window"
}

tap() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
}

ticks() { awk '{print $14 + $15}' "$1"; }
hz=$(getconf CLK_TCK)

# Prints "<label> <state> cores=<all threads> main=<main thread> threads=<n>".
measure() { # state
    [ -n "$shots" ] && "$work/window_grab" grab "$window" "$shots/$label-$1.ppm"
    local t0 t1 c0 c1 m0 m1
    t0=$(date +%s.%N)
    c0=$(ticks "/proc/$game_pid/stat")
    m0=$(ticks "/proc/$game_pid/task/$game_pid/stat")
    sleep "$seconds"
    c1=$(ticks "/proc/$game_pid/stat")
    m1=$(ticks "/proc/$game_pid/task/$game_pid/stat")
    t1=$(date +%s.%N)
    kill -0 "$game_pid" 2>/dev/null || fail "$label ended while measuring"
    awk -v l="$label" -v s="$1" -v c="$((c1 - c0))" -v m="$((m1 - m0))" -v hz="$hz" \
        -v a="$t0" -v b="$t1" -v n="$(ls "/proc/$game_pid/task" | wc -l)" \
        'BEGIN { printf "%s %s cores=%.3f main=%.3f threads=%d wall=%.1f\n",
                 l, s, c / hz / (b - a), m / hz / (b - a), n, b - a }' | tee -a "$work/figures"
}

# The game: title, then SPACE starts a run; Z (both guns) and LEFT held.
run_game() {
    label=kestro-blast
    e2e_start_xvfb
    mkdir -p "$work/game"
    cp "$game" "$work/game/kestro-blast"
    [ -d "$build/snd" ] && cp -r "$build/snd" "$work/game/snd"
    "$work/game/kestro-blast" >"$work/game/out" 2>/dev/null &
    game_pid=$!
    find_window --name '^KESTRO-BLAST$'
    sleep 3 # past start-up
    measure title
    tap space
    sleep 1
    xdotool keydown z keydown Left
    sleep 3
    measure run
    xdotool keyup z keyup Left
    echo "kestro-blast report: $(tail -n1 "$work/game/out")"
    stop_all
}

# The comparison: its menu, then the start key begins a game; fire and LEFT
# held.
run_other() {
    label=comparison
    e2e_start_xvfb
    mkdir -p "$work/home"
    # Word splitting is wanted: COMPARE_CMD is a command with its arguments.
    # shellcheck disable=SC2086
    (export HOME="$work/home" && exec $other >/dev/null 2>&1) &
    game_pid=$!
    find_window --pid "$game_pid"
    sleep 3
    measure title
    tap "$start_key"
    sleep 1
    xdotool keydown "$fire_key" keydown Left
    sleep 3
    measure run
    xdotool keyup "$fire_key" keyup Left
    stop_all
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
    "Mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null)," \
    "llvmpipe threads ${LP_NUM_THREADS:-default}"
run_game
run_other
awk '{ split($3, c, "="); v[$1 " " $2] = c[2] }
     END { for (s in v) { split(s, k, " ");
               if (k[1] == "kestro-blast" && v["comparison " k[2]] > 0)
                   printf "ratio %s: %.2f of the comparison game\n", k[2], v[s] / v["comparison " k[2]] } }' \
    "$work/figures" | sort
