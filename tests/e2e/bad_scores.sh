#!/bin/bash
# The real game under a private Xvfb with a missing, short, long, odd,
# unreadable or unwritable score.dat: it starts, shows its report lines,
# quits with status 0 on ESC at the title, and its start-up save leaves
# exactly the expected file. A short file fills only its whole leading slots
# and bytes past 16 are ignored, without a word on standard error; a save
# that cannot be written leaves the old file as it was and says so in one
# line naming the file and the reason. A read-only game folder keeps the
# scores in the user's data folder; an installed game whose data folder
# cannot be made (HOME=/nonexistent, as a system user has, or an unwritable
# XDG_DATA_HOME) says so. A headless run whose saves all fail plays on to
# the title and says it once.
# Usage: bash bad_scores.sh <build_dir>
set -u
source "$(dirname "$0")/lib/session.sh" "${1:-}"
e2e_require setpriv
e2e_scratch_home
# Read-only folders must become removable again when not root.
trap 'chmod -R u+w "$work" 2>/dev/null; e2e_cleanup' EXIT
e2e_start_xvfb
# The unprivileged player must reach the game's copies.
chmod 755 "$work"
player_home="$work/player_home"
xdg="$player_home/xdg"
# The runtime folder keeps the sound server client's files out of /tmp.
mkdir -p "$player_home" && mkdir -p -m 700 "$player_home/run"
e2e_give_to_player "$player_home"
player_env=(env HOME="$player_home" XDG_DATA_HOME="$xdg" XDG_CACHE_HOME="$player_home/.cache"
    XDG_CONFIG_HOME="$player_home/.config" XDG_RUNTIME_DIR="$player_home/run")

# Start-up reads score.dat, raises slot 0 to the run's score 0 when it is
# negative, and writes all four slots back: "expected" is the file after it.
# "said" is the one line on standard error after "kestro-blast: cannot save
# the best scores to ", with @ for the game folder (empty: nothing said);
# "environment" is added to the player's.
#   name | set-up (in the game folder) | expected score.dat | expected user copy | said | environment
unsaved="cannot save the best scores to"
cases=(
    "no file|rm -f score.dat|0 0 0 0|missing"
    "0 bytes|: >score.dat|0 0 0 0|missing"
    "3 bytes|printf '\\377\\377\\377' >score.dat|0 0 0 0|missing"
    "8 bytes|e2e_write_scores score.dat 1200 7|1200 7 0 0|missing"
    "15 bytes|e2e_write_scores score.dat 1 2 3; printf '\\004\\0\\0' >>score.dat|1 2 3 0|missing"
    "16 bytes, negatives kept|e2e_write_scores score.dat 5 -6 -7 2147483647|5 -6 -7 2147483647|missing"
    "16 bytes, slot 0 negative|e2e_write_scores score.dat -5 6 7 8|0 6 7 8|missing"
    "17 bytes|e2e_write_scores score.dat 5 6 7 8; printf 'x' >>score.dat|5 6 7 8|missing"
    "4096 bytes|e2e_write_scores score.dat 9 10 11 12; printf '\\377%.0s' \$(seq 4080) >>score.dat|9 10 11 12|missing"
    "a folder named score.dat|mkdir score.dat; echo keep >score.dat/inside|folder|missing|@/score.dat: Is a directory"
    "read-only score.dat|e2e_write_scores score.dat -5 1 2 3; chmod 444 score.dat|unchanged|missing|@/score.dat: Permission denied"
    "unreadable score.dat|e2e_write_scores score.dat -5 1 2 3; chmod 000 score.dat|unchanged|missing|@/score.dat: Permission denied"
    "installed, HOME=/nonexistent|e2e_write_scores score.dat -5 31 32 33; : >installed|unchanged|missing|/nonexistent/.local/share/kestro-blast/score.dat: creating the folder /nonexistent: Permission denied|HOME=/nonexistent XDG_DATA_HOME="
    "installed, XDG_DATA_HOME read-only|e2e_write_scores score.dat -5 31 32 33; : >installed; mkdir -m 555 \"\$xdg\"|unchanged|missing|$xdg/kestro-blast/score.dat: creating the folder $xdg/kestro-blast: Permission denied"
    "read-only game folder|e2e_write_scores score.dat -5 21 22 23; chmod 555 .|unchanged|0 21 22 23"
)

# The file's scores even when its mode keeps us out (when not root).
scores_of() { # file
    local mode
    if [ -f "$1" ] && [ ! -r "$1" ]; then
        mode=$(stat -c %a "$1")
        chmod u+r "$1" && e2e_scores "$1"
        chmod "$mode" "$1"
    else
        e2e_scores "$1"
    fi
}

