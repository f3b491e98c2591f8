#!/bin/bash
# The real game's window under a private 1920x1080 Xvfb: its identity for the
# desktop; resized to 1280x960 and to 400x300 it shows the whole picture,
# scaled (the fuel gauge, the score and the radar where they belong); F11
# and Alt+Enter cover the screen and back; settings.ini keeps fullscreen
# across a restart and the size the player gave the window; a damaged
# settings file, or one the game's changes would take past 64 KiB, or one
# whose folder cannot be made, never stops a run and is never overwritten; and Z let go in another window does
# not keep firing once the game has the focus again.
# Usage: bash window.sh <build_dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh" "${1:-}"
e2e_require cc xwininfo xprop xev
cc -O1 -o "$work/window_grab" "$here/window_grab.c" -lX11 || fail "cannot build window_grab"
grab="$work/window_grab"
e2e_start_xvfb 1920x1080
settings="$XDG_CONFIG_HOME/kestro-blast/settings.ini"

start_game() {
    e2e_launch "$work/game"
    e2e_find_window
    e2e_wait_title
    xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
}
quit_game() { # name
    e2e_key Escape
    sleep 0.3
    e2e_key Escape
    e2e_expect_clean_exit "$1"
}
geometry() { # "WxH" of the game's window
    xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}
# wait_geometry <WxH> <what>: the window manager-less server applies sizes
# at once, but the game asks for them from its own event loop.
wait_geometry() {
    for _ in $(seq 50); do
        [ "$(geometry)" = "$1" ] && return
        sleep 0.1
    done
    fail "$2: the window is $(geometry), not $1"
}
shot() { "$grab" grab "$window" "$work/$1.ppm" || fail "screenshot $1"; }
measure() { "$grab" "$@" || fail "measuring $*"; }
setting() { sed -n "s/^$1 = //p" "$settings" 2>/dev/null; }

# --- Identity, as docks and task bars read it.
start_game
[ "$(xprop -id "$window" WM_CLASS)" = 'WM_CLASS(STRING) = "kestro-blast", "kestro-blast"' ] ||
    fail "WM_CLASS: $(xprop -id "$window" WM_CLASS)"
[ "$(xprop -id "$window" _NET_WM_PID | awk '{ print $3 }')" = "$game_pid" ] ||
    fail "_NET_WM_PID: $(xprop -id "$window" _NET_WM_PID), the game is $game_pid"
xprop -id "$window" _NET_WM_NAME | grep -qF '= "KESTRO-BLAST"' || fail "no _NET_WM_NAME"
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 320 by 240' ||
    fail "no minimum size hint: $(xprop -id "$window" WM_NORMAL_HINTS)"
grep -qx 'StartupWMClass=kestro-blast' "$here/../../packaging/kestro-blast.desktop" ||
    fail "the desktop entry's StartupWMClass does not match the window's class"
echo "identity: WM_CLASS kestro-blast, _NET_WM_PID $game_pid, minimum 320x240"

# --- Any size: in a run, the HUD at its scaled place.
e2e_key space
e2e_wait_run "resize"
xdotool windowmove --sync "$window" 0 0 2>/dev/null
# radar_ok <shot> <x0> <y0> <size>: the square (top-left origin) is darkened
# by half against the scene just left of it.
radar_ok() {
    local inside outside
    inside=$(measure mean "$work/$1.ppm" $(($2 + 2)) $(($3 + 5)) $(($2 + $4 / 12)) $(($3 + $4 - 5)))
    outside=$(measure mean "$work/$1.ppm" $(($2 - 2 - $4 / 12)) $(($3 + 5)) $(($2 - 3)) $(($3 + $4 - 5)))
    [ $((inside * 100)) -ge $((outside * 30)) ] && [ $((inside * 100)) -le $((outside * 70)) ] ||
        fail "$1: radar's left edge at $2: inside $inside, outside $outside"
}
#   size | fuel gauge's left line (x0 x1) | its rows | radar x y size | score box
for row in "1280x960|10 15|120 800|1010 690 240|1100 10 1270 70" \
    "400x300|3 5|40 260|316 216 75|340 2 398 22"; do
    IFS='|' read -r size line rows radar score <<<"$row"
    xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}" 2>/dev/null
    wait_geometry "$size" "resize"
    sleep 0.5 # a few frames at the new size
    shot "run-$size"
    read -r y0 y1 <<<"$rows"
    read -r x0 x1 <<<"$line"
    [ "$(measure max "$work/run-$size.ppm" "$x0" "$y0" "$x1" "$y1")" -ge 200 ] ||
        fail "$size: no fuel gauge line at columns $x0..$x1"
    # shellcheck disable=SC2086
    radar_ok "run-$size" $radar
    # shellcheck disable=SC2086
    # The digits' tint at full health is (153, 204, 255).
    [ "$(measure max "$work/run-$size.ppm" $score)" -ge 140 ] || fail "$size: no score at $score"
    echo "$size: fuel gauge, radar and score in place"
done

# --- Fullscreen both ways, and the settings it writes.
for keys in F11 alt+Return; do
    xdotool key --delay 150 "$keys" || fail "xdotool key $keys"
    wait_geometry 1920x1080 "$keys"
    [ "$(setting fullscreen)" = yes ] || fail "$keys: settings.ini says fullscreen = '$(setting fullscreen)'"
    xdotool key --delay 150 "$keys"
    wait_geometry 400x300 "$keys again"
    [ "$(setting fullscreen)" = no ] || fail "$keys again: fullscreen = '$(setting fullscreen)'"
    kill -0 "$game_pid" 2>/dev/null || fail "$keys ended the game"
    echo "$keys: fullscreen 1920x1080 and back to 400x300"
