"""Figures of a 16-bit WAVE capture, as OpenAL Soft's wave writer leaves it.

The sizes in the header are only written when the device closes; the data is
read to the end of the file either way.

    python3 wave_stats.py FILE [FROM TO]...

prints, for the whole file and for every FROM TO stretch (seconds), the peak,
the number of samples at full scale and the RMS level in dB of full scale.
Imported by the capture scripts for load() and the same figures.
"""
import math
import struct
import sys


def load(path):
    """(rate, channels, samples interleaved)"""
    data = open(path, 'rb').read()
    assert data[:4] == b'RIFF' and data[8:12] == b'WAVE', path + ': not a WAVE file'
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = pos + 8
        if cid == b'fmt ':
            fmt = struct.unpack('<HHIIHH', data[body:body + 16])
        if cid == b'data':
            end = len(data) if size in (0, 0xFFFFFFFF) or body + size > len(data) else body + size
            assert fmt and fmt[5] == 16, path + ': not 16-bit samples'
            channels = fmt[1]
            frames = (end - body) // (2 * channels)
            values = struct.unpack('<%dh' % (frames * channels), data[body:body + frames * channels * 2])
            return fmt[2], channels, values
        pos = body + size + (size & 1)
    raise AssertionError(path + ': no data chunk')


def stretch(rate, channels, values, t0, t1):
    a = max(0, int(t0 * rate)) * channels
    b = min(len(values), int(t1 * rate) * channels)
    return values[a:b] if b > a else ()


def figures(part):
    """(peak, samples at full scale, RMS in dB of full scale)"""
    if not part:
        return 0, 0, float('-inf')
    peak = max(max(part), -min(part))
    full = sum(1 for v in part if v >= 32767 or v <= -32768)
    mean = sum(v * v for v in part) / len(part)
    return peak, full, (10 * math.log10(mean / 32768.0 ** 2) if mean > 0 else float('-inf'))


def largest_step(rate, channels, values, t0, t1):
    """The largest sample-to-sample change of one channel within the stretch."""
    part = stretch(rate, channels, values, t0, t1)
    return max((abs(part[i] - part[i - channels]) for i in range(channels, len(part))), default=0)


def describe(name, part):
    peak, full, db = figures(part)
    return '%s: peak %d (%.1f dBFS), %d at full scale, RMS %.1f dBFS' % (
        name, peak, 20 * math.log10(peak / 32768.0) if peak else float('-inf'), full, db)


if __name__ == '__main__':
    rate, channels, values = load(sys.argv[1])
    print(describe('whole %.1f s' % (len(values) / channels / rate), values))
    spans = [float(x) for x in sys.argv[2:]]
    for t0, t1 in zip(spans[0::2], spans[1::2]):
        print(describe('%.1f-%.1f s' % (t0, t1), stretch(rate, channels, values, t0, t1)))
