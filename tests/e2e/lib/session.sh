# Shared by the end-to-end scripts: a scratch folder, a private Xvfb and the
# real game's window. Source it with the build directory as its argument,
# then call e2e_require, e2e_start_xvfb, e2e_launch and e2e_find_window.
build=${1:?build directory}
game="$build/kestro-blast"
[ -x "$game" ] || { echo "no executable at $game"; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
window=""
e2e_cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "${E2E_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap e2e_cleanup EXIT

# The game's settings and user data live in the scratch folder: no script
# ever reads or writes the real user's. Scripts may point them elsewhere.
mkdir -p "$work/xdg-config" "$work/xdg-data"
export XDG_CONFIG_HOME="$work/xdg-config"
export XDG_DATA_HOME="$work/xdg-data"

fail() {
    echo "FAIL: $*"
    echo "--- game stdout"; tail -n 20 "$work/out" 2>/dev/null
    echo "--- game stderr"; tail -n 20 "$work/err" 2>/dev/null
    exit 1
}

# e2e_require tool...: every tool must be on the PATH.
e2e_require() {
    local tool
    for tool in Xvfb xdotool "$@"; do
        command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
    done
}

# e2e_start_xvfb [WxH]: a screen of that size (default 800x600) on a free
# display number: Xvfb picks one and writes it to the given descriptor once
# it accepts clients. -noreset: by default the server resets whenever its
# last client leaves, and a client connecting during the reset is refused, so
# a script's own xdotool call that ends just before the game connects would
# leave the game with "cannot open display" (seen in 5 of 200 quick
# reconnects on an idle machine, and as failures of whole scripts under load).
e2e_start_xvfb() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -noreset -screen 0 "${1:-800x600}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    export DISPLAY=":$(head -n1 "$work/display")"
}

# e2e_launch <folder> [with-music 1|0]: runs a copy of the game from the
# folder, beside its own sounds, so score.dat lands there too. Its output goes
# to $work/out and $work/err.
e2e_launch() {
    local dir=$1 music=${2:-1}
    mkdir -p "$dir/snd"
    cp "$game" "$dir/kestro-blast"
    if [ -d "$build/snd" ]; then
        cp "$build"/snd/*.wav "$dir/snd/" 2>/dev/null
        [ "$music" = 1 ] && cp "$build/snd/bgm.ogg" "$dir/snd/" 2>/dev/null
    fi
    : >"$work/out" # the last game's lines must not pass for this one's
    (cd "$dir" && exec ./kestro-blast >"$work/out" 2>"$work/err") &
    game_pid=$!
}

# Waits for the window titled KESTRO-BLAST and sets $window.
e2e_find_window() {
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^KESTRO-BLAST$' 2>/dev/null | head -n1)
        [ -n "$window" ] && return
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        sleep 0.1
    done
    fail "no window titled KESTRO-BLAST"
}

# e2e_wait_title [seconds]: waits for the game's first report line on its
# standard output ($work/out), i.e. the title is running its updates; only
# then do keys reach a screen that reads them. Checks every 50 ms and fails
# at once when the game ends, or after the limit (default 30 s).
e2e_wait_title() {
    local limit=${1:-30} deadline code
    deadline=$((SECONDS + limit))
    until grep -qE '^fps [0-9]+, draw[0-9]+, [0-9]+sec, toal [0-9]+sec$' "$work/out" 2>/dev/null; do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            wait "$game_pid" 2>/dev/null
            code=$?
            game_pid=""
            fail "the game ended (status $code) before the title's first report line"
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            e2e_dump_stacks
            fail "no report line within $limit s: the title never ran"
        fi
        sleep 0.05
    done
}

# e2e_wait_exit: waits up to 30 s for the game to end (a loaded machine can
# take seconds to run the last updates); sets $status. A game that does not
# end leaves the stacks of every process still holding its output behind
# (e2e_dump_stacks); one ended by a signal has its own line about it shown.
e2e_wait_exit() {
    status=""
    for _ in $(seq 300); do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            wait "$game_pid"
            status=$?
            game_pid=""
            e2e_explain_signal
            return
        fi
        sleep 0.1
    done
    e2e_dump_stacks
}

# e2e_explain_signal: after a status above 128, the signal's number and the
# game's own line naming it and its sender (if it had time to write one).
e2e_explain_signal() {
    [ -n "$status" ] && [ "$status" -gt 128 ] || return 0
    echo "the game ended with status $status: signal $((status - 128))"
    grep 'ended by signal' "$work/err" 2>/dev/null
    return 0
}

# e2e_output_holders: the ids of the processes that hold the game's standard
# output or error open ($work/out, $work/err), each once, space-separated.
e2e_output_holders() {
    local fd pid pids="" target
    for fd in /proc/[0-9]*/fd/*; do
        target=$(readlink "$fd" 2>/dev/null) || continue
        [ "$target" = "$work/out" ] || [ "$target" = "$work/err" ] || continue
        pid=${fd#/proc/}
        pid=${pid%%/*}
        case " $pids " in *" $pid "*) ;; *) pids="$pids $pid" ;; esac
    done
    echo $pids
}

# e2e_dump_stacks: every thread's backtrace (gdb) of each process that still
# holds the game's standard output or error open: the game itself, and any
# child it left behind, which keeps the pipes open after the game ended.
e2e_dump_stacks() {
    local pid pids
    pids=$(e2e_output_holders)
    [ -n "$pids" ] || { echo "no process holds the game's output any more"; return 0; }
    for pid in $pids; do
        echo "=== process $pid (parent $(awk '{print $4}' "/proc/$pid/stat" 2>/dev/null)):" \
            "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
        if command -v gdb >/dev/null; then
            timeout 60 gdb -p "$pid" -batch -nx -q -ex 'set pagination off' \
                -ex 'thread apply all bt' 2>&1 | grep -vE '^\[New LWP|^warning: '
        else
            cat "/proc/$pid/task"/*/stack 2>/dev/null
        fi
    done
}

