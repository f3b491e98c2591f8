#!/bin/bash
# score.dat under SIGKILL: the headless runner (the real Game and its real
# save) is killed just before each system call of a save and just after it,
# from taking the folder's lock and reading the file again for the merge
# with other copies' records to the replace and the lock's release, then at
# random moments while strace stretches the save out. score.dat must
# always hold exactly the old or exactly the new 16 bytes, and the next start
# must read it. A killed save may leave its score.dat.<pid>.tmp behind; the
# script prints what each kill left.
# Usage: bash score_crash.sh <build_dir>
set -u
source "$(dirname "$0")/lib/session.sh" "${1:-}"
sim="$build/kestro-sim"
keys="$(cd "$(dirname "$0")/../sim" && pwd)/fuel_death.keys"
[ -x "$sim" ] || fail "no runner at $sim"
command -v strace >/dev/null || fail "missing strace"
e2e_scratch_home
# Mesa's shader cache renames files of its own: keep it out of the counts.
export MESA_SHADER_CACHE_DISABLE=true
data="$work/data"
mkdir -p "$data"

# Start-up reads the old file and writes it back with slot 0 raised from -5
# to the run's score 0 (the run of fuel_death.keys would then raise slot 2).
old="-5 11 -7 13"
new="0 11 -7 13"

reset_data() {
    rm -rf "$data"
    mkdir -p "$data"
    # shellcheck disable=SC2086
    e2e_write_scores "$data/score.dat" $old
}

leftovers() {
    local f out=""
    for f in "$data"/score.dat.*.tmp; do
        [ -e "$f" ] && out="$out ${f##*/}($(stat -c %s "$f") bytes)"
    done
    echo "${out:- none}"
}

# The next start must read what the kill left: it writes back what it read,
# so old and new both come back as new.
check_next_start() { # label
    "$sim" --data "$data" --frames 1 >"$work/next.out" 2>&1 || fail "$1: next start failed: $(cat "$work/next.out")"
    [ "$(e2e_scores "$data/score.dat")" = "$new" ] ||
        fail "$1: the next start read $(e2e_scores "$data/score.dat"), not the saved scores"
}

# The main thread's system calls around the start-up save, from a dry run.
reset_data
strace -f -qq -y -o "$work/dry.log" "$sim" --data "$data" --frames 1 >/dev/null ||
    fail "dry run under strace failed"
# strace pads the process id on the left; the first line is the main thread's.
main_calls() { # log
    local pid
    pid=$(awk '{ print $1; exit }' "$1")
    awk -v p="$pid" '$1 == p && $2 !~ /^(<\.\.\.|\+\+\+)/' "$1" | sed -E 's/^ *[0-9]+ +//'
}
main_calls "$work/dry.log" >"$work/calls"
# The main thread's last call was entered and never returned (printed either
# whole or, when other threads interleave, unfinished).
killed_on() { # name, last call
    [[ "$2" == "$1("*" = ?" || "$2" == "$1("*"<unfinished ...>" ]]
}
open_line=$(grep -n 'score\.dat\.[0-9]*\.tmp", O_WRONLY' "$work/calls" | head -n1 | cut -d: -f1)
[ -n "$open_line" ] || fail "the dry run made no save"
rename_line=$(grep -n '^renameat2(.*score\.dat\.[0-9]*\.tmp' "$work/calls" | head -n1 | cut -d: -f1)
[ -n "$rename_line" ] || fail "the dry run's save has no rename"
# The merge: the folder opened and locked, score.dat read again, before the
# temporary file; the lock's descriptor closed after the rename.
lock_line=$(grep -n '^flock(.*LOCK_EX' "$work/calls" | head -n1 | cut -d: -f1)
[ -n "$lock_line" ] && [ "$lock_line" -lt "$open_line" ] || fail "the save takes no lock before its temp file"
merge_line=$((lock_line - 1))
sed -n "${merge_line}p" "$work/calls" | grep -q '^openat(.*O_DIRECTORY' ||
    fail "the lock is not on a folder: $(sed -n "${merge_line}p" "$work/calls")"
lock_fd=$(sed -n "${lock_line}p" "$work/calls" | sed -E 's/^flock\(([0-9]+).*/\1/')
sed -n "${lock_line},${open_line}p" "$work/calls" | grep -q '^read([0-9]*<[^>]*/score\.dat>, .* = 16$' ||
    fail "the save does not read score.dat again under the lock"
release_line=$(awk -v from="$rename_line" -v fd="$lock_fd" \
    'NR > from && index($0, "close(" fd "<") == 1 { print NR; exit }' "$work/calls")
