#!/bin/bash
# The real game's sound, captured: OpenAL Soft mixes into a WAV file instead
# of a device. Nothing may sound on the title; after SPACE the music plays,
# and with the music file taken away, firing with Z still sounds its effects.
# Usage: bash sound_capture.sh <build_dir>
set -u
source "$(dirname "$0")/lib/session.sh" "${1:-}"
[ -f "$build/snd/bgm.ogg" ] || { echo "no sounds in $build/snd"; exit 1; }
e2e_require python3
e2e_start_xvfb

# The configuration lives in a folder of its own: OpenAL also reads an
# alsoft.conf beside the executable, and none may be left there.
mkdir -p "$work/conf" "$work/xdg"
export XDG_CONFIG_HOME="$work/xdg"
export ALSOFT_CONF="$work/conf/capture.conf"

# run <name> <with music: 1|0>: plays the title, SPACE, then holds Z;
# leaves the capture in $work/<name>.wav and the SPACE time in <name>.marks.
run() {
    local name=$1 music=$2 dir="$work/$1"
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
    local space
    space=$(date +%s.%N)
    e2e_key space
    sleep 1
    local fire
    fire=$(date +%s.%N)
    e2e_key z 3
    sleep 1
    e2e_key Escape
    sleep 0.5
    e2e_key Escape
    e2e_wait_exit
    [ -n "$status" ] || fail "the game did not quit"
    [ "$status" = 0 ] || fail "exit status $status"
    python3 -c "print($space - $began, $fire - $began)" >"$work/$name.marks"
}

# Loudness of the capture before and after SPACE. The sizes in the header are
# only written when the device closes; read to the end of the file either way.
# With music, it sounds from SPACE on; without, only from the first shot.
check() { # name, with music: 1|0
    python3 - "$work/$1.wav" $(cat "$work/$1.marks") "$2" <<'PY' || fail "$1: see above"
import struct, sys, math
path, space, fire, music = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4] == '1'
data = open(path, 'rb').read()
assert data[:4] == b'RIFF' and data[8:12] == b'WAVE', 'not a WAVE file'
pos, fmt, samples = 12, None, None
while pos + 8 <= len(data):
    cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
    body = pos + 8
    if cid == b'fmt ':
        fmt = struct.unpack('<HHIIHH', data[body:body + 16])
    if cid == b'data':
        end = len(data) if size in (0, 0xFFFFFFFF) or body + size > len(data) else body + size
        samples = data[body:end]
        break
    pos = body + size + (size & 1)
assert fmt and samples is not None, 'no format or data chunk'
channels, rate, bits = fmt[1], fmt[2], fmt[5]
assert bits == 16, 'expected 16-bit samples, got %d' % bits
frames = len(samples) // (2 * channels)
values = struct.unpack('<%dh' % (frames * channels), samples[:frames * channels * 2])
def rms(t0, t1):
    a, b = int(t0 * rate) * channels, min(int(t1 * rate), frames) * channels
    if b <= a: return -1.0
    return math.sqrt(sum(v * v for v in values[a:b]) / (b - a))
seconds = frames / rate
title = rms(0.0, space - 0.3)
waiting = rms(space + 0.4, fire - 0.1)
firing = rms(fire + 0.2, fire + 2.8)
print('%s: %.1f s at %d Hz, %d channels; rms %.1f on the title, %.1f after SPACE, %.1f firing'
      % (path.rsplit('/', 1)[-1], seconds, rate, channels, title, waiting, firing))
assert seconds > fire + 3, 'capture too short'
assert title == 0.0, 'sound before SPACE'
if music:
    assert waiting > 300.0, 'no music after SPACE'
else:
    assert waiting == 0.0, 'sound before the first shot without music'
assert firing > 300.0, 'nothing while firing'
PY
}

run music 1
check music 1
run effects 0
check effects 0
echo "PASS: silent title; music from SPACE on; shot effects without music"
