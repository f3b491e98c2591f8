#!/bin/bash
# One bounded fuzz run from a fresh copy of the seeds: a crash, a leak, a
# sanitizer report, an input slower than 10 s or the memory limit fails it.
# usage: run_fuzz.sh <target> <seed folder> <work folder> <max_len> [seconds]
set -eu
target=$1 seeds=$2 work=$3 max_len=$4 seconds=${5:-60}
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$seeds"/* "$work/corpus/"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions="$(dirname "$0")/lsan.supp"
# -close_fd_mask=2: the game's own messages on standard error are dropped;
# libFuzzer and the sanitizers still report.
exec "$target" "$work/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len="$max_len" -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/artifacts/"