# --- Helpers for the bad-data, crash and leaving scripts -------------------

# A home of the run's own, so neither the game nor Mesa's shader cache nor a
# fallback score folder ever touches the real one.
e2e_scratch_home() {
    mkdir -p "$work/home/.cache" "$work/home/.config" "$work/home/.local/share"
    export HOME="$work/home"
    export XDG_CACHE_HOME="$work/home/.cache"
    export XDG_CONFIG_HOME="$work/home/.config"
    export XDG_DATA_HOME="$work/home/.local/share"
}

# e2e_write_scores <file> <int>...: little-endian 32-bit integers, as score.dat.
e2e_write_scores() {
    local file=$1 v
    shift
    : >"$file"
    for v in "$@"; do
        printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8 & 255)) \
            $((v >> 16 & 255)) $((v >> 24 & 255)))" >>"$file"
    done
}

# e2e_scores <file>: the file as four integers ("0 11 -7 13"), or what it is
# instead: "missing", "folder", "<n> bytes <hex>".
e2e_scores() {
    local file=$1 size
    if [ -d "$file" ]; then echo folder; return; fi
    if [ ! -e "$file" ]; then echo missing; return; fi
    size=$(stat -c %s "$file")
    if [ "$size" = 16 ]; then
        od -An -td4 -v "$file" | xargs
    else
        echo "$size bytes $(od -An -tx1 -v "$file" | tr -d ' \n')"
    fi
}

# The unprivileged user that read-only cases run as when the tests run as
# root (root writes read-only files and folders regardless of their mode).
e2e_player_uid=65534
e2e_is_root() { [ "$(id -u)" = 0 ]; }

# e2e_give_to_player <path>...: hands the paths to the player's user (as root).
e2e_give_to_player() {
    e2e_is_root && chown -R "$e2e_player_uid:$e2e_player_uid" "$@"
    return 0
}

# e2e_player: the command prefix that runs a command as that user when root,
# empty otherwise (read-only modes then bind ourselves). Every folder on the
# way to the command must be searchable for it.
e2e_player=()
if e2e_is_root; then
    e2e_player=(setpriv --reuid="$e2e_player_uid" --regid="$e2e_player_uid" --clear-groups
        --inh-caps=-all)
fi

