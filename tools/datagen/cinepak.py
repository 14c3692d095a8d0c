"""A small Cinepak encoder for the sample videos: one strip, key frames only, a frame number in block digits.

Each frame is one picture (a background rendered once) with a frame number laid over it in a block
font, so a frame costs only the blocks the number covers. Every frame carries its own codebooks, so
any frame decodes on its own, as the trainer's panes read frames in any order.
"""

import math
import struct

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# 5 x 7 block font of the digits
FONT = {
    '0': ('01110', '10001', '10011', '10101', '11001', '10001', '01110'),
    '1': ('00100', '01100', '00100', '00100', '00100', '00100', '01110'),
    '2': ('01110', '10001', '00001', '00010', '00100', '01000', '11111'),
    '3': ('11110', '00001', '00001', '01110', '00001', '00001', '11110'),
    '4': ('00010', '00110', '01010', '10010', '11111', '00010', '00010'),
    '5': ('11111', '10000', '11110', '00001', '00001', '10001', '01110'),
    '6': ('00110', '01000', '10000', '11110', '10001', '10001', '01110'),
    '7': ('11111', '00001', '00010', '00100', '01000', '01000', '01000'),
    '8': ('01110', '10001', '10001', '01110', '10001', '10001', '01110'),
    '9': ('01110', '10001', '10001', '01111', '00001', '00010', '01100'),
}


def _clip(x, lo, hi):
    return lo if x < lo else hi if x > hi else x


