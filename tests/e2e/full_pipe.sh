#!/bin/bash
# The real game with standard output and error on one pipe shrunk to a
# single page that nobody reads, as a launcher that captures the output and
# never drains it; hit.wav is missing, so a message goes there too. The pipe
# starts nearly full, so within a few report lines nothing more fits. From
# then on, for at least 60 s, the game must keep its pace while a run is
# played (SPACE, Z held), then leave the run with ESC and quit with a fresh
# ESC, status 0. A blocking write would stop it at the first line that does
# not fit.
# The pipe itself shows nothing while it is full, so strace records the
# game's write calls: every report line the game tries to write, with its
# updates of the past second, and what the write returned. Only write calls
# are traced (seccomp), one a second, so the game runs at its own pace.
# Usage: bash full_pipe.sh <build_dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh" "${1:-}"
e2e_require cc strace
cc -O1 -o "$work/full_pipe" "$here/full_pipe.c" || fail "cannot build full_pipe"
e2e_scratch_home
# Mesa's shader cache writes from other threads: keep it out of the trace.
export MESA_SHADER_CACHE_DISABLE=true
e2e_start_xvfb

window_s=60 # seconds watched once the pipe is full
prefill=3900
dir="$work/game"
e2e_prepare "$dir"
rm "$dir/snd/hit.wav"
trace="$work/trace"
(cd "$dir" && exec timeout -s KILL $((window_s + 120)) "$work/full_pipe" "$prefill" "$work/pipe" \
    strace -f -qq --seccomp-bpf -ttt -y -s 512 -e trace=write -o "$trace" ./kestro-blast) \
    >"$work/out" 2>"$work/err" &
game_pid=$!

report_pattern='"fps [0-9]+, draw[0-9]+, [0-9]+sec, toal [0-9]+sec\\n"'
# The game's report writes, one a line: "<time> <updates> <play seconds>
# <report number> <result>", result being the bytes written or EAGAIN.
reports() {
    grep -E "write\\([0-9]+<[^>]*>+, $report_pattern" "$trace" 2>/dev/null |
        sed -nE 's/^ *[0-9]+ +([0-9.]+) write\(.*"fps ([0-9]+), draw[0-9]+, ([0-9]+)sec, toal ([0-9]+)sec\\n", [0-9]+\) += (-1 ([A-Z]+)|([0-9]+)).*/\1 \2 \3 \4 \6\7/p'
}
last_number() { reports | tail -n1 | awk '{ print $4 }'; }
# wait_reports <what> <awk condition on a report> [limit]: waits up to
# limit seconds (default 30) for a report that meets it.
wait_reports() {
    local what=$1 condition=$2 limit=${3:-30} deadline
    deadline=$((SECONDS + limit))
    until reports | awk "$condition { found = 1 } END { exit !found }"; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended before $what"
        [ "$SECONDS" -lt "$deadline" ] || fail "no report line for $what within $limit s: $(reports | tail -n3)"
        sleep 0.1
    done
}
next_report() { wait_reports "$1" "\$4 > $(last_number)"; }

wait_reports "the title" 1
e2e_find_window
xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
# Held until the game shows the run: a loaded machine may deliver a short
# press and its release between two updates, which then count for one update
# only.
xdotool keydown space keydown z || fail "xdotool keydown space z"
wait_reports "a run" '$3 > 0'
xdotool keyup space || fail "xdotool keyup space"
wait_reports "the pipe filling up" '$5 == "EAGAIN"'
full_at=$(reports | awk '$5 == "EAGAIN" { print $1; exit }')
wait_reports "$window_s s with the pipe full" "\$1 >= $full_at + $window_s" $((window_s + 30))
xdotool keyup z || fail "xdotool keyup z"

# ESC held through two report lines (back to the title from the run or its
# result screen, and held there it does not quit), released, pressed again.
xdotool keydown Escape || fail "xdotool keydown Escape"
next_report "ESC in the run"
next_report "ESC held on the title"
xdotool keyup Escape || fail "xdotool keyup Escape"
next_report "ESC released"
kill -0 "$game_pid" 2>/dev/null || fail "the ESC in the run quit the game"
e2e_key Escape
e2e_wait_exit
[ "$status" = 0 ] || fail "exit status ${status:-none (still running)}"

# Every write of the main thread came back: strace splits a call that
# another thread interrupts into "<unfinished ...>" and "<... resumed>".
main_pid=$(grep -m1 '"fps ' "$trace" | awk '{ print $1 }') # the report lines' thread
split=$(awk -v p="$main_pid" '$1 == p && / write\(/ && /<unfinished \.\.\.>$/' "$trace" | grep -c '')
back=$(awk -v p="$main_pid" '$1 == p && /<\.\.\. write resumed>/' "$trace" | grep -c '')
[ "$split" = "$back" ] || fail "$((split - back)) write calls of the game never came back"
# The watched window: the game made its reports to the end of it (a loop
# stopped in a write makes none), and none of them was written: the pipe
# stayed full.
window=$(reports | awk -v a="$full_at" -v w="$window_s" '$1 >= a && $1 <= a + w')
read -r count written gap fps_min fps_mean fps_max < <(awk -v a="$full_at" '
    { n++; if ($5 != "EAGAIN") w++; g = $1 - (n == 1 ? a : t); if (g > gap) gap = g; t = $1
      s += $2; if (n == 1 || $2 < lo) lo = $2; if ($2 > hi) hi = $2 }
    END { printf "%d %d %.1f %d %.1f %d\n", n, w, gap, lo, s / n, hi }' <<<"$window")
[ "$written" = 0 ] || fail "$written report lines were written into a pipe that was full"
# The pipe holds the launcher's lines, then whole lines of the game's.
[ "$(head -c "$prefill" "$work/pipe" | tr -d '#\n')" = "" ] || fail "the launcher's lines were overwritten"
kept=$(tail -c +$((prefill + 1)) "$work/pipe")
torn=$(grep -vE '^(fps [0-9]+, draw[0-9]+, [0-9]+sec, toal [0-9]+sec|.*/hit\.wav: .*|kestro-blast: .*)$' <<<"$kept")
[ -z "$torn" ] || fail "the pipe holds torn lines: $torn"
[ "$(tail -c1 "$work/pipe" | od -An -c | tr -d ' ')" = '\n' ] || fail "the pipe ends inside a line"
echo "pipe full $(awk -v a="$full_at" -v b="$(reports | head -n1 | awk '{ print $1 }')" 'BEGIN { printf "%.0f", a - b }') s after the first report line; it kept $(grep -c '^fps' <<<"$kept") report lines and $(grep -c 'hit\.wav' <<<"$kept") message"
echo "$window_s s with the pipe full: $count report lines, all dropped, the longest gap between two ${gap} s"
echo "updates per second: min $fps_min, mean $fps_mean, max $fps_max; second by second: $(awk '{ printf "%s ", $2 }' <<<"$window")"
echo "PASS: the game kept its pace with its output pipe full and quit with status 0"
