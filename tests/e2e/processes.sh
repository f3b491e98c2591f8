#!/bin/bash
# The game's own processes: starting the pads (with no message bus to find, as
# for a player logged in without one) starts no process beside the game's
# threads, so nothing is left behind holding its display connection or its
# output once it has quit; and a game ended by a signal names the signal and
# the process that sent it on standard error, then ends with the signal's
# status.
# Usage: bash processes.sh <build_dir>
set -u
source "$(dirname "$0")/lib/session.sh" "${1:-}"
e2e_require strace
e2e_scratch_home
e2e_start_xvfb
e2e_prepare "$work/game"
mkdir -p -m 700 "$work/run"
# A loaded machine may take minutes to start the instrumented game under strace.
e2e_time_limit=280
no_bus=(env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/run")

# --- 1. No process but the game's threads --------------------------------
trace="$work/trace"
e2e_start "$work/game" "${no_bus[@]}" strace -f -qq --seccomp-bpf \
    -e trace=fork,vfork,clone,clone3 -o "$trace"
e2e_wait_title 240
started_process() { grep -E '(^[0-9]+ +(fork|vfork)\()|clone3?\(' "$trace" | grep -v CLONE_THREAD; }
# The game: the child of strace, the child of the time limit (e2e_start).
game=$(pgrep -P "$(pgrep -P "$game_pid" | head -n1)" -x kestro-blast)
[ -n "$game" ] || fail "no game process under $game_pid"
# The pads start after the first title frame on a thread named kestro-pads,
# which loads the gamepad library first: once the library is mapped and no
# such thread is left, the start has ended.
pads_done() {
    grep -q 'libSDL2-2\.0\.so\.0' "/proc/$game/maps" 2>/dev/null &&
        ! grep -qx kestro-pads /proc/"$game"/task/*/comm 2>/dev/null
}
for _ in $(seq 1800); do
    forks=$(started_process)
    [ -z "$forks" ] || fail "the game started a process: $forks"
    pads_done && break
    kill -0 "$game" 2>/dev/null || fail "the game ended before its pads had started"
    sleep 0.1
done
pads_done || {
    e2e_dump_stacks
    fail "the pad start never ended"
}
e2e_quit "quit after the pads started"
forks=$(started_process)
[ -z "$forks" ] || fail "the game started a process: $forks"
left=$(e2e_output_holders)
[ -z "$left" ] || fail "processes still hold the game's output after it quit: $left"
threads=$(grep -c 'CLONE_THREAD' "$trace")

# --- 2. A signal names itself and its sender -------------------------------
e2e_start "$work/game" "${no_bus[@]}"
e2e_wait_title 240
# The game is the child of the time limit's process (e2e_start).
game=$(pgrep -P "$game_pid" -x kestro-blast)
[ -n "$game" ] || fail "no game process under $game_pid"
kill -TERM "$game"
e2e_wait_exit
[ -n "$status" ] || fail "SIGTERM: the game did not end"
[ "$status" = 143 ] || fail "SIGTERM: exit status $status, not 143"
expected="kestro-blast: ended by signal 15 (SIGTERM) from process $$"
grep -qxF "$expected" "$work/err" || fail "SIGTERM: no line '$expected' on standard error"

echo "PASS: $threads threads and no other process started; SIGTERM from $$ named; status 143"
