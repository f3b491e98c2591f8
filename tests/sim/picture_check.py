#!/usr/bin/env python3
"""Pictures of one frame drawn by kestro-sim at different sizes.

  picture_check.py scaled <640x480.png> <1280x960.png>
      every HUD element of the large picture sits at twice its place and size
      in the small one, within a pixel
  picture_check.py bars <WxH.png>
      the 4:3 picture fills the height, centred, and the bars beside it are
      black to the last pixel
  picture_check.py differ_within <a.png> <b.png> <x0> <y0> <x1> <y1>
      the two pictures differ, and only inside [x0, x1) x [y0, y1) (pixels,
      top-left origin)
"""
import struct
import sys
import zlib


def read_png(path):
    """8-bit RGB, not interlaced (what the runner writes): (width, height, rows)."""
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path + ' is not a PNG'
    pos, idat = 8, b''
    while pos < len(data):
        size, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert (depth, colour, interlace) == (8, 2, 0), path + ': not 8-bit RGB'
        elif kind == b'IDAT':
            idat += body
        pos += 12 + size
    raw, stride = zlib.decompress(idat), width * 3
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


class Picture:
    def __init__(self, path):
        self.width, self.height, self.rows = read_png(path)
        self.k = self.width // 640  # 640 x 480 pixels per pixel here

    def at(self, x, y):  # top-left origin
        return tuple(self.rows[y][x * 3:x * 3 + 3])

    def box(self, x0, y0, x1, y1, wanted):
        """Bounding box [left, top, right, bottom) of the wanted pixels in a
        region given in 640 x 480 pixels."""
        k = self.k
        hits = [(x, y) for y in range(y0 * k, y1 * k) for x in range(x0 * k, x1 * k)
                if wanted(self.at(x, y))]
        assert hits, 'nothing found in %s' % ((x0, y0, x1, y1),)
        xs, ys = [x for x, _ in hits], [y for _, y in hits]
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1

    def run(self, fixed, start, end, wanted, along_x):
        """[first, last + 1) of the wanted pixels on one row (along_x) or column."""
        k = self.k
        hits = [i for i in range(start * k, end * k)
                if wanted(self.at(i, fixed * k) if along_x else self.at(fixed * k, i))]
        assert hits, 'nothing found on the %s at %d' % ('row' if along_x else 'column', fixed)
        return hits[0], hits[-1] + 1

    def halving_edge(self, fixed, start, end, along_x, step=1):
        """Walking from `start` towards `end` (step -1: from `end` down), the
        first pixel whose green is at most 60 % of the pixel 3 (640 x 480)
        pixels behind it: an edge of the radar's darkened square, as the
        boundary between the two (exclusive when walking down)."""
        k = self.k
        first, last = (start * k, end * k) if step > 0 else (end * k - 1, start * k - 1)
        for i in range(first, last, step):
            j = i - 3 * k * step
            here = self.at(i, fixed * k) if along_x else self.at(fixed * k, i)
            behind = self.at(j, fixed * k) if along_x else self.at(fixed * k, j)
            if here[1] * 10 <= behind[1] * 6:
                return (i if step > 0 else i + 1,)
        raise AssertionError('no darkened edge on the %s at %d' % ('row' if along_x else 'column', fixed))


def white(p):
    return min(p) >= 200


def score_tint(p):  # the digits' full-health tint, drawn opaque
    return p == (153, 204, 255)


def disc(p):  # the gauge disc is far brighter than the scene around it
    return p[1] > 75


# name, measure: what each HUD element's edges are, in a picture
ELEMENTS = [
    ('fuel gauge', lambda p: p.box(0, 0, 40, 480, white)),
    ('score digits', lambda p: p.box(440, 0, 640, 60, score_tint)),
    ('gauge disc, across', lambda p: p.run(396, 25, 200, disc, True)),
    ('gauge disc, down', lambda p: p.run(96, 300, 478, disc, False)),
    ('radar square, left', lambda p: p.halving_edge(400, 490, 530, True)),
    ('radar square, top', lambda p: p.halving_edge(560, 325, 365, False)),
    ('radar square, right', lambda p: p.halving_edge(400, 600, 637, True, -1)),
    ('radar square, bottom', lambda p: p.halving_edge(560, 440, 477, False, -1)),
]


def scaled(small_path, large_path):
    small, large = Picture(small_path), Picture(large_path)
    assert (small.width, small.height) == (640, 480), 'the small picture must be 640x480'
    assert (large.width, large.height) == (1280, 960), 'the large picture must be 1280x960'
    failures = []
    for name, measure in ELEMENTS:
        a, b = measure(small), measure(large)
        expected = tuple(2 * v for v in a)
        ok = all(abs(e - g) <= 1 for e, g in zip(expected, b))
        print('%-20s 640x480 %-22s 1280x960 %-26s %s' % (name, a, b, 'ok' if ok else 'OFF'))
        if not ok:
            failures.append(name)
    assert not failures, 'not at twice the place and size: ' + ', '.join(failures)


def bars(path):
    p = Picture(path)
    picture_width = p.height * 4 // 3
    bar = (p.width - picture_width) // 2
    black = bytes(3 * bar)
    for y, row in enumerate(p.rows):
        assert row[:3 * bar] == black, 'left bar not black on row %d' % y
        assert row[3 * (bar + picture_width):] == black, 'right bar not black on row %d' % y
    # The picture reaches the bars: its edge columns are not black.
    for x in (bar, bar + picture_width - 1):
        assert any(row[3 * x:3 * x + 3] != b'\0\0\0' for row in p.rows), 'column %d is black' % x
    print('%dx%d: bars of %d pixels each side, black; the picture from column %d to %d'
          % (p.width, p.height, bar, bar, bar + picture_width - 1))
    return bar


def differ_within(a_path, b_path, x0, y0, x1, y1):
    a, b = Picture(a_path), Picture(b_path)
    assert (a.width, a.height) == (b.width, b.height), 'the pictures differ in size'
    inside = outside = 0
    for y in range(a.height):
        if a.rows[y] == b.rows[y]:
            continue
        for x in range(a.width):
            if a.at(x, y) != b.at(x, y):
                if x0 <= x < x1 and y0 <= y < y1:
                    inside += 1
                else:
                    outside += 1
    print('%d pixels differ inside the region, %d outside' % (inside, outside))
    assert inside > 0, 'nothing differs inside the region'
    assert outside == 0, 'pixels differ outside the region'


if __name__ == '__main__':
    if sys.argv[1] == 'scaled':
        scaled(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == 'bars':
        bars(sys.argv[2])
    elif sys.argv[1] == 'differ_within':
        differ_within(sys.argv[2], sys.argv[3], *map(int, sys.argv[4:8]))
    else:
        sys.exit('unknown check ' + sys.argv[1])
