#!/bin/bash
# The real game started with standard descriptors closed, as `game >&-` or a
# launcher that closes them: standard output closed; standard error closed
# with hit.wav missing (a message to write); input, output and error all
# closed. Each time the game must reach its title, play a run (SPACE, then Z
# held for a few seconds), return to the title with ESC and quit with a fresh
# ESC, status 0. Report lines and the message must never go into the
# display's socket (which would take a closed descriptor's number): where
# their descriptor is closed they go to /dev/null, elsewhere they keep
# coming. strace records the game's write calls only, so the report lines
# show even where they lead nowhere.
# Usage: bash closed_outputs.sh <build_dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh" "${1:-}"
e2e_require strace
e2e_scratch_home
e2e_start_xvfb

report_pattern='"fps [0-9]+, draw[0-9]+, [0-9]+sec, toal [0-9]+sec\\n"'
# The report lines the game wrote or tried to write, from its trace.
report_writes() { grep -E "write\\([0-9]+<[^>]*>+, $report_pattern" "$trace" 2>/dev/null; }

last_toal() { report_writes | tail -n1 | sed -E 's/.*toal ([0-9]+)sec.*/\1/'; }

# next_report <what>: waits for the report line after the last one seen.
next_report() { wait_report "$1" "toal $(($(last_toal) + 1))sec"; }

# wait_report <what> <extended regex>: waits up to 30 s for a report write
# whose line matches.
wait_report() {
    local deadline=$((SECONDS + 30))
    until report_writes | grep -qE "$2"; do
        kill -0 "$game_pid" 2>/dev/null || fail "$name: the game ended before $1"
        [ "$SECONDS" -lt "$deadline" ] || fail "$name: no report line for $1 within 30 s"
        sleep 0.05
    done
}

#   name | redirections of the game | file removed from snd/
cases=(
    "stdout closed|>&-|"
    "stderr closed, hit.wav missing|2>&-|hit.wav"
    "all three closed|<&- >&- 2>&-|hit.wav"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name redirections missing <<<"$row"
    dir="$work/game"
    rm -rf "$dir"
    e2e_prepare "$dir"
    [ -n "$missing" ] && rm "$dir/snd/$missing"
    trace="$work/trace"
    # strace keeps its own descriptors; the shell it starts closes the
    # game's before the game begins.
    e2e_start "$dir" strace -f -qq --seccomp-bpf -y -s 512 -e trace=write -o "$trace" \
        bash -c "exec \"\$0\" $redirections"
    wait_report "the title" .
    [[ " $redirections " == *" >&- "* ]] || e2e_wait_title
    e2e_find_window
    xdotool windowfocus --sync "$window" 2>/dev/null || fail "$name: cannot focus the window"
    # Keys stay down until the game shows it has seen them: a loaded machine
    # may deliver a short press and its release between two updates, which
    # then count for one update only.
    xdotool keydown space keydown z || fail "xdotool keydown space z"
    wait_report "a run" ', [1-9][0-9]*sec, '
    xdotool keyup space || fail "xdotool keyup space"
    wait_report "three seconds of play" ', ([3-9]|[1-9][0-9]+)sec, '
    xdotool keyup z || fail "xdotool keyup z"
    seen=$(report_writes | grep -c "")
    # ESC held through two report lines: back to the title, and still held
    # there it must not quit.
    xdotool keydown Escape || fail "xdotool keydown Escape"
    next_report "ESC in the run"
    next_report "ESC held on the title"
    xdotool keyup Escape || fail "xdotool keyup Escape"
    next_report "ESC released"
    kill -0 "$game_pid" 2>/dev/null || fail "$name: the ESC in the run quit the game"
    e2e_key Escape
    if [[ " $redirections " == *" >&- "* ]]; then
        e2e_wait_exit
        [ "$status" = 0 ] || fail "$name: exit status ${status:-none (still running)}"
    else
        e2e_expect_clean_exit "$name" # status 0, only report lines on standard output
    fi

    # Nothing of ours ever reached a socket.
    into_socket=$(grep -E 'write\([0-9]+<(socket|UNIX)' "$trace" | grep -E "$report_pattern|/$missing: " | head -n3)
    [ -z "$into_socket" ] || fail "$name: written into a socket: $into_socket"
    lines=$(report_writes | grep -c '')
    [ "$lines" -gt "$seen" ] || fail "$name: the report lines stopped"
    if [[ " $redirections " == *" >&- "* ]]; then
        sunk=$(report_writes | grep -cE 'write\([0-9]+</dev/null')
        [ "$sunk" = "$lines" ] || fail "$name: $lines report lines, $sunk of them to /dev/null"
        where="/dev/null"
    else
        got=$(grep -cE '^fps [0-9]+, draw[0-9]+, ([3-9]|[1-9][0-9]+)sec, toal [0-9]+sec$' "$work/out")
        [ "$got" -gt 0 ] || fail "$name: standard output lacks the run's report lines"
        where="standard output"
    fi
    if [ -n "$missing" ]; then
        grep -qE "write\\([0-9]+</dev/null[^,]*, \"[^\"]*/$missing: " "$trace" ||
            fail "$name: the message for $missing did not go to /dev/null: $(grep -m3 "$missing" "$trace")"
    fi
    echo "$name: status 0, $lines report lines to $where${missing:+, the $missing message to /dev/null}"
done
echo "PASS: closed standard descriptors leave the game playable and its lines out of the display's socket"
