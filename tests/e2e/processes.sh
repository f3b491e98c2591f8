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
e2e_start "$work/game" "${no_bus[@]}" strace -f -q --seccomp-bpf \
    -e trace=fork,vfork,clone,clone3,openat -e status=successful -o "$trace"
e2e_wait_title 240
# The pads start on a thread of their own after the first title frame: wait
# until the thread that loaded the gamepad library has ended.
pad_thread=""
started_process() { grep -E '(^[0-9]+ +(fork|vfork)\()|clone3?\(' "$trace" | grep -v CLONE_THREAD; }
for _ in $(seq 1800); do
    forks=$(started_process)
    [ -z "$forks" ] || fail "the game started a process: $forks"
    [ -n "$pad_thread" ] || pad_thread=$(grep -m1 'libSDL2-2\.0\.so\.0' "$trace" | awk '{print $1}')
    [ -n "$pad_thread" ] && grep -q "^$pad_thread +++ exited" "$trace" && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its pads had started"
    sleep 0.1
done
[ -n "$pad_thread" ] || fail "the game never loaded the gamepad library"
grep -q "^$pad_thread +++ exited" "$trace" || fail "the pad start (thread $pad_thread) never ended"
e2e_quit "quit after the pads started"
forks=$(started_process)
[ -z "$forks" ] || fail "the game started a process: $forks"
left=""
for fd in /proc/[0-9]*/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    [ "$target" = "$work/out" ] || [ "$target" = "$work/err" ] && left="$left ${fd%/fd/*}"
done
[ -z "$left" ] || fail "processes still hold the game's output after it quit:$left"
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
