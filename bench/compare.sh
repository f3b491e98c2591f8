#!/bin/bash
# The game side by side with a comparison workload: a second game from
# Debian's packages whose command the caller gives in COMPARE_CMD (it must
# open a 640 x 480 window on its own). The two run interleaved, A B A B, for
# a number of repetitions, each in a private Xvfb, so that both see the same
# machine load; ratios come from one such run.
#
# Every program is started with a small preloaded library (swap_clock.c)
# that timestamps each glXSwapBuffers and the first swap of a frame that is
# not all black. Per repetition and program:
#   startup_ms     exec to the first non-black frame
#   per state (title: the program's menu; play: a run with fire and LEFT held)
#     cores        (utime + stime) of all the program's threads / wall time
#     main         the main thread's share of that
#     xcores       the X server's CPU over the same window
#     frames       buffer swaps in the window
#     cpu_ms_frame the program's CPU ms per drawn frame; +x adds the server's
#     swap_med_ms, swap_p95_ms, swap_p99_ms, swaps_over_25ms  swap intervals
#   peak_rss_kb, rss_kb   VmHWM and VmRSS at the end of the play window
# The summary gives min / median / max over the repetitions for each program
# and the ratio of the medians, plus the range of the per-repetition ratios.
#
# Our game: title, then SPACE starts a run; Z (both guns) and LEFT held. The
# comparison: its menu is left with COMPARE_START_KEY (default Return), then
# COMPARE_FIRE_KEY (default space) and Left are held. Each program has a home
# folder of its own, kept over the repetitions (Mesa's shader cache there is
# cold in the first repetition only, as for a player's second start). Neither
# finds a sound device here, so both run silent; both draw with Mesa's
# llvmpipe under Xvfb. LP_NUM_THREADS, when set, applies to both.
#
# Usage: COMPARE_CMD='...' bash bench/compare.sh <build_dir> [repetitions] [seconds]
#   repetitions: A B pairs (default 3); seconds: each measuring window (default 8)
#
# STARTUP_ONLY=1: start-up alone, for many repetitions in little time. Each
# program is stopped once its first picture is on the screen; a first A B
# pair warms both shader caches and the page cache and is not counted, so
# every counted start is a player's second start. The summary has the
# startup_ms row only.
set -u
build=${1:?build directory holding kestro-blast}
reps=${2:-3}
seconds=${3:-8}
startup_only=${STARTUP_ONLY:-0}
here=$(cd "$(dirname "$0")" && pwd)
other=${COMPARE_CMD:?set COMPARE_CMD to the command line of the comparison game}
start_key=${COMPARE_START_KEY:-Return}
fire_key=${COMPARE_FIRE_KEY:-space}
# The end-to-end helpers give the scratch folder ($work), the clean-up of
# the program ($game_pid) and Xvfb ($xvfb_pid), fail and e2e_start_xvfb.
source "$here/../tests/e2e/lib/session.sh" "$build"
e2e_require xwininfo python3
cc -O2 -shared -fPIC -o "$work/swap_clock.so" "$here/swap_clock.c" -ldl -lGL ||
    fail "cannot build swap_clock.so"
hz=$(getconf CLK_TCK)

stop_all() {
    kill "$game_pid" "$xvfb_pid" 2>/dev/null
    wait "$game_pid" "$xvfb_pid" 2>/dev/null
    game_pid=""
    xvfb_pid=""
}

# launch <dir> <home> <command...>: starts the command in <dir> with the swap
# clock; the time just before exec goes to <dir>/exec_time.
launch() {
    local dir=$1 home=$2
    shift 2
    mkdir -p "$dir" "$home"
    : >"$dir/swaps"
    (
        cd "$dir" || exit 1
        export HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config"
        export XDG_DATA_HOME="$home/.local/share"
        export LD_PRELOAD="$work/swap_clock.so" SWAP_CLOCK_LOG="$dir/swaps"
        echo "$EPOCHREALTIME" >"$dir/exec_time"
        exec "$@" >"$dir/out" 2>"$dir/err"
    ) &
    game_pid=$!
}

