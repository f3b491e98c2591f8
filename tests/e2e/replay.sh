#!/bin/bash
# The real game under a private Xvfb keeps a run played with real key events
# as last-run.replay; the headless runner plays that file to the digest and
# score the game wrote in it; R on the title watches it to its end, as
# recorded, saving nothing; --replay FILE watches a file at the start, and a
# bad one is named in one line while the game stays on its title.
# Usage: bash replay.sh <build_dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh" "${1:-}"
sim="$build/kestro-sim"
[ -x "$sim" ] || fail "no kestro-sim in $build"
e2e_require od
e2e_start_xvfb
dir="$work/game"
kept="$dir/last-run.replay"

# wait_err <pattern> <seconds>: until standard error has a line matching it.
wait_err() {
    local deadline=$((SECONDS + $2))
    until grep -qE "$1" "$work/err" 2>/dev/null; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended waiting for '$1'"
        [ "$SECONDS" -lt "$deadline" ] || fail "no line '$1' within $2 s"
        sleep 0.05
    done
}
# launch [game options...]: the game from $dir, as e2e_launch does.
launch() {
    mkdir -p "$dir/snd"
    cp "$game" "$dir/kestro-blast"
    cp "$build"/snd/*.wav "$dir/snd/" 2>/dev/null
    : >"$work/out"
    : >"$work/err"
    (cd "$dir" && exec ./kestro-blast "$@" >"$work/out" 2>"$work/err") &
    game_pid=$!
    e2e_find_window
    e2e_wait_title
    xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
}
header_int() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }
header_digest() { od -An -t x8 -j 80 -N 8 "$1" | tr -d ' '; }

launch
# A run with the arrows and the gun, two seconds of play, left with ESC.
e2e_play_run "first run" Up z
for _ in $(seq 200); do
    [ "$(e2e_play_seconds)" -ge 3 ] 2>/dev/null && break
    sleep 0.05
done
e2e_key Right 0.3
e2e_leave_run "first run"
for _ in $(seq 100); do
    [ -s "$kept" ] && break
    sleep 0.05
done
[ -s "$kept" ] || fail "no last-run.replay after the run"
ls "$dir" | grep -q '^best-' && fail "an abandoned run was kept as a best: $(ls "$dir")"
updates=$(header_int "$kept" 60)
[ "$updates" -gt 120 ] || fail "the kept run holds $updates updates"

# The runner plays the game's file to the same end.
s=$(LP_NUM_THREADS=0 "$sim" --replay "$kept" --no-pixels --data "$work/sim" 2>"$work/sim.err") ||
    { cat "$work/sim.err"; fail "kestro-sim --replay of the game's run: status $?"; }
s=$(grep '^summary ' <<<"$s")
echo "game's run, replayed: $s"
[ "${s##* digest=}" = "$(header_digest "$kept")" ] || fail "digest ${s##* digest=}, the game wrote $(header_digest "$kept")"
grep -q " score=$(header_int "$kept" 64) " <<<"$s" || fail "score: $s, the game wrote $(header_int "$kept" 64)"

# R on the title watches it; F twice: four updates a frame. Nothing is saved.
cp "$dir/score.dat" "$work/score-before.dat"
e2e_key r
e2e_key f
e2e_key f
wait_err "replay $kept: played to its end" 60
grep -q "replay $kept: played to its end, $updates updates, .* as recorded" "$work/err" ||
    fail "the watched replay did not end as recorded: $(tail -n 2 "$work/err")"
cmp -s "$dir/score.dat" "$work/score-before.dat" || fail "watching changed score.dat"
[ "$(ls "$dir" | grep -c replay)" = 1 ] || fail "watching kept a replay: $(ls "$dir")"
e2e_wait_reports $(($(grep -c '' "$work/out") + 1)) || fail "the game stopped after the replay"
e2e_quit "after watching"

# --replay FILE at the start, then the title.
launch --replay "$kept"
wait_err "replay $kept: played to its end, .* as recorded" 60
e2e_quit "after --replay"

# A bad file: one line naming it and the fault; the title goes on.
head -c 40 "$kept" >"$work/cut.replay"
launch --replay "$work/cut.replay"
wait_err "replay $work/cut.replay: truncated: 40 bytes" 30
[ "$(grep -c replay "$work/err")" = 1 ] || fail "more than one line: $(cat "$work/err")"
e2e_wait_reports $(($(grep -c '' "$work/out") + 2)) || fail "the game did not stay on its title"
e2e_quit "after a bad file"
echo "ok: $updates updates kept, replayed by the runner and watched as recorded"
