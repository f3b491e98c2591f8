#!/bin/bash
# Copies of the game sharing one score.dat: headless runners (the real Game
# and its real save) with one --data folder. Every copy starts (and reads the
# file) before any of them ends its run; then they save their runs in a
# chosen order, each one only after the one before has finished. Two copies
# in both orders, three in every order: score.dat must end with the best of
# every slot, the records of runs and the ones the file held before.
# Each copy is held just before the save at the end of its run: strace,
# tracing its main thread and looking only at score.dat, stops it with
# SIGSTOP at its third access() to the file (the start-up save makes two:
# exists? writable?), before the save takes the folder's lock. SIGCONT lets
# it go on: the order is made that way.
# Usage: bash score_copies.sh <build_dir>
set -u
source "$(dirname "$0")/lib/session.sh" "${1:-}"
sim="$build/kestro-sim"
[ -x "$sim" ] || fail "no runner at $sim"
command -v strace >/dev/null || fail "missing strace"
e2e_scratch_home
export MESA_SHADER_CACHE_DISABLE=true
# No rasteriser worker (--no-pixels asks for none, unless this is set): each
# copy is one of the test's processors, and a worker could race Mesa's fence
# (see tools/kestro_sim_main.cpp).
export LP_NUM_THREADS=0

# The runs, each ending shot down ("GameOver"):
#   copy | keys | slot | score
runs=(
    "A|10 down space;12 up space;20 down up;40 down z|0|6850"
    "B|10 down space;12 up space;20 down right;34 up right;40 down z;210 down up|0|4430"
    "C|10 down space;12 up space;20 down left;34 up left;40 down z;210 down up|2|4730"
)
before=(0 777 0 999) # on the disk before any copy starts
declare -A keys_of slot_of score_of
for row in "${runs[@]}"; do
    IFS='|' read -r copy script slot score <<<"$row"
    keys_of[$copy]="$work/$copy.keys"
    tr ';' '\n' <<<"$script" >"${keys_of[$copy]}"
    slot_of[$copy]=$slot
    score_of[$copy]=$score
done

# expected <copies>: the four slots once those copies have all saved.
expected() {
    local best=("${before[@]}") c
    for c in $(fold -w1 <<<"$1"); do
        [ "${score_of[$c]}" -gt "${best[${slot_of[$c]}]}" ] && best[${slot_of[$c]}]=${score_of[$c]}
    done
    echo "${best[*]}"
}

declare -A tracer_of tracee_of
# start_copy <scenario> <copy>: starts the copy under strace.
start_copy() {
    local data="$work/$1/data" log="$work/$1/$2"
    strace -qq -P "$data/score.dat" -e trace=access \
        -e inject=access:signal=SIGSTOP:when=3 -o "$log.trace" \
        "$sim" --data "$data" --keys "${keys_of[$2]}" --until title --frames 8000 --no-pixels >"$log.out" 2>&1 &
    tracer_of[$1$2]=$!
}

# held <scenario> <copy>: whether the copy is stopped at its run's save.
held() {
    local tracee
    tracee=$(ps -o pid= --ppid "${tracer_of[$1$2]}" | head -n1 | tr -d ' ')
    [ -n "$tracee" ] || return 1
    [ "$(awk '{ print $3 }' "/proc/$tracee/stat" 2>/dev/null)" = t ] || return 1
    grep -q -- '--- stopped by SIGSTOP ---' "$work/$1/$2.trace" || return 1
    [ "$(grep -c 'access(' "$work/$1/$2.trace")" = 3 ] || return 1
    tracee_of[$1$2]=$tracee
}

# ended <scenario> <copy>: reaps a copy that has ended and forgets its
# process ids, which the system may soon give to another program (ids wrap
# at 32768 here, within minutes on a busy machine); sets $status. Not in a
# subshell: only this shell can wait for its children.
ended() {
    status=0
    wait "${tracer_of[$1$2]}" || status=$?
    unset "tracer_of[$1$2]" "tracee_of[$1$2]"
}

# release <scenario> <copy>: lets the copy save and finish its run.
release() {
    kill -CONT "${tracee_of[$1$2]}"
    ended "$1" "$2"
    [ "$status" = 0 ] || fail "$1: copy $2 ended with status $status"
}

# Held copies are ended with the script, whatever happens; only copies not
# yet reaped are still ours to kill.
end_copies() {
    local k
    for k in "${!tracee_of[@]}"; do kill -KILL "${tracee_of[$k]}" 2>/dev/null; done
    for k in "${!tracer_of[@]}"; do kill -KILL "${tracer_of[$k]}" 2>/dev/null; done
    e2e_cleanup
}
trap end_copies EXIT

# The scenarios, each an order of saves, run two at a time (up to six
# copies at once).
scenarios=(AC CA ABC ACB BAC BCA CAB CBA)
run_batch() { # scenario...
    local s c deadline
    for s in "$@"; do
        mkdir -p "$work/$s/data"
        # shellcheck disable=SC2086
        e2e_write_scores "$work/$s/data/score.dat" ${before[*]}
        for c in $(fold -w1 <<<"$s"); do start_copy "$s" "$c"; done
    done
    # Every copy plays its run and stops at its save (about 3300 updates).
    deadline=$((SECONDS + 240))
    for s in "$@"; do
        for c in $(fold -w1 <<<"$s"); do
            until held "$s" "$c"; do
                if ! kill -0 "${tracer_of[$s$c]}" 2>/dev/null; then
                    ended "$s" "$c"
                    fail "$s: copy $c ended (status $status) before its save: $(tail -n3 "$work/$s/$c.out")"
                fi
                [ "$SECONDS" -lt "$deadline" ] || fail "$s: copy $c never reached its save"
                sleep 0.2
            done
        done
    done
    for s in "$@"; do
        [ "$(e2e_scores "$work/$s/data/score.dat")" = "${before[*]}" ] ||
            fail "$s: score.dat changed before any run's save: $(e2e_scores "$work/$s/data/score.dat")"
        for c in $(fold -w1 <<<"$s"); do
            release "$s" "$c"
            grep -q "^summary state=Title .* score=${score_of[$c]} " "$work/$s/$c.out" ||
                fail "$s: copy $c's run did not end as expected: $(grep '^summary' "$work/$s/$c.out")"
        done
        want=$(expected "$s")
        got=$(e2e_scores "$work/$s/data/score.dat")
        [ "$got" = "$want" ] || fail "$s: saved in that order, score.dat holds '$got', expected '$want'"
        # The runs' replays are kept beside score.dat too.
        leftovers=$(find "$work/$s/data" -mindepth 1 ! -name score.dat ! -name snd ! -name '*.replay')
        [ -z "$leftovers" ] || fail "$s: files left beside score.dat: $leftovers"
        echo "saved in the order $s: $got"
    done
}
for ((i = 0; i < ${#scenarios[@]}; i += 2)); do
    run_batch "${scenarios[@]:i:2}"
done
echo "PASS: two and three copies sharing score.dat kept every record in every order"
