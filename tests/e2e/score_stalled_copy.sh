#!/bin/bash
# A copy of the game held up inside its save must not undo another copy's
# record. Copy A (a headless runner's start-up save) reads score.dat
# ("100 0 0 0"), writes its merge and is stopped by SIGSTOP in the fsync of
# its temporary file, holding the folder's lock. Copy B finishes a run worth
# 6850 in slot 0: it waits out the lock's patience, saves without it
# ("6850 0 0 0"), and ends. Then A goes on: its out-of-date merge must not
# replace B's file. Both ways of being held up are tried: stopped (Ctrl-Z,
# here strace's SIGSTOP) and stalled (the same fsync slowed by a preloaded
# shim, as on a slow disk, until B has saved).
# Usage: bash score_stalled_copy.sh <build_dir>
set -u
source "$(dirname "$0")/lib/session.sh" "${1:-}"
sim="$build/kestro-sim"
[ -x "$sim" ] || fail "no runner at $sim"
e2e_require cc strace
cc -O1 -shared -fPIC -o "$work/slow_fsync.so" "$(dirname "$0")/slow_fsync.c" -ldl ||
    fail "cannot build slow_fsync.so"
e2e_scratch_home
export MESA_SHADER_CACHE_DISABLE=true
# No rasteriser worker: see score_copies.sh.
export LP_NUM_THREADS=0

before="100 0 0 0"
run_keys="$work/run.keys" # shot down with 6850 points in slot 0
printf '%s\n' "10 down space" "12 up space" "20 down up" "40 down z" >"$run_keys"
record="6850 0 0 0"

# The copies' process ids (a traced copy's tracer too) while not yet reaped:
# only those are still ours to kill.
a="" b="" a_tracer="" b_tracer=""
end_copies() {
    local p
    for p in $a $b $a_tracer $b_tracer; do kill -KILL "$p" 2>/dev/null; done
    e2e_cleanup
}
trap end_copies EXIT

# tracee <tracer pid>: the traced runner's process id, once it exists.
tracee() {
    ps -o pid= --ppid "$1" | head -n1 | tr -d ' '
}

# stopped <tracer pid> <trace log>: whether the runner sits stopped by the
# trace's SIGSTOP.
stopped() {
    local t
    t=$(tracee "$1")
    [ -n "$t" ] && [ "$(awk '{ print $3 }' "/proc/$t/stat" 2>/dev/null)" = t ] &&
        grep -q -- '--- stopped by SIGSTOP ---' "$2"
}

# wait_until <what> <command...>: polls the command every 0.1 s for up to
# 240 s (the runners share the machine with other tests).
wait_until() {
    local what=$1 deadline=$((SECONDS + 240))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$what"
        sleep 0.1
    done
}

reap() { # pid name
    local status=0
    wait "$1" || status=$?
    [ "$status" = 0 ] || fail "copy $2 ended with status $status: $(tail -n3 "$work/$2.out")"
}

for way in stopped stalled; do
    data="$work/$way"
    mkdir -p "$data"
    # shellcheck disable=SC2086
    e2e_write_scores "$data/score.dat" $before

    # B plays its run and is held just before its save (its third access()
    # to score.dat; the start-up save makes two), as in score_copies.sh.
    strace -qq -P "$data/score.dat" -e trace=access -e inject=access:signal=SIGSTOP:when=3 \
        -o "$work/B.trace" "$sim" --data "$data" --keys "$run_keys" --until title \
        --frames 8000 --no-pixels >"$work/B.out" 2>&1 &
    b_tracer=$!
    wait_until "$way: copy B never reached its save" stopped "$b_tracer" "$work/B.trace"
    b=$(tracee "$b_tracer")
    [ "$(e2e_scores "$data/score.dat")" = "$before" ] || fail "$way: B saved before it was let go"

    # A's start-up save, held in the fsync of its merge.
    if [ "$way" = stopped ]; then
        strace -qq -e trace=fsync -e inject=fsync:signal=SIGSTOP:when=1 -o "$work/A.trace" \
            "$sim" --data "$data" --frames 1 --no-pixels >"$work/A.out" 2>&1 &
        a_tracer=$!
        wait_until "$way: copy A never stopped in its save" stopped "$a_tracer" "$work/A.trace"
        a=$(tracee "$a_tracer")
    else
        # The sanitizer tree's runtime must come first among the libraries
        # unless told that the shim before it is fine.
        SLOW_FSYNC_ENTERED="$work/entered" SLOW_FSYNC_RELEASE="$work/release" \
            LD_PRELOAD="$work/slow_fsync.so" \
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
            "$sim" --data "$data" --frames 1 --no-pixels >"$work/A.out" 2>&1 &
        a_tracer=$!
        a=$a_tracer
        wait_until "$way: copy A never reached its fsync" test -e "$work/entered"
    fi
    ls "$data"/score.dat.*.tmp >/dev/null 2>&1 || fail "$way: A holds no merge of its own"

    kill -CONT "$b"
    reap "$b_tracer" B
    b="" b_tracer=""
    got=$(e2e_scores "$data/score.dat")
    [ "$got" = "$record" ] || fail "$way: B's save left '$got', expected '$record'"
    # B saved while A was held up; now A goes on.
    if [ "$way" = stopped ]; then
        stopped "$a_tracer" "$work/A.trace" || fail "$way: A was no longer stopped"
        kill -CONT "$a"
    else
        : >"$work/release"
    fi
    reap "$a_tracer" A
    a="" a_tracer=""
    got=$(e2e_scores "$data/score.dat")
    [ "$got" = "$record" ] || fail "$way: once A went on, score.dat holds '$got', expected '$record'"
    # B's run is kept as replays beside score.dat.
    leftovers=$(find "$data" -mindepth 1 ! -name score.dat ! -name snd ! -name '*.replay')
    [ -z "$leftovers" ] || fail "$way: files left beside score.dat: $leftovers"
    echo "$way copy: $before -> $record kept after the held-up save went on"
done
echo "PASS: a copy held up in its save never put back an out-of-date merge"
