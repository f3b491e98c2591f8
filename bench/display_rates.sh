#!/bin/bash
# Updates and draws per second and CPU use of the real game under Xvfb in a
# run, at 640x480, 1280x960 and fullscreen 1920x1080, for each render_scale;
# then the headless runner's draw time per frame at each size. Cores are
# (utime + stime) of all threads / wall time from /proc/<pid>/stat; workers
# are the game's llvmpipe threads. SIZES and SCALES choose a subset.
# Usage: bash bench/display_rates.sh <build_dir> [seconds]
set -u
build=${1:?build directory}
seconds=${2:-6}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib/session.sh" "$build"
hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
settings="$XDG_CONFIG_HOME/kestro-blast/settings.ini"
mkdir -p "$(dirname "$settings")"

echo "machine: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)," \
    "Mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null)," \
    "LP_NUM_THREADS ${LP_NUM_THREADS:-unset}"
printf '%-10s %-7s %6s %6s %6s %7s\n' size scale fps draws cores workers
for size in ${SIZES:-640x480 1280x960 1920x1080}; do
    e2e_start_xvfb "$size"
    for scale in ${SCALES:-auto native 1 2 3}; do
        if [ "$size" = 1920x1080 ]; then
            printf 'render_scale = %s\nfullscreen = yes\n' "$scale" >"$settings"
        else
            printf 'render_scale = %s\nwindow = %s\n' "$scale" "$size" >"$settings"
        fi
        e2e_launch "$work/game" 0
        e2e_find_window
        e2e_wait_title
        xdotool windowfocus --sync "$window" 2>/dev/null
        e2e_key space
        e2e_wait_run "$size $scale"
        xdotool keydown z keydown Left
        sleep 1
        lines=$(grep -c '' "$work/out")
        t0=$(date +%s.%N)
        c0=$(ticks "$game_pid")
        sleep "$seconds"
        c1=$(ticks "$game_pid")
        workers=$(cat /proc/"$game_pid"/task/*/comm 2>/dev/null | grep -c '^llvmpipe')
        t1=$(date +%s.%N)
        xdotool keyup z keyup Left
        # The report lines of the measuring window, averaged.
        read -r fps draws < <(tail -n +"$((lines + 1))" "$work/out" | head -n "$((seconds - 1))" |
            sed -E 's/^fps ([0-9]+), draw([0-9]+),.*/\1 \2/' |
            awk '{ f += $1; d += $2; n++ } END { printf "%.1f %.1f\n", f / n, d / n }')
        cores=$(awk -v c="$((c1 - c0))" -v hz="$hz" -v a="$t0" -v b="$t1" \
            'BEGIN { printf "%.2f", c / hz / (b - a) }')
        printf '%-10s %-7s %6s %6s %6s %7s\n' "$size" "$scale" "$fps" "$draws" "$cores" "$workers"
        kill "$game_pid" 2>/dev/null
        wait "$game_pid" 2>/dev/null
        game_pid=""
    done
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done

echo "kestro-sim, fight.keys 900 frames: draw time per frame (ms, wall)"
mkdir -p "$work/sim"
for size in 640x480 1280x960 1920x1080; do
    for scale in native 1; do
        line=$("$build/kestro-sim" --keys "$here/../tests/sim/fight.keys" --frames 900 \
            --size "$size" --render-scale "$scale" --profile --data "$work/sim" | grep '^profile draw_mean' | sed 's/^profile //')
        printf '%-10s %-7s %s\n' "$size" "$scale" "$line"
    done
done
