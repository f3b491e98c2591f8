#!/bin/bash
# The real game's sound, captured: OpenAL Soft mixes into a WAV file instead
# of a device. Nothing may sound on the title; after SPACE the music plays,
# through its main loop without a click and, after ESC, out to a fade;
# nothing reaches full scale. With the music file taken away, firing with Z
# still sounds its effects.
# Usage: bash sound_capture.sh <build_dir>
set -u
here=$(dirname "$0")
source "$here/lib/session.sh" "${1:-}"
[ -f "$build/snd/bgm.ogg" ] || { echo "no sounds in $build/snd"; exit 1; }
e2e_require python3
e2e_start_xvfb

# The configuration lives in a folder of its own: OpenAL also reads an
# alsoft.conf beside the executable, and none may be left there.
mkdir -p "$work/conf" "$work/xdg"
export XDG_CONFIG_HOME="$work/xdg"
export ALSOFT_CONF="$work/conf/capture.conf"

# run <name> <with music: 1|0> <seconds played after firing> <seconds on the
# title after ESC>: plays the title, SPACE, holds Z, plays on, ESC to the
# title and, later, ESC to quit. Leaves the capture in $work/<name>.wav and
# the times of SPACE, Z and the first ESC in <name>.marks.
run() {
    local name=$1 music=$2 playing=$3 title=$4 dir="$work/$1"
    [ -e "$dir/alsoft.conf" ] && fail "an alsoft.conf beside the executable"
    printf '[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\ndither=false\noutput-limiter=false\n[wave]\nfile=%s\n' \
        "$work/$name.wav" >"$ALSOFT_CONF"
    e2e_launch "$dir" "$music"
    # The device, and with it the capture, opens while the game is built.
    local began=""
    for _ in $(seq 300); do
        [ -e "$work/$name.wav" ] && { began=$(date +%s.%N); break; }
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        sleep 0.01
    done
    [ -n "$began" ] || fail "no capture file: OpenAL's wave output did not open"
    e2e_find_window
    e2e_wait_title
    xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
    sleep 1 # a second of title after the first report line, for its silence
    local space fire escape
    space=$(date +%s.%N)
    e2e_play_run "SPACE"
    fire=$(date +%s.%N)
    e2e_key z 3
    sleep "$playing"
    escape=$(date +%s.%N)
    e2e_leave_run "ESC in the run"
    sleep "$title"
    xdotool keydown Escape || fail "xdotool keydown Escape"
    e2e_wait_exit
    xdotool keyup Escape # held down, it would repeat into the next game
    [ -n "$status" ] || fail "the game did not quit"
    [ "$status" = 0 ] || fail "exit status $status"
    python3 -c "print($space - $began, $fire - $began, $escape - $began)" >"$work/$name.marks"
}

# The capture: silent on the title; with music, music from SPACE on, without,
# nothing before the first shot; sound while firing; no sample anywhere at
# full scale. With music, also no click where the main loop joins its start
# (52.97 s after the music's first sample) nor where the music ends after
# ESC: the queued music plays on (up to 5.8 s) and then fades to silence
# instead of dropping to 0 in one sample.
check() { # name, with music: 1|0
    python3 - "$here/lib" "$work/$1.wav" $(cat "$work/$1.marks") "$2" <<'PY' || fail "$1: see above"
import math, sys
sys.path.insert(0, sys.argv[1])
import wave_stats as w
path, space, fire, escape = sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
music = sys.argv[6] == '1'
rate, channels, values = w.load(path)
frames = len(values) // channels
def rms(t0, t1):
    part = w.stretch(rate, channels, values, t0, t1)
    return math.sqrt(sum(v * v for v in part) / len(part)) if part else -1.0
title, waiting, firing = rms(0.0, space - 0.3), rms(space + 0.4, fire - 0.1), rms(fire + 0.2, fire + 2.8)
print('%s: %.1f s; rms %.1f on the title, %.1f after SPACE, %.1f firing'
      % (path.rsplit('/', 1)[-1], frames / rate, title, waiting, firing))
print('  ' + w.describe('whole capture', values))
assert frames / rate > fire + 3, 'capture too short'
assert title == 0.0, 'sound before SPACE'
assert firing > 300.0, 'nothing while firing'
clipped = w.figures(values)[1]
assert clipped == 0, '%d samples at full scale' % clipped
if not music:
    assert waiting == 0.0, 'sound before the first shot without music'
    sys.exit(0)
assert waiting > 300.0, 'no music after SPACE'
first = next(i for i in range(frames) if any(values[i * channels:(i + 1) * channels])) / rate
loop = first + 2335977 / rate
assert escape > loop + 0.5, 'ESC came before the main loop point'
own = w.largest_step(rate, channels, values, first + 5.0, loop - 0.1)
at_loop = w.largest_step(rate, channels, values, loop - 0.005, loop + 0.005)
print('  music from %.3f s, loops at %.3f s: largest step there %d, the music\'s own %d'
      % (first, loop, at_loop, own))
assert at_loop <= own, 'a click at the main loop point'
# The music's end: its last sample that is not silent, after ESC.
last = next(i for i in range(frames - 1, -1, -1) if any(values[i * channels:(i + 1) * channels])) / rate
fade = w.stretch(rate, channels, values, last - 0.001, last + 0.0001)
before = w.stretch(rate, channels, values, last - 0.06, last - 0.01)
tail, level = max(abs(v) for v in fade), max(abs(v) for v in before)
print('  music ends %.2f s after ESC: %d in its last ms against %d before its last 10 ms'
      % (last - escape, tail, level))
# at most the two queued buffers, 2.9 s each
assert 0.05 < last - escape < 5.9, 'the queued music did not play on as before'
assert tail * 4 <= level, 'no fade: the music stops dead after ESC'
assert w.largest_step(rate, channels, values, last - 0.011, last + 0.01) <= own, 'a click at its end'
PY
}

# With music: past the main loop point (52.97 s after SPACE), then ESC and
# long enough on the title for the music to finish.
run music 1 56 6.2
check music 1
run effects 0 1 0.5
check effects 0
echo "PASS: silent title; music from SPACE on, through its loop and out to a fade; shot effects without music; nothing at full scale"
