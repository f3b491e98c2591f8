#!/bin/bash
# Leaving the real game under a private Xvfb, traced by strace, during a run:
#   esc:   ESC held in the run (back to the title; still held, it must not
#          quit), released, then pressed again on the title;
#   close: the window asked to close as a window manager does
#          (WM_DELETE_WINDOW).
# Both must end the process with status 0, print nothing on standard error,
# and write nothing from the first key or the close request on: no file
# opened for writing, created, renamed or removed, and no write except to
# standard output (report lines), the display's socket and in-process pipes.
# score.dat and the folder's listing, sizes and modification times stay as
# they were. The one exception: the run that ESC ends is kept as
# last-run.replay (its temporary file, written and renamed into place).
# Usage: bash leaving.sh <build_dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh" "${1:-}"
e2e_require cc strace
cc -O1 -o "$work/close_window" "$here/close_window.c" -lX11 || fail "cannot build close_window"
e2e_scratch_home
e2e_start_xvfb

traced="%file,write,writev,pwrite64,pwritev,pwritev2,sendto,sendmsg,sendmmsg,ftruncate,fallocate,sendfile,copy_file_range"

snapshot() { # folder
    (cd "$1" && find . -printf '%p %y %s %T@\n' | sort)
}

# The calls logged after the moment (epoch seconds) that change a file or
# write anywhere but standard output, a socket (the display) or a pipe or
# event descriptor inside the process (the sanitizers' memory probes).
writes_after() { # trace, moment
    awk -v t="$2" '$2 + 0 > t + 0' "$1" | sed -E 's/^ *[0-9]+ +[0-9.]+ //' | grep -vE '^(<\.\.\.|\+\+\+|---)' |
        grep -E '^(open|openat|openat2|creat)\(.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC)|^(rename|renameat|renameat2|unlink|unlinkat|mkdir|mkdirat|rmdir|link|linkat|symlink|symlinkat|chmod|fchmodat|chown|fchownat|lchown|truncate|utimensat|mknod|mknodat)\(|^(write|writev|pwrite64|pwritev|pwritev2|sendto|sendmsg|sendmmsg|ftruncate|fallocate|sendfile|copy_file_range)\(' |
        grep -vE '^(write|writev|sendto|sendmsg|sendmmsg)\((1<|[0-9]+<(socket|pipe|anon_inode):)'
}

leave() { # way: esc | close
    local way=$1 dir="$work/$1"
    e2e_prepare "$dir"
    e2e_write_scores "$dir/score.dat" 300 0 1200 0
    e2e_start "$dir" strace -f -qq -ttt -y -o "$work/$way.trace" -e trace="$traced"
    e2e_find_window
    xdotool windowfocus --sync "$window" 2>/dev/null || fail "$way: cannot focus the window"
    # Under strace the set-up frame takes a while: SPACE once the title runs.
    e2e_wait_title
    e2e_play_run "$way"

    # The start-up save is done; from here on nothing may be written.
    local before moment
    before=$(snapshot "$dir")
    [ "$(e2e_scores "$dir/score.dat")" = "300 0 1200 0" ] || fail "$way: start-up changed score.dat"
    moment=$(date +%s.%N)
    if [ "$way" = esc ]; then
        # Held: the run ends and the title stays; let go: still the title.
        e2e_leave_run "esc"
        kill -0 "$game_pid" 2>/dev/null || fail "esc: releasing ESC quit the game"
        xdotool keydown Escape || fail "xdotool keydown Escape"
    else
        "$work/close_window" "$window" || fail "close: the close request was not sent"
    fi
    e2e_expect_clean_exit "$way"
    [ "$way" = esc ] && xdotool keyup Escape # held down, it would repeat into the next game
    [ -s "$work/err" ] && fail "$way: standard error: $(cat "$work/err")"

    local written kept
    written=$(writes_after "$work/$way.trace" "$moment")
    kept=$(grep -F "$dir/last-run.replay" <<<"$written")
    written=$(grep -vF "$dir/last-run.replay" <<<"$written")
    [ -z "$written" ] || fail "$way: written while leaving: $(head -n5 <<<"$written")"
    if [ "$way" = esc ]; then
        grep -q "^rename(.*last-run.replay" <<<"$kept" || fail "esc: the run ended was not kept"
        [ -s "$dir/last-run.replay" ] || fail "esc: no last-run.replay"
        rm "$dir/last-run.replay"
    else
        [ -z "$kept" ] || fail "close: a run cut short by the close was kept"
    fi
    # The kept replay (removed above) changed the folder's own time.
    local after
    after=$(snapshot "$dir")
    [ "$way" = esc ] && { before=$(grep -v '^\. d ' <<<"$before"); after=$(grep -v '^\. d ' <<<"$after"); }
    [ "$after" = "$before" ] ||
        fail "$way: the game folder changed: $(diff <(echo "$before") <(echo "$after"))"
    local calls
    calls=$(awk -v t="$moment" '$2 + 0 > t + 0' "$work/$way.trace" | grep -cE '^ *[0-9]+ +[0-9.]+ [a-z]')
    echo "$way: status 0, $calls calls traced while leaving, none writing"
}

leave esc
leave close
# The check itself must see a write: the start-up save, before any key.
[ -n "$(writes_after "$work/esc.trace" 0 | grep 'score\.dat')" ] || fail "the trace shows no start-up save"
echo "PASS: ESC, ESC and the window's close request both end with status 0 and write nothing"
