#!/bin/bash
# Runs the whole test command (`make test`) several times in a row in a
# checkout while stress-ng keeps every core it may use busy, to show that the
# suite holds on a loaded machine; one line per run with its time and status.
# CORES pins the suite and the load to a set of cores (taskset syntax, e.g.
# 2-9), so other work on the machine can keep the rest; the default is all of
# them. LOAD=0 runs without stress-ng (e.g. CORES=0,1 for a two-core timing).
# Not part of `make test`.
# Usage: [CORES=list] [LOAD=workers] bash bench/suite_under_load.sh <checkout> [runs]
set -u
checkout=$(cd "${1:?checkout to run make test in}" && pwd)
runs=${2:-5}
cores=${CORES:-0-$(($(nproc --all) - 1))}
pin=(taskset -c "$cores")
count=$("${pin[@]}" nproc)
workers=${LOAD:-$count}
logs="$checkout/suite-under-load"
mkdir -p "$logs"

stress_pid=""
stop_stress() { [ -n "$stress_pid" ] && kill "$stress_pid" 2>/dev/null && wait "$stress_pid" 2>/dev/null; }
trap stop_stress EXIT
if [ "$workers" -gt 0 ]; then
    command -v stress-ng >/dev/null || { echo "stress-ng is not installed (apt-get install stress-ng)"; exit 2; }
    "${pin[@]}" stress-ng --cpu "$workers" --cpu-method all --quiet &
    stress_pid=$!
fi

echo "cores $cores ($count), stress-ng workers $workers, commit $(git -C "$checkout" rev-parse --short HEAD)," \
    "load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%F %H:%M') UTC"
failed=0
for run in $(seq 1 "$runs"); do
    start=$(date +%s)
    (cd "$checkout" && "${pin[@]}" make test) >"$logs/run$run.log" 2>&1
    status=$?
    seconds=$(($(date +%s) - start))
    [ "$status" = 0 ] || failed=$((failed + 1))
    printf 'run %d: status %d, %d min %02d s, load after %s (%s)\n' "$run" "$status" \
        $((seconds / 60)) $((seconds % 60)) "$(cut -d' ' -f1 /proc/loadavg)" "$logs/run$run.log"
done
[ "$failed" = 0 ]
