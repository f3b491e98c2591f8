#!/bin/bash
# The OPTIONS screen in the real game under a private 1024x768 Xvfb, driven
# by real key events: O opens it over the title, Enter on its first item
# (fullscreen) covers the screen and writes settings.ini, Enter again brings
# the window back; shot is bound to W with the keys; ESC closes it, and the
# title runs on and ESC still quits.
# Usage: bash options.sh <build_dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh" "${1:-}"
e2e_require cc xwininfo
cc -O1 -o "$work/window_grab" "$here/window_grab.c" -lX11 || fail "cannot build window_grab"
grab="$work/window_grab"
e2e_start_xvfb 1024x768
settings="$XDG_CONFIG_HOME/kestro-blast/settings.ini"
setting() { sed -n "s/^$1 = //p" "$settings" 2>/dev/null; }

geometry() {
    xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}
wait_geometry() { # <WxH> <what>
    for _ in $(seq 100); do
        [ "$(geometry)" = "$1" ] && return
        sleep 0.1
    done
    fail "$2: the window is $(geometry), not $1"
}
wait_setting() { # <key> <value> <what>
    for _ in $(seq 100); do
        [ "$(setting "$1")" = "$2" ] && return
        sleep 0.1
    done
    fail "$3: settings.ini holds $1 = '$(setting "$1")', not '$2'"
}
# The screen's OPTIONS title, in the game's title blue, sits at the top
# centre of the picture, where the title screen draws only the ground.
title_brightness() {
    "$grab" grab "$window" "$work/shot.ppm" || return 1
    local size w h
    size=$(geometry)
    w=${size%x*} h=${size#*x}
    "$grab" max "$work/shot.ppm" $((w * 220 / 640)) $((h * 18 / 480)) $((w * 420 / 640)) $((h * 45 / 480))
}
wait_screen() { # open|closed
    local b
    for _ in $(seq 100); do
        b=$(title_brightness) || fail "cannot measure the window"
        if [ "$1" = open ] && [ "$b" -ge 180 ]; then return; fi
        if [ "$1" = closed ] && [ "$b" -lt 180 ]; then return; fi
        sleep 0.1
    done
    fail "the options screen is not $1 (brightest at its title: $b)"
}

e2e_launch "$work/game"
e2e_find_window
e2e_wait_title
xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
xdotool windowmove --sync "$window" 0 0 2>/dev/null # all of it on the screen, for the screenshots
wait_geometry 640x480 "start"
wait_screen closed

e2e_key o
wait_screen open
echo "O opened the options screen"

e2e_key Return # the first item: fullscreen
wait_geometry 1024x768 "fullscreen from the options screen"
wait_setting fullscreen yes "fullscreen on"
e2e_key Return
wait_geometry 640x480 "fullscreen off again"
wait_setting fullscreen no "fullscreen off"
xdotool windowmove --sync "$window" 0 0 2>/dev/null
echo "fullscreen on and off from the screen, settings.ini following"

# Down to shot (fullscreen, render scale, music, effects, mute, the four
# steering keys, then shot), Enter, W.
for _ in $(seq 9); do
    e2e_key Down
    sleep 0.1
done
e2e_key Return
sleep 0.2
e2e_key w
wait_setting shot w "shot bound to W"
echo "shot bound to W"

e2e_key Escape
wait_screen closed
kill -0 "$game_pid" 2>/dev/null || fail "ESC on the options screen ended the game"
e2e_key Escape
e2e_expect_clean_exit "ESC on the title after the options screen"
echo "PASS: opened with O, fullscreen toggled both ways, a key bound, closed with ESC"