# Waits for the first non-black frame, then the 640 x 480 window, moves it
# fully onto the screen and focuses it. Sets $startup (ms).
wait_picture() { # dir xdotool-search-arguments...
    local dir=$1 geometry
    shift
    for _ in $(seq 200); do
        grep -q '^picture ' "$dir/swaps" && break
        kill -0 "$game_pid" 2>/dev/null || fail "$label ended early"
        sleep 0.05
    done
    grep -q '^picture ' "$dir/swaps" || fail "$label showed no picture within 10 s"
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search "$@" 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window of $label"
    geometry=$(xwininfo -id "$window")
    [ "$(awk '/Width:/ {print $2}' <<<"$geometry")x$(awk '/Height:/ {print $2}' <<<"$geometry")" = 640x480 ] ||
        fail "$label's window is not 640 x 480"
    xdotool windowmove --sync "$window" 20 20 2>/dev/null
    xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus $label's window"
    startup=$(awk -v t0="$(cat "$dir/exec_time")" \
        '$1 == "picture" { printf "%.1f", ($2 / 1e9 - t0) * 1000; exit }' "$dir/swaps")
}

tap() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
}

ticks() { awk '{print $14 + $15}' "$1"; }

# measure <dir> <state>: one window of $seconds; appends a record to figures.
measure() {
    local dir=$1 state=$2 t0 t1 c0 c1 m0 m1 x0 x1
    t0=$EPOCHREALTIME
    c0=$(ticks "/proc/$game_pid/stat")
    m0=$(ticks "/proc/$game_pid/task/$game_pid/stat")
    x0=$(ticks "/proc/$xvfb_pid/stat")
    sleep "$seconds"
    c1=$(ticks "/proc/$game_pid/stat")
    m1=$(ticks "/proc/$game_pid/task/$game_pid/stat")
    x1=$(ticks "/proc/$xvfb_pid/stat")
    t1=$EPOCHREALTIME
    kill -0 "$game_pid" 2>/dev/null || fail "$label ended while measuring"
    local memory=""
    if [ "$state" = play ]; then
        memory="peak_rss_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status")"
        memory="$memory rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$game_pid/status")"
    fi
    awk -v t0="$t0" -v t1="$t1" '$1 == "swap" && $2 / 1e9 >= t0 && $2 / 1e9 <= t1 { print $2 }' \
        "$dir/swaps" >"$dir/window-$state"
    python3 - "$dir/window-$state" "$label" "$rep" "$state" "$((c1 - c0))" "$((m1 - m0))" \
        "$((x1 - x0))" "$hz" "$t0" "$t1" "$memory" <<'EOF' | tee -a "$work/figures"
import sys
path, label, rep, state, cpu, main, xcpu, hz, t0, t1, memory = sys.argv[1:]
stamps = [int(line) for line in open(path)]
wall = float(t1) - float(t0)
frames = len(stamps)
gaps = sorted((b - a) / 1e6 for a, b in zip(stamps, stamps[1:]))
def pct(q):
    return gaps[min(len(gaps) - 1, int(q * (len(gaps) - 1) + 0.5))] if gaps else 0.0
cpu_ms, x_ms = int(cpu) * 1000 / int(hz), int(xcpu) * 1000 / int(hz)
print(f"prog={label} rep={rep} state={state} wall_s={wall:.2f} cores={cpu_ms / 1000 / wall:.3f} "
      f"main={int(main) * 1000 / int(hz) / 1000 / wall:.3f} xcores={x_ms / 1000 / wall:.3f} "
      f"frames={frames} fps={frames / wall:.1f} "
      f"cpu_ms_frame={cpu_ms / max(frames, 1):.2f} cpu_ms_frame+x={(cpu_ms + x_ms) / max(frames, 1):.2f} "
      f"swap_med_ms={pct(0.5):.2f} swap_p95_ms={pct(0.95):.2f} swap_p99_ms={pct(0.99):.2f} "
      f"swaps_over_25ms={sum(g > 25 for g in gaps)} {memory}".rstrip())