done
grep -qE ', [1-9][0-9]*sec, toal' <(tail -n1 "$work/out") || fail "the run did not go on through the toggles"
# The size the player left the window at, once it stayed put for a second.
for _ in $(seq 30); do
    [ "$(setting window)" = 400x300 ] && break
    sleep 0.1
done
[ "$(setting window)" = 400x300 ] || fail "settings.ini holds window = '$(setting window)'"
quit_game "resized run"

# --- The round trip: fullscreen left on is how the next start opens.
start_game
wait_geometry 400x300 "restart"
xdotool key --delay 150 F11
wait_geometry 1920x1080 "F11 before quitting"
quit_game "fullscreen quit"
cp "$settings" "$work/before.ini"
start_game
wait_geometry 1920x1080 "start after quitting fullscreen"
quit_game "fullscreen start"
cmp -s "$settings" "$work/before.ini" || fail "a start without changes rewrote settings.ini"
echo "round trip: started fullscreen; a start without changes wrote nothing"

# --- Damaged or unwritable settings, and a file that the game's changes
# would take past what it reads: one line on standard error, a run played,
# the file kept as it was.
#   name | set-up | expected standard error (extended regular expression)
cases=(
    "unknown key|printf 'fullscreen = no\nvolume = 11\n' >\"\$settings\"|settings\.ini:2: .*volume"
    "bad window size|printf 'window = 10x10\n' >\"\$settings\"|settings\.ini:1: .*window"
    "bad render scale|printf 'render_scale = 7\n' >\"\$settings\"|settings\.ini:1: .*render_scale"
    "binary garbage|head -c 3000 /dev/urandom >\"\$settings\"|settings\.ini: .*using the default settings"
    "a folder in its place|rm -f \"\$settings\" && mkdir \"\$settings\"|settings\.ini: .*using the default settings"
    "huge file|printf 'fullscreen = no\n%.0s' \$(seq 20000) >\"\$settings\"|settings\.ini: .*using the default settings"
    "grows past 64 KiB|{ echo 'fullscreen = no'; printf '#%.0s' \$(seq 65000); echo; } >\"\$settings\"|settings\.ini: not written: .*64 KiB"
    "kestro-blast a file|rmdir \"\${settings%/*}\" && echo x >\"\${settings%/*}\"|cannot save the settings to .*/kestro-blast/settings\.ini: creating the folder .*/kestro-blast/: Not a directory$"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name setup expected <<<"$row"
    rm -rf "$(dirname "$settings")"
    mkdir -p "$(dirname "$settings")"
    eval "$setup" || fail "$name: set-up failed"
    before=$(find "$settings" -printf '%s %T@\n' 2>/dev/null | sort | md5sum)
    start_game
    wait_geometry 640x480 "$name"
    e2e_key space
    e2e_key F11 # a change the game would write, if it could
    e2e_key F11 # and another: a file it will not write is named once
    e2e_wait_run "$name"
    quit_game "$name"
    [ "$(grep -c '' "$work/err")" = 1 ] && grep -qE "^kestro-blast: .*$expected" "$work/err" ||
        fail "$name: standard error: $(cat "$work/err")"
    [ "$(find "$settings" -printf '%s %T@\n' 2>/dev/null | sort | md5sum)" = "$before" ] ||
        fail "$name: settings.ini was overwritten"
    printf '%-24s %s\n' "$name" "$(cat "$work/err")"
done

# --- Z let go in another window: no more shots once the game is back.
rm -rf "$(dirname "$settings")"
mkdir -p "$(dirname "$settings")"
printf 'pause_on_focus_loss = no\n' >"$settings" # so that the run goes on
xev -geometry 200x100+1000+700 >/dev/null 2>&1 &
xev_pid=$!
trap 'kill "$xev_pid" 2>/dev/null; e2e_cleanup' EXIT
other=""
for _ in $(seq 50); do
    other=$(xdotool search --name '^Event Tester$' 2>/dev/null | head -n1)
    [ -n "$other" ] && break
    sleep 0.1
done
[ -n "$other" ] || fail "no second window"
start_game
xdotool windowmove --sync "$window" 0 0 2>/dev/null
e2e_key space
e2e_wait_run "focus"
sleep 2 # past the start banner, which covers the bullets' path
# Shots fly up the screen's middle from the player's machine at the bottom.
bullets() { measure max "$work/$1.ppm" 310 150 330 370; }
xdotool keydown z
sleep 0.5
shot firing
[ "$(bullets firing)" -ge 200 ] || fail "holding Z shows no shots"
xdotool windowfocus --sync "$other" || fail "cannot focus the second window"
sleep 0.2
xdotool keyup z # into the second window
sleep 0.3
xdotool windowfocus --sync "$window" || fail "cannot focus the game again"
sleep 1 # the last shots leave the screen
shot after0
sleep 0.3
shot after1
[ "$(bullets after0)" -lt 200 ] && [ "$(bullets after1)" -lt 200 ] ||
    fail "Z let go elsewhere still fires: $(bullets after0), $(bullets after1)"
quit_game "focus"
echo "focus: shots stopped with Z let go in another window"
echo "PASS: identity, any size, fullscreen both ways, settings kept and damaged files survived, no stuck keys"
