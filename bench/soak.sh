#!/usr/bin/env bash
# Soak: the pilot plays runs back to back for 200,000 frames and more under
# AddressSanitizer with leak checking, then a shorter run of restarts under
# valgrind memcheck. Builds nothing; prints one line per run and a verdict.
#
# Usage: bash bench/soak.sh [sanitizer-build] [release-build]
#   defaults build-sanitize and build; environment:
#   SOAK_GAMES (24: three turns of the 8-run rotation, 210,388 frames),
#   SOAK_MIN_FRAMES (200000), SOAK_ASAN and SOAK_VALGRIND (1; 0 skips that part).
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
asan_build=${1:-$here/build-sanitize}
release_build=${2:-$here/build}
games=${SOAK_GAMES:-24}
min_frames=${SOAK_MIN_FRAMES:-200000}
work=$(mktemp -d /tmp/kestro-soak.XXXXXX)
trap 'rm -rf "$work"' EXIT
verdict=0
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }

for sim in "$asan_build/kestro-sim" "$release_build/kestro-sim"; do
  [ -x "$sim" ] || { echo "soak: no $sim (build it first)"; exit 2; }
done

if [ "${SOAK_ASAN:-1}" != 0 ]; then
  echo "== ASan + UBSan + LeakSanitizer: --pilot cycle --games $games ($asan_build)"
  export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:alloc_dealloc_mismatch=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  supp=$here/tests/sim/lsan.supp
  [ -f "$supp" ] && export LSAN_OPTIONS=suppressions=$supp:print_suppressions=1
  start=$(date +%s)
  nice "$asan_build/kestro-sim" --pilot cycle --games "$games" >"$work/asan.out" 2>"$work/asan.err"
  rc=$?
  seconds=$(($(date +%s) - start))
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
  grep '^game ' "$work/asan.out"
  s=$(grep '^summary ' "$work/asan.out" | tail -n 1)
  echo "$s"
  frames=$(field frames "$s")
  played=$(grep -c '^game ' "$work/asan.out")
  clears=$(grep -c ' end=GameClear ' "$work/asan.out")
  overs=$(grep -c ' end=GameOver ' "$work/asan.out")
  echo "asan: exit $rc, $played runs ($clears GameClear, $overs GameOver), ${frames:-0} frames, ${seconds} s"
  if [ "$rc" -ne 0 ] || grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error' "$work/asan.err"; then
    echo "asan: FAIL"
    grep -E -A 30 'ERROR: (Address|Leak)Sanitizer|runtime error' "$work/asan.err" | head -n 60
    verdict=1
  elif [ "$played" -ne "$games" ] || [ "${frames:-0}" -lt "$min_frames" ] ||
    [ "$clears" -eq 0 ] || [ "$overs" -eq 0 ]; then
    echo "asan: FAIL: expected $games runs of both endings over at least $min_frames frames"
    verdict=1
  else
    echo "asan: PASS (no error, no leak)"
fi
# Resident memory after the first run against the highest after a later one.
awk '/^game /{ for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
       if (v["n"] == 1) first = v["rss_kb"]; else if (v["rss_kb"] > later) later = v["rss_kb"] }
     END { if (first && later) printf "asan: rss after run 1 %.1f MB, highest after a later run %.1f MB (%+.1f MB)\n",
             first / 1024, later / 1024, (later - first) / 1024 }' "$work/asan.out"
fi

if [ "${SOAK_VALGRIND:-1}" != 0 ]; then
  echo "== valgrind memcheck: three runs left mid-fight ($release_build)"
  start=$(date +%s)
  # llvmpipe on the main thread: valgrind runs threads one at a time anyway.
  LP_NUM_THREADS=0 nice valgrind --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --suppressions="$here/tests/sim/valgrind.supp" --error-exitcode=99 "$release_build/kestro-sim" --keys "$here/tests/sim/restarts.keys" \
    --frames 1300 --games 3 >"$work/vg.out" 2>"$work/vg.err"
  rc=$?
  seconds=$(($(date +%s) - start))
  grep -E '^(game|summary) ' "$work/vg.out"
  grep -E 'ERROR SUMMARY|(definitely|indirectly|possibly) lost:|still reachable:' "$work/vg.err" |
    sed 's/^==[0-9]*== */valgrind: /'
  echo "valgrind: exit $rc, ${seconds} s"
  if [ "$rc" -ne 0 ] || ! grep -q 'ERROR SUMMARY: 0 errors' "$work/vg.err" ||
    [ "$(grep -c '^game ' "$work/vg.out")" -ne 3 ]; then
    echo "valgrind: FAIL"
    grep -B 2 -A 20 -E 'Invalid|uninitialised|definitely lost in|indirectly lost in' "$work/vg.err" |
      head -n 80
    verdict=1
  else
    echo "valgrind: PASS (no error, nothing definitely or indirectly lost)"
  fi
fi

[ "$verdict" -eq 0 ] && echo "soak: PASS" || echo "soak: FAIL"
exit "$verdict"
