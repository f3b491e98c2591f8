#!/bin/bash
# CPU use of the game on the title screen under a private Xvfb:
# (utime + stime) / wall time over a measuring window, from /proc/<pid>/stat.
# Usage: bash bench/title_cpu.sh <kestro-blast> [seconds]
set -u
game=${1:?path to kestro-blast}
seconds=${2:-10}
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
cp "$game" "$work/kestro-blast"
[ -d "$(dirname "$game")/snd" ] && cp -r "$(dirname "$game")/snd" "$work/snd"
"$work/kestro-blast" >"$work/out" 2>/dev/null &
pid=$!
sleep 2 # past start-up

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s.%N)
c0=$(ticks)
sleep "$seconds"
c1=$(ticks)
t1=$(date +%s.%N)
awk -v c="$((c1 - c0))" -v hz="$hz" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "title screen CPU: %.1f%% of one core over %.1f s\n", 100 * c / hz / (b - a), b - a }'
tail -n1 "$work/out"
kill "$pid" "$xvfb_pid" 2>/dev/null
wait 2>/dev/null
rm -rf "$work"
