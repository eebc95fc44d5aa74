"""Draws the still scenery of the sea floor: the pebble strip, the seaweed and
the plant with its sign; writes assets/art/scenery.art.

The pebble strip is also the ground under the clam (see floor_creatures.py),
and its first column is shared with the seaweed's last one on the sheet.
"""

import math

from pixelart import ArtFile, Canvas

# 32x7, top row blank. Column 0 and column 25 are crevices between stones with
# gravel at the bottom: ten strips side by side tile into one floor, and the
# seaweed's last column (which the sheet shares with column 0) shows the same
# gravel as the stones under it at column 25 of a strip.
def _strip(*parts):
    row = ''.join(parts)
    assert len(row) == 32, row
    return row


# Stones, left to right: grey (1..6), brown (7..12), a big pale one (13..19),
# an orange one (20..24), grey (26..31).
PEBBLES = [
    _strip('.' * 32),
    _strip('.' * 14, 'cddcb', '.' * 13),
    _strip('..', 'bccb', '.' * 7, 'cdWddcb', '.', '565', '...', 'cdcb', '.'),
    _strip('.', 'bcdcba', '.', '4554', '.', 'cddccbb', '56764', '.', 'cddcbb'),
    _strip('2', 'bccbba', '456543', 'ccccbba', '46654', '2', 'bcccba'),
    _strip('a', 'abbbaa', '345432', 'bccbbaa', '35543', 'a', 'bbcbaa'),
    _strip('a', 'aabaaa', '233322', 'abbbaaa', '23432', 'a', 'abbaaa'),
]


def pebbles():
    c = Canvas(32, 7)
    c.draw_text(PEBBLES)
    return c


def ribbon(canvas, points, widths, light, mid, dark):
    """A frond: a ribbon through points (x, y), lit from the left."""
    for (x, y), w in zip(points, widths):
        left = x - w / 2.0
        for i in range(max(1, int(round(w)))):
            px = int(math.floor(left + i + 0.5))
            if w < 1.5:
                colour = mid
            elif i == 0:
                colour = light
            elif i == int(round(w)) - 1:
                colour = dark
            else:
                colour = mid
            canvas.set(px, y, colour)


def seaweed():
    c = Canvas(32, 16)
    # Each frond: its centre column for rows 15 (the foot) upwards, and colours.
    fronds = [
        ([7, 7, 6, 6, 6, 7, 8, 8, 8, 7, 6, 6], (22, 23, 24)),
        ([26, 26, 27, 27, 27, 26, 26, 26], (22, 23, 24)),
        ([22, 22, 21, 21, 21, 22, 23, 24, 24, 24, 23, 22, 22], (21, 22, 23)),
        ([14, 14, 15, 16, 16, 16, 15, 14, 13, 13, 14, 15, 16, 16], (21, 22, 23)),
    ]
    for centres, (light, mid, dark) in fronds:
        one = Canvas(32, 16)
        n = len(centres)
        for i, x in enumerate(centres):
            y = 15 - i
            if i >= n - 2:
                one.set(x, y, light if i == n - 1 else mid)  # the narrow tip
                continue
            one.set(x - 1, y, light)
            one.set(x, y, mid)
            one.set(x + 1, y, dark)
        one.outline(25)
        c.paste(one)
    # Column 31 repeats the pebbles' column 0 where the sheet shares it.
    ground = pebbles()
    for y in range(16):
        c.set(31, y, ground.get(0, y - 9) if y >= 9 else 0)
    return c


def leaf(canvas, base, ctrl, tip, width, light, mid, dark):
    """A pointed leaf along a quadratic curve, its upper side lit."""
    steps = 60
    for i in range(steps + 1):
        s = i / float(steps)
        x = (1 - s) ** 2 * base[0] + 2 * (1 - s) * s * ctrl[0] + s * s * tip[0]
        y = (1 - s) ** 2 * base[1] + 2 * (1 - s) * s * ctrl[1] + s * s * tip[1]
        dx = 2 * (1 - s) * (ctrl[0] - base[0]) + 2 * s * (tip[0] - ctrl[0])
        dy = 2 * (1 - s) * (ctrl[1] - base[1]) + 2 * s * (tip[1] - ctrl[1])
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length, dx / length
        if ny > 0 or (ny == 0 and nx > 0):
            nx, ny = -nx, -ny  # the normal that points up is the lit side
        w = width * math.sin(math.pi * min(1.0, 0.15 + s)) ** 0.8 * (1 - s) ** 0.35
        u = -w
        while u <= w:
            px, py = int(round(x + nx * u)), int(round(y + ny * u))
            colour = mid
            if u > w * 0.25:
                colour = light
            if u < -w * 0.35:
                colour = dark
            canvas.set(px, py, colour)
            u += 0.25


def plant():
    c = Canvas(32, 22)
    # Back to front; each leaf gets its own dark edge so they stay apart.
    back, front = (22, 23, 24), (21, 22, 23)
    leaves = [
        ((22, 19), (28, 16), (29, 10), 1.1, back),
        ((20, 19), (16, 16), (13, 11), 1.1, back),
        ((22, 19), (26, 12), (27, 6), 1.2, front),
        ((20, 19), (20, 11), (17, 5), 1.3, front),
        ((21, 19), (23, 12), (22, 8), 1.1, back),
        ((21, 19), (25, 19), (28, 18), 0.8, front),
    ]
    for base, ctrl, tip, width, (light, mid, dark) in leaves:
        one = Canvas(32, 22)
        leaf(one, base, ctrl, tip, width, light, mid, dark)
        one.outline(25)
        c.paste(one)
    # The sign: a small board on a post, reading BBS.
    board = [
        '.44444444444444.',
        '4577777777777754',
        '4777777777777764',
        '4777777777777764',
        '4777777777777764',
        '4777777777777764',
        '4777777777777764',
        '4566666666666654',
        '.44444333444444.',
    ]
    post = ['343', '343', '333', '343', '232']
    c.draw_text(board, 2, 7)
    c.draw_text(post, 8, 16)
    tiny = {'B': ['##.', '#.#', '##.', '#.#', '##.'], 'S': ['.##', '#..', '.#.', '..#', '##.']}
    for i, ch in enumerate('BBS'):
        for y, row in enumerate(tiny[ch]):
            for x, bit in enumerate(row):
                if bit == '#':
                    c.set(4 + 4 * i + x, 8 + y, 2)
    # Where the plant and the post stand, a little gravel.
    c.draw_text(['..........2a3a2..2a32a......', '.........a2aa22a2aa2a2a.....'], 2, 19)
    # Only rows 5..20 and columns 2..29 may hold the plant.
    for y in range(22):
        for x in range(32):
            if not (5 <= y <= 20 and 2 <= x <= 29):
                c.set(x, y, 0)
    return c


def main():
    art = ArtFile('scenery.art', ['scenery.py', 'The still scenery of the sea floor, drawn once onto the screen.'])
    art.picture('plant', plant(), 50, 288, comment='A plant with a small sign; goldfish entry 9 is its middle part.')
    art.picture('seaweed', seaweed(), 115, 130, comment='Seaweed; its last column is the first of the pebbles.')
    art.picture('pebbles', pebbles(), 124, 161, comment='A strip of pebbles; ten of them make the floor.')
    art.write()


if __name__ == '__main__':
    main()