# Each case as the player: the read-only ones need a user that the modes bind.
run_case() { # name, set-up, expected, expected user copy, said, environment, folder
    local name=$1 setup=$2 expected=$3 user_expected=$4 said=${5//@/$7} environment=$6 dir=$7
    rm -rf "$xdg"
    e2e_prepare "$dir"
    (cd "$dir" && eval "$setup") || fail "$name: set-up failed"
    e2e_give_to_player "$dir"
    local before_bytes before_mtime before_list
    before_bytes=$(scores_of "$dir/score.dat")
    before_mtime=$(stat -c %Y.%y "$dir/score.dat" 2>/dev/null)
    before_list=$(cd "$dir" && find . | sort)
    sleep 0.01 # a rewrite shows in the modification time

    # shellcheck disable=SC2086
    e2e_start "$dir" "${e2e_player[@]}" "${player_env[@]}" $environment
    e2e_find_window
    e2e_wait_title
    xdotool windowfocus --sync "$window" 2>/dev/null || fail "$name: cannot focus the window"
    e2e_quit "$name"
    if [ -z "$said" ]; then
        [ -s "$work/err" ] && fail "$name: standard error: $(cat "$work/err")"
    else
        [ "$(cat "$work/err")" = "kestro-blast: $unsaved $said" ] ||
            fail "$name: standard error is '$(cat "$work/err")', expected 'kestro-blast: $unsaved $said'"
    fi

    local got
    got=$(scores_of "$dir/score.dat")
    if [ "$expected" = unchanged ]; then
        [ "$got" = "$before_bytes" ] || fail "$name: score.dat became '$got', was '$before_bytes'"
        [ "$(stat -c %Y.%y "$dir/score.dat")" = "$before_mtime" ] || fail "$name: score.dat was rewritten"
    else
        [ "$got" = "$expected" ] || fail "$name: score.dat is '$got', expected '$expected'"
    fi
    if [ "$expected" = folder ]; then
        [ "$(cat "$dir/score.dat/inside")" = keep ] || fail "$name: the folder's contents changed"
    fi
    # Nothing else appears in the game folder: no leftover temporary file.
    local after_list
    after_list=$(cd "$dir" && find . | sort)
    local added
    added=$(comm -13 <(echo "$before_list") <(echo "$after_list") | grep -v '^./score.dat$')
    [ -z "$added" ] || fail "$name: new files in the game folder: $added"
    got=$(e2e_scores "$xdg/kestro-blast/score.dat")
    [ "$got" = "$user_expected" ] || fail "$name: the user's copy is '$got', expected '$user_expected'"
    printf '%-28s score.dat %-22s user copy %s\n' "$name" "$(scores_of "$dir/score.dat")" "$got"
}

i=0
for row in "${cases[@]}"; do
    IFS='|' read -r name setup expected user_expected said environment <<<"$row"
    i=$((i + 1))
    run_case "$name" "$setup" "$expected" "$user_expected" "$said" "$environment" "$work/case$i"
done

# Once the user's copy exists it is the one read, not the game folder's.
dir="$work/case$i"
e2e_write_scores "$xdg/kestro-blast/score.dat" -9 41 42 43
e2e_give_to_player "$xdg"
folder_copy=$(e2e_scores "$dir/score.dat")
e2e_start "$dir" "${e2e_player[@]}" "${player_env[@]}"
e2e_find_window
e2e_wait_title
xdotool windowfocus --sync "$window" 2>/dev/null || fail "second start: cannot focus the window"
e2e_quit "second start from the read-only folder"
[ "$(e2e_scores "$xdg/kestro-blast/score.dat")" = "0 41 42 43" ] ||
    fail "second start: the user's copy is $(e2e_scores "$xdg/kestro-blast/score.dat")"
[ "$(e2e_scores "$dir/score.dat")" = "$folder_copy" ] || fail "second start: the folder's copy changed"
echo "read-only game folder, second start: read and saved the user's copy"

# A game folder whose path is longer than 512 bytes: sounds and scores work.
deep="$work"
for _ in 1 2 3 4 5 6; do deep="$deep/$(printf 'f%.0s' $(seq 99))"; done
[ "${#deep}" -gt 600 ] || fail "the deep path is only ${#deep} bytes"
run_case "path of ${#deep} bytes" ":" "0 0 0 0" missing "" "" "$deep"
# A finished run whose saves fail (the data folder lies below a regular
# file): the headless runner plays it to its end, says once why the scores
# are not saved (its start-up save and the run's fail alike), and goes on to
# the title.
printf 'x' >"$work/plain"
printf '%s\n' "10 down space" "12 up space" "20 down up" "40 down z" >"$work/run.keys"
LP_NUM_THREADS=0 "$build/kestro-sim" --data "$work/plain/sub" --keys "$work/run.keys" --until title \
    --frames 8000 --no-pixels >"$work/sim.out" 2>"$work/sim.err" || fail "unsaved run: the runner failed"
grep -q '^summary state=Title .* score=6850 ' "$work/sim.out" ||
    fail "unsaved run: did not end as expected: $(grep '^summary' "$work/sim.out")"
told=$(grep 'cannot save' "$work/sim.err")
[ "$(grep -c '' <<<"$told")" = 1 ] &&
    grep -qx "kestro-blast: $unsaved $work/plain/sub/score.dat: creating $work/plain/sub/score.dat.[0-9]*.tmp: Not a directory" <<<"$told" ||
    fail "unsaved run: standard error says '$told'"
echo "a run whose saves fail: played to the title, said once: ${told#kestro-blast: }"
echo "PASS: every score.dat case started, quit with status 0 and left the expected files"