def cell_of(p):
    """A 2x2 cell (Y0, Y1, Y2, Y3, U, V) from four (r, g, b) pixels: top-left, top-right, bottom-left, bottom-right."""
    ys = [_clip((2 * r + 4 * g + b + 3) // 7, 0, 255) for r, g, b in p]
    r = sum(q[0] for q in p) / 4.0
    g = sum(q[1] for q in p) / 4.0
    b = sum(q[2] for q in p) / 4.0
    u = _clip(int(round((-r - 2 * g + 3 * b) / 7.0)), -128, 127)
    v = _clip(int(round((5 * r - 4 * g - b) / 14.0)), -128, 127)
    return (ys[0], ys[1], ys[2], ys[3], u, v)


def cells_of_rgb(rgb, w, h):
    """Row-major cells of a w x h picture of packed RGB bytes."""
    cells = []
    stride = 3 * w
    for cy in range(0, h, 2):
        top, bot = cy * stride, (cy + 1) * stride
        for cx in range(0, 3 * w, 6):
            a, b = top + cx, bot + cx
            cells.append(cell_of(((rgb[a], rgb[a + 1], rgb[a + 2]), (rgb[a + 3], rgb[a + 4], rgb[a + 5]),
                                  (rgb[b], rgb[b + 1], rgb[b + 2]), (rgb[b + 3], rgb[b + 4], rgb[b + 5]))))
    return cells


def _dist(a, b):
    return (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2 + (a[2] - b[2]) ** 2 + (a[3] - b[3]) ** 2 + \
        2 * ((a[4] - b[4]) ** 2 + (a[5] - b[5]) ** 2)


def codebook(cells, keep=()):
    """Up to 256 entries for the cells and the entry of each distinct cell.

    With more distinct cells than entries, entries are picked one by one where the cells are worst
    served so far (weighted by how often a cell occurs), so that rare cells such as the edges of
    small text keep an entry of their own; every other cell takes its nearest entry.
    """
    count = {}
    for c in cells:
        count[c] = count.get(c, 0) + 1
    if len(count) + len(keep) <= 256:
        entries = list(dict.fromkeys(list(keep) + list(count)))
        return entries, {c: k for k, c in enumerate(entries)}
    uniq = list(count)
    weight = [math.log(1 + count[c]) for c in uniq]
    entries = list(dict.fromkeys(keep)) or [max(uniq, key=count.get)]
    best = [min(_dist(c, e) for e in entries) for c in uniq]
    while len(entries) < 256:
        k = max(range(len(uniq)), key=lambda i: best[i] * weight[i])
        if best[k] == 0:
            break
        e = uniq[k]
        entries.append(e)
        best = [min(b, _dist(c, e)) for b, c in zip(best, uniq)]
    index = {c: k for k, c in enumerate(entries)}
    for c in uniq:
        if c not in index:
            index[c] = min(range(len(entries)), key=lambda k: _dist(c, entries[k]))
    return entries, index


def _chunk(cid, body):
    return struct.pack('>I', (cid << 24) | (len(body) + 4)) + body


class Picture:
    """One background, encoded once; frames differ from it by the blocks of their number."""

    def __init__(self, rgb, w, h):
        if w % 4 or h % 4:
            raise ValueError('Cinepak pictures here are multiples of 4 pixels')
        self.w, self.h = w, h
        self.bw, self.bh = w // 4, h // 4
        cells = cells_of_rgb(rgb, w, h)
        white, black = cell_of([WHITE] * 4), cell_of([BLACK] * 4)
        self.v4, idx4 = codebook(cells, (white, black))
        cw = w // 2
        # a block is V1 coded when its four cells are one flat cell
        blocks = []
        flat = {white: 0, black: 1}
        for by in range(self.bh):
            for bx in range(self.bw):
                k = 2 * by * cw + 2 * bx
                q = (cells[k], cells[k + 1], cells[k + cw], cells[k + cw + 1])
                c = q[0]
                if q[1] == c and q[2] == c and q[3] == c and c[0] == c[1] == c[2] == c[3]:
                    flat.setdefault(c, len(flat))
                blocks.append(q)
        v1 = sorted(flat, key=lambda c: flat[c])[:256]
        self.v1 = v1
        self.v1_index = {c: k for k, c in enumerate(v1)}
        self.codes = [self._code(q, idx4) for q in blocks]
        self.white = (False, bytes([self.v1_index[white]]))
        self.black = (False, bytes([self.v1_index[black]]))
        self.groups = [self._pack(self.codes[g:g + 32]) for g in range(0, len(self.codes), 32)]
        self.books = _chunk(0x20, b''.join(bytes(c[:4]) + struct.pack('bb', c[4], c[5]) for c in self.v4)) + \
            _chunk(0x22, b''.join(bytes(c[:4]) + struct.pack('bb', c[4], c[5]) for c in self.v1))

    def _code(self, q, idx4):
        c = q[0]
        if q[1] == c and q[2] == c and q[3] == c and c in self.v1_index:
            return (False, bytes([self.v1_index[c]]))
        return (True, bytes(idx4[x] for x in q))

    @staticmethod
    def _pack(codes):
        flags = 0
        for k, (v4, _) in enumerate(codes):
            if v4:
                flags |= 0x80000000 >> k
        return struct.pack('>I', flags) + b''.join(b for _, b in codes)

    def frame(self, overrides=None):
        """Encoded frame: the picture with some blocks (index -> WHITE or BLACK) replaced."""
        groups = self.groups
        if overrides:
            groups = list(groups)
            for g in sorted({k // 32 for k in overrides}):
                codes = [(self.white if overrides[k] == WHITE else self.black) if k in overrides else self.codes[k]
                         for k in range(32 * g, min(32 * g + 32, len(self.codes)))]
                groups[g] = self._pack(codes)
        body = self.books + _chunk(0x30, b''.join(groups))
        strip = b'\x10' + (len(body) + 12).to_bytes(3, 'big') + struct.pack('>HHHH', 0, 0, self.h, self.w) + body
        return b'\x00' + (len(strip) + 10).to_bytes(3, 'big') + struct.pack('>HHH', self.w, self.h, 1) + strip

    def number_blocks(self, number, bx, by, scale, width):
        """Block overrides that draw the number right-aligned in `width` digits at block (bx, by) on black."""
        return number_blocks(number, bx, by, scale, width, self.bw)


def number_blocks(number, bx, by, scale, width, blocks_per_row):
    """{block index: WHITE or BLACK} of a number in the block font, right-aligned in `width` digits."""
    text = str(number).rjust(width)
    out = {}
    for y in range(9 * scale):
        for x in range(width * 6 * scale + scale):
            out[(by + y) * blocks_per_row + bx + x] = BLACK
    for d, ch in enumerate(text):
        if ch == ' ':
            continue
        for ry, row in enumerate(FONT[ch]):
            for rx, bit in enumerate(row):
                if bit == '1':
                    for sy in range(scale):
                        for sx in range(scale):
                            x = bx + scale + d * 6 * scale + rx * scale + sx
                            y = by + scale + ry * scale + sy
                            out[y * blocks_per_row + x] = WHITE
    return out