EOF
}

# run_game <rep>: our game, title then a run.
run_game() {
    label=kestro-blast
    local dir="$work/$label-$1"
    e2e_start_xvfb
    mkdir -p "$dir/snd"
    cp "$game" "$dir/kestro-blast"
    [ -d "$build/snd" ] && cp "$build"/snd/* "$dir/snd/"
    launch "$dir" "$work/home-$label" ./kestro-blast
    wait_picture "$dir" --onlyvisible --name '^KESTRO-BLAST$'
    echo "prog=$label rep=$1 state=start startup_ms=$startup" | tee -a "$work/figures"
    [ "$startup_only" = 1 ] && { stop_all; return; }
    sleep 2
    measure "$dir" title
    tap space
    sleep 1
    xdotool keydown z keydown Left
    sleep 2
    measure "$dir" play
    xdotool keyup z keyup Left
    stop_all
}

# run_other <rep>: the comparison, its menu then a game.
run_other() {
    label=comparison
    local dir="$work/$label-$1"
    e2e_start_xvfb
    # Word splitting is wanted: COMPARE_CMD is a command with its arguments.
    # shellcheck disable=SC2086
    launch "$dir" "$work/home-$label" $other
    wait_picture "$dir" --pid "$game_pid"
    echo "prog=$label rep=$1 state=start startup_ms=$startup" | tee -a "$work/figures"
    [ "$startup_only" = 1 ] && { stop_all; return; }
    sleep 2
    measure "$dir" title
    tap "$start_key"
    sleep 1
    xdotool keydown "$fire_key" keydown Left
    sleep 2
    measure "$dir" play
    xdotool keyup "$fire_key" keyup Left
    stop_all
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
    "Mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null)," \
    "LP_NUM_THREADS ${LP_NUM_THREADS:-unset}, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
first=1
[ "$startup_only" = 1 ] && first=0 # repetition 0: the uncounted warm-up
for rep in $(seq "$first" "$reps"); do
    run_game "$rep"
    run_other "$rep"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work/figures" "$startup_only" <<'EOF'
import statistics, sys
rows = [dict(f.split("=", 1) for f in line.split()) for line in open(sys.argv[1])]
rows = [r for r in rows if r["rep"] != "0"]
metrics = {"start": ["startup_ms"],
           "title": ["cores", "main", "xcores", "fps", "cpu_ms_frame", "cpu_ms_frame+x",
                     "swap_med_ms", "swap_p95_ms", "swap_p99_ms", "swaps_over_25ms"],
           "play": ["cores", "main", "xcores", "fps", "cpu_ms_frame", "cpu_ms_frame+x",
                    "swap_med_ms", "swap_p95_ms", "swap_p99_ms", "swaps_over_25ms",
                    "peak_rss_kb", "rss_kb"]}
if sys.argv[2] == "1":
    metrics = {"start": ["startup_ms"]}
def values(prog, state, m):
    return [(int(r["rep"]), float(r[m])) for r in rows
            if r["prog"] == prog and r["state"] == state and m in r]
def span(v):
    return f"{min(v):g} / {statistics.median(v):g} / {max(v):g}" if v else "-"
print("\n| state | figure | kestro-blast min / median / max | comparison min / median / max "
      "| ratio of medians | per-repetition ratios min / median / max |")
print("|---|---|---|---|---|---|")
for state, names in metrics.items():
    for m in names:
        a, b = values("kestro-blast", state, m), values("comparison", state, m)
        av, bv = [x for _, x in a], [x for _, x in b]
        ratio = f"{statistics.median(av) / statistics.median(bv):.2f}" if av and bv and statistics.median(bv) else "-"
        pairs = [x / dict(b)[r] for r, x in a if dict(b).get(r)]
        paired = " / ".join(f"{x:.2f}" for x in (min(pairs), statistics.median(pairs), max(pairs))) if pairs else "-"
        print(f"| {state} | {m} | {span(av)} | {span(bv)} | {ratio} | {paired} |")
EOF
