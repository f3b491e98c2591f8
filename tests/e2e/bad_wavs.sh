#!/bin/bash
# The real game under a private Xvfb with WAV files cut short, with forged
# lengths, an unknown chunk or a non-PCM format: it starts, a run is played,
# and ESC, ESC quit with status 0. Standard error holds exactly the message of
# the failing file (its full path, then the text); a RIFF length that is not
# examined loads as usual.
# Usage: bash bad_wavs.sh <build_dir>
set -u
here=$(dirname "$0")
source "$here/lib/session.sh" "${1:-}"
source "$here/lib/sound_cases.sh"

# The offsets below assume the generated files' layout.
python3 - "$build/snd/hit.wav" "$build/snd/can.wav" <<'PY' || fail "the sound files' layout changed"
import sys
hit, can = (open(p, 'rb').read() for p in sys.argv[1:])
assert hit[12:20] == b'fmt \x10\0\0\0' and hit[36:40] == b'data', 'hit.wav'
assert can[12:20] == b'fmt \x10\0\0\0' and can[36:40] == b'fact', 'can.wav'
PY

# hit.wav: RIFF, fmt (16 bytes) at 12, data at 36 with its length at 40.
# can.wav: a fact chunk at 36 with its length at 40, then the data chunk.
#   name | set-up (in snd/) | expected standard error
cases=(
    "cut before WAVE|wav_edit hit.wav 'b = b[:10]'|<snd>/hit.wav: $not_wave"
    "cut inside fmt|wav_edit hit.wav 'b = b[:30]'|<snd>/hit.wav: $unsupported"
    "cut inside the data header|wav_edit hit.wav 'b = b[:40]'|<snd>/hit.wav: $unsupported"
    "cut inside the data|wav_edit hit.wav 'b = b[:1000]'|<snd>/hit.wav: $unsupported"
    "RIFF length 0xFFFFFFF0|wav_edit hit.wav 'b[4:8] = le32(0xFFFFFFF0)'|"
    "data length one past the end|wav_edit hit.wav 'b[40:44] = le32(len(b) - 44 + 1)'|<snd>/hit.wav: $unsupported"
    "data length 0xFFFFFFF0|wav_edit hit.wav 'b[40:44] = le32(0xFFFFFFF0)'|<snd>/hit.wav: $unsupported"
    "fmt length past the end|wav_edit hit.wav 'b[16:20] = le32(len(b))'|<snd>/hit.wav: $unsupported"
    "fmt length 0xFFFFFFF0|wav_edit hit.wav 'b[16:20] = le32(0xFFFFFFF0)'|<snd>/hit.wav: $unsupported"
    "fact length 0xFFFFFFF0|wav_edit can.wav 'b[40:44] = le32(0xFFFFFFF0)'|<snd>/can.wav: $unsupported"
    "LIST chunk before data|wav_edit hit.wav 'b[36:36] = b\"LIST\" + le32(4) + b\"INFO\"'|<snd>/hit.wav: $unsupported"
    "not PCM (format 3)|wav_edit hit.wav 'b[20:22] = struct.pack(\"<H\", 3)'|<snd>/hit.wav: $not_pcm"
)
run_sound_cases
echo "PASS: ${#cases[@]} cases played and quit with status 0 and exactly the expected messages"