# e2e_prepare <folder> [with-music 1|0]: a copy of the game and its sounds in
# the folder, not started yet, so a script can change its data first.
e2e_prepare() {
    local dir=$1 music=${2:-1}
    mkdir -p "$dir/snd"
    cp "$game" "$dir/kestro-blast"
    cp "$build"/snd/*.wav "$dir/snd/"
    if [ "$music" = 1 ]; then cp "$build/snd/bgm.ogg" "$dir/snd/"; fi
}

# e2e_start <folder> [command prefix...]: starts the folder's game from inside
# the folder, behind the prefix ("${e2e_player[@]}", env ..., strace ...), with
# its output in $work/out and $work/err. A game still running after
# $e2e_time_limit seconds (default 60) is killed: a hang ends as status 137.
e2e_start() {
    local dir=$1
    shift
    : >"$work/out" # the last game's lines must not pass for this one's
    (cd "$dir" && exec timeout -s KILL "${e2e_time_limit:-60}" "$@" ./kestro-blast \
        >"$work/out" 2>"$work/err") &
    game_pid=$!
}

# e2e_key <key> [seconds held]: one real key press into the focused window,
# only after e2e_wait_title. The game samples its keys once per update (a key
# let go before it counts there once), so a key stays down a while: 0.15 s
# unless told, never less.
e2e_key() {
    xdotool keydown "$1" || fail "xdotool keydown $1"
    sleep "${2:-0.15}"
    xdotool keyup "$1" || fail "xdotool keyup $1"
}

# e2e_wait_reports <count>: waits up to 30 s for that many report lines.
e2e_wait_reports() {
    for _ in $(seq 300); do
        [ "$(grep -c '' "$work/out" 2>/dev/null)" -ge "$1" ] && return 0
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# e2e_wait_run <name>: waits up to 30 s for a report line that counts play
# seconds, i.e. SPACE started a run.
e2e_wait_run() {
    for _ in $(seq 300); do
        grep -qE ', [1-9][0-9]*sec, toal' "$work/out" && return
        kill -0 "$game_pid" 2>/dev/null || fail "$1: the game ended during the run"
        sleep 0.1
    done
    fail "$1: SPACE started no run"
}

# Keys that must be seen held stay down until the game shows it has seen
# them: a loaded machine can leave the game unscheduled for longer than a
# short press, and a press and its release read between two updates count for
# one update only. Each waits on the game's report lines, never on a fixed
# time.

# e2e_play_run <name> [key...]: SPACE (and the other keys) held until the
# report counts a second of play, then released.
e2e_play_run() {
    local name=$1 key
    shift
    for key in space "$@"; do xdotool keydown "$key" || fail "xdotool keydown $key"; done
    e2e_wait_run "$name"
    for key in space "$@"; do xdotool keyup "$key" || fail "xdotool keyup $key"; done
}

# e2e_play_seconds: the play seconds of the last report line.
e2e_play_seconds() {
    tail -n1 "$work/out" | sed -nE 's/.*, ([0-9]+)sec, toal.*/\1/p'
}

# e2e_leave_run <name>: ESC held until two report lines after the press show
# the same play seconds (the run is over: the title counts none), then let
# go. ESC held on from the run never quits on the title.
e2e_leave_run() {
    local last seconds="" previous=""
    xdotool keydown Escape || fail "xdotool keydown Escape"
    last=$(grep -c '' "$work/out")
    for _ in $(seq 600); do
        kill -0 "$game_pid" 2>/dev/null || fail "$1: ESC in the run ended the game"
        if [ "$(grep -c '' "$work/out")" -gt "$last" ]; then
            last=$(grep -c '' "$work/out")
            seconds=$(e2e_play_seconds)
            [ -n "$previous" ] && [ "$seconds" = "$previous" ] && break
            previous=$seconds
        fi
        sleep 0.05
    done
    xdotool keyup Escape || fail "xdotool keyup Escape"
    [ -n "$seconds" ] && [ "$seconds" = "$previous" ] || fail "$1: ESC did not end the run"
    # The release must be seen too, or the next press would be read as ESC
    # still held: two more report lines mean a second of updates after it.
    e2e_wait_reports $((last + 2)) || fail "$1: no report lines after ESC was let go"
}

# e2e_quit <name>: a fresh ESC on the title, held until the game has ended,
# then the checks of e2e_expect_clean_exit.
e2e_quit() {
    xdotool keydown Escape || fail "xdotool keydown Escape"
    e2e_expect_clean_exit "$1"
    xdotool keyup Escape 2>/dev/null
    return 0
}

# e2e_expect_clean_exit <name>: the game ends with status 0 and printed only
# report lines on standard output.
e2e_expect_clean_exit() {
    e2e_wait_exit
    [ -n "$status" ] || fail "$1: the game did not end"
    [ "$status" = 0 ] || fail "$1: exit status $status"
    grep -qvE '^fps [0-9]+, draw[0-9]+, [0-9]+sec, toal [0-9]+sec$' "$work/out" &&
        fail "$1: standard output: $(cat "$work/out")"
    return 0
}