[ -n "$release_line" ] || fail "the lock is never released"
# Between them: the write of all 16 bytes, fsync and close, on the temporary file.
save_calls=$(sed -n "${open_line},${rename_line}p" "$work/calls" | sed -E 's/\(.*//' | tr '\n' ' ')
for want in "write([0-9]*<[^>]*tmp>, .*, 16) = 16" "fsync([0-9]*<[^>]*tmp>) = 0" "close([0-9]*<[^>]*tmp>) = 0"; do
    sed -n "${open_line},${rename_line}p" "$work/calls" | grep -q "^$want" || fail "the save lacks $want: $save_calls"
done

name_of() { sed -n "${1}p" "$work/calls" | sed -E 's/\(.*//'; }
# Which invocation of its system call line $1 is; strace counts per call name.
ordinal_of() {
    local name
    name=$(name_of "$1")
    head -n "$1" "$work/calls" | grep -c "^$name("
}

# Every call from the one before the save opens the folder for its lock to
# the one after the lock's release is killed on entry, before it runs. Until
# the rename has run the file must be the old one, from then on the new one.
printf '%-34s %-12s %s\n' "killed on entering" "score.dat" "leftovers"
for line in $(seq $((merge_line - 1)) $((release_line + 1))); do
    name=$(name_of "$line")
    k=$(ordinal_of "$line")
    label="$name #$k"
    case $line in
    $((merge_line - 1))) label="$label (before the save)" ;;
    "$merge_line") label="$label (the folder, for the lock)" ;;
    "$lock_line") label="$label (the lock)" ;;
    "$open_line") label="$label (the temp file)" ;;
    "$rename_line") label="$label (the replace)" ;;
    "$release_line") label="$label (the lock's release)" ;;
    $((release_line + 1))) label="$label (after the save)" ;;
    esac
    reset_data
    # In a subshell, so the shell's "Killed" notice goes nowhere.
    (strace -f -qq -y -o "$work/kill.log" -e trace="openat,flock,read,write,fsync,close,renameat2,$name" \
        -e inject="$name:signal=KILL:when=$k" "$sim" --data "$data" --frames 1 >/dev/null; exit $?) 2>/dev/null
    rc=$?
    [ "$rc" = 137 ] || fail "$label: runner ended with $rc, not by SIGKILL"
    # The kill must have landed on the intended call.
    last=$(main_calls "$work/kill.log" | tail -n1)
    killed_on "$name" "$last" || fail "$label: the kill did not land on that call: $last"
    if [ "$line" -le "$rename_line" ]; then expected=$old; else expected=$new; fi
    got=$(e2e_scores "$data/score.dat")
    [ "$got" = "$expected" ] || fail "$label: score.dat holds '$got', expected '$expected'"
    printf '%-34s %-12s %s\n' "$label" "$got" "$(leftovers)"
    check_next_start "$label"
done

# The save that ends a run, killed on its rename. strace here filters with
# seccomp, so that the run's drawing threads go untraced; a signal cannot be
# injected that way, so the rename is held on entry and killed from outside.
reset_data
strace -f -qq --seccomp-bpf -o "$work/run.log" -e trace=renameat2 \
    -e inject=renameat2:delay_enter=30s:when=2 "$sim" --data "$data" --keys "$keys" --until title --no-pixels \
    >/dev/null 2>&1 &
strace_pid=$!
held=""
for _ in $(seq 1200); do
    # The second rename has been entered and has not returned.
    if [ "$(grep -c 'renameat2(.*score\.dat' "$work/run.log" 2>/dev/null)" = 2 ] && ! tail -n1 "$work/run.log" | grep -q ' = '; then
        held=1
        break
    fi
    kill -0 "$strace_pid" 2>/dev/null || break
    sleep 0.1
done
tracee=$(ps -o pid= --ppid "$strace_pid" | head -n1 | tr -d ' ')
[ -n "$held" ] && [ -n "$tracee" ] || fail "run save: the run's rename was never reached: $(cat "$work/run.log")"
kill -KILL "$tracee"
# The runner stays stopped, its SIGKILL pending, while strace sleeps out the
# delay; ending strace releases it, and it dies before the rename runs.
kill -KILL "$strace_pid"
wait "$strace_pid" 2>/dev/null
for _ in $(seq 50); do
    [ -e "/proc/$tracee" ] && [ "$(awk '{ print $3 }' "/proc/$tracee/stat" 2>/dev/null)" != Z ] || break
    sleep 0.1
done
[ ! -e "/proc/$tracee" ] || [ "$(awk '{ print $3 }' "/proc/$tracee/stat" 2>/dev/null)" = Z ] ||
    fail "run save: the runner survived SIGKILL"
got=$(e2e_scores "$data/score.dat")
[ "$got" = "$new" ] || fail "run save killed at its rename: score.dat holds '$got', expected '$new'"
printf '%-34s %-12s %s\n' "renameat2 #2 (the run's save)" "$got" "$(leftovers)"
# The killed save's temporary file holds its whole merge, the run's own
# record included. The next save merges such a leftover once its process is
# gone or it is older than the lock's 0.5 s; the runner's process may linger
# as a zombie, so wait until the file is old enough, then the next start
# must keep the higher score of the file and the leftover in every slot.
leftover=$(ls "$data"/score.dat.*.tmp 2>/dev/null | head -n1)
[ -n "$leftover" ] && [ "$(stat -c %s "$leftover")" = 16 ] ||
    fail "run save: no whole temporary file left behind: $(leftovers)"
until awk -v now="$(date +%s.%N)" -v then="$(stat -c %.3Y "$leftover")" 'BEGIN { exit !(now - then > 0.6) }'; do
    sleep 0.1
done
run_record=$(e2e_scores "$leftover")
expected_next=$(paste -d' ' <(tr ' ' '\n' <<<"$got") <(tr ' ' '\n' <<<"$run_record") |
    awk '{ printf "%s%d", (NR > 1 ? " " : ""), ($1 + 0 > $2 + 0 ? $1 : $2) }')
"$sim" --data "$data" --frames 1 >"$work/next.out" 2>&1 || fail "run save: next start failed: $(cat "$work/next.out")"
[ "$(e2e_scores "$data/score.dat")" = "$expected_next" ] ||
    fail "run save: the next start read $(e2e_scores "$data/score.dat"), not $expected_next (the file and the run's leftover)"
! compgen -G "$data/score.dat.*.tmp" >/dev/null || fail "run save: the next start left$(leftovers)"

# Random kills while every call of the start-up save, from the lock on, is
# held up 80 ms on entry and the rename also on exit. The window is measured on one such run.
delays=()
for line in $(seq "$merge_line" "$rename_line"); do
    delays+=(-e "inject=$(name_of "$line"):delay_enter=80ms:when=$(ordinal_of "$line")")
done
delays+=(-e "inject=renameat2:delay_exit=80ms:when=1")
stretched() { # log file
    strace -f -qq -ttt -o "$1" -e trace=execve,openat,write,fsync,close,renameat2 "${delays[@]}" \
        "$sim" --data "$data" --frames 1 >/dev/null 2>&1 &
    strace_pid=$!
}
reset_data
stretched "$work/timing.log"
wait "$strace_pid" || fail "stretched run failed"
[ "$(e2e_scores "$data/score.dat")" = "$new" ] || fail "stretched run saved $(e2e_scores "$data/score.dat")"
t0=$(awk '/execve\(/ { print $2; exit }' "$work/timing.log")
# The save starts where it opens the data folder for its lock.
t_open=$(awk -v folder="\"$data/\"" 'index($0, folder) && /O_DIRECTORY/ { print $2; exit }' "$work/timing.log")
t_end=$(awk '/renameat2\(/ { t = $2 } END { print t }' "$work/timing.log")
[ -n "$t0" ] && [ -n "$t_open" ] && [ -n "$t_end" ] || fail "no save in the timing run"
read -r from to < <(awk -v a="$t0" -v b="$t_open" -v c="$t_end" \
    'BEGIN { printf "%d %d\n", (b - a) * 1000 - 30, (c - a) * 1000 + 80 }')
echo "random kills between ${from} and ${to} ms after the start (save at $(awk -v a="$t0" -v b="$t_open" 'BEGIN { printf "%d", (b - a) * 1000 }') ms)"
declare -A seen=()
inside=0
for _ in $(seq 16); do
    reset_data
    stretched /dev/null
    delay=$((from + RANDOM % (to - from + 1)))
    sleep "$(awk -v d="$delay" 'BEGIN { printf "%.3f", d / 1000 }')"
    tracee=$(ps -o pid= --ppid "$strace_pid" | head -n1 | tr -d ' ')
    [ -n "$tracee" ] && kill -KILL "$tracee" 2>/dev/null
    wait "$strace_pid" 2>/dev/null
    got=$(e2e_scores "$data/score.dat")
    [ "$got" = "$old" ] || [ "$got" = "$new" ] || fail "kill at ${delay} ms: score.dat holds '$got'"
    state="$([ "$got" = "$old" ] && echo old || echo new), leftovers:$(leftovers | sed -E 's/score\.dat\.[0-9]+\.tmp//g')"
    seen[$state]=$((${seen[$state]:-0} + 1))
    [[ "$state" == *bytes* ]] && inside=$((inside + 1))
    check_next_start "kill at ${delay} ms"
done
for state in "${!seen[@]}"; do echo "  ${seen[$state]} x $state"; done
# A loop whose kills all missed the save would prove nothing.
[ "$inside" -gt 0 ] || fail "no random kill landed between the temp file's creation and the rename"
echo "PASS: every kill left the old or the new score.dat, and the next start read it"
