"""Draws the creatures of the sea floor: the crab (four leg positions seen from
the front, claws raised) and the clam (shut, opening with bubbles rising,
widest at 5, shutting again). Writes assets/art/crab.art and assets/art/clam.art.

The clam sits on the pebbles: its picture holds the same stones as the strip
would show at its place (columns 60..89 of the screen), so the floor runs on
unbroken under it.
"""

import math

from pixelart import ArtFile, Canvas
from scenery import pebbles

# --- crab --------------------------------------------------------------------

# Body, eyes on stalks and raised claws: the same in every picture.
CRAB_BODY = [
    '...1..1.....11....11.....1..1...',
    '..15..61...1Wa1..1aW1...16..51..',
    '..151161....141..141....161151..',
    '..145541..1114111141111.145541..',
    '...1441..145666666555441.1441...',
    '....1341145666666665554411431...',
    '.......14455555555554443341.....',
    '........1234444444443332221.....',
    '.........11222222222222211......',
]

# Legs, three on each side: lists of (row, column) for the left side; the right
# side mirrors them. Each pose lifts a different pair.
LEGS = {
    'rest': [
        [(6, 6), (6, 5), (7, 4), (8, 3), (9, 2), (10, 2)],
        [(7, 7), (7, 6), (8, 5), (9, 5), (10, 4)],
        [(8, 8), (9, 7), (10, 7)],
    ],
    'left up': [
        [(6, 6), (6, 5), (6, 4), (7, 3), (8, 2), (9, 2)],
        [(7, 7), (7, 6), (8, 5), (9, 5), (10, 5)],
        [(8, 8), (8, 7), (9, 6)],
    ],
    'right up': [
        [(6, 6), (7, 5), (8, 4), (9, 3), (10, 3)],
        [(7, 7), (7, 6), (7, 5), (8, 4), (9, 4)],
        [(8, 8), (9, 8), (10, 7)],
    ],
}
LEG, LEG_SHADE = 4, 3


def crab(left, right):
    c = Canvas(32, 11)
    c.draw_text(CRAB_BODY)
    for side, pose in ((0, left), (1, right)):
        for leg in LEGS[pose]:
            for i, (r, col) in enumerate(leg):
                x = col if side == 0 else 31 - col
                if c.get(x, r) == 0:
                    c.set(x, r, LEG if i < len(leg) - 1 else LEG_SHADE)
    return c


# --- clam --------------------------------------------------------------------

CLAM_W, CLAM_H = 30, 16
SCREEN_COLUMN = 60  # where the clam stands on the screen
GROUND_ROW = 8  # clam row that lies on the pebble strip's (blank) top row
UPPER = [16, 17, 18, 19]  # the lit upper valve, pale to dark
LOWER = [17, 18, 19, 20]  # the lower valve in its own shadow
NACRE = [26, 27]
FLESH = [7, 6, 5]
PEARL = 15
OUTLINE = 10
LEFT, RIGHT = 2, 27
HINGE = 10.0  # the lips meet on this row when shut
BOTTOM = 14.0


def ground():
    """The pebbles the strip would show under the clam."""
    c = Canvas(CLAM_W, CLAM_H)
    stones = pebbles()
    for y in range(CLAM_H):
        for x in range(CLAM_W):
            c.set(x, y, stones.get((SCREEN_COLUMN + x) % 32, y - GROUND_ROW))
    return c


def across(x):
    """-1 at the left end of the shell, 1 at the right."""
    return (x + 0.5 - (LEFT + RIGHT + 1) / 2.0) / ((RIGHT - LEFT + 1) / 2.0)


def rib_columns(apex_y, lip_y, y, count=7):
    """Columns of the ribs on row y: straight lines fanning from the apex to the lip."""
    cx = (LEFT + RIGHT + 1) / 2.0
    if lip_y == apex_y:
        return set()
    k = (y + 0.5 - apex_y) / (lip_y - apex_y)
    cols = set()
    for i in range(count):
        end = LEFT + 2 + (RIGHT - LEFT - 4) * i / (count - 1.0)
        cols.add(int(math.floor(cx + (end + 0.5 - cx) * k)))
    return cols


def clam(opening, bubbles):
    """opening 0..1: how far the upper valve has risen; bubbles: (row, col, size)."""
    c = ground()
    lip_mid = HINGE - 4.6 * opening  # the upper valve's front edge rises as it tilts back
    dome = 4.3 - 1.5 * opening  # and its outer side shows less
    region = {}
    for y in range(CLAM_H):
        for x in range(LEFT, RIGHT + 1):
            u = across(x)
            if abs(u) >= 1:
                continue
            curve = math.sqrt(1 - u * u)
            lip = lip_mid + (HINGE - lip_mid) * u ** 4  # the lips meet at both ends
            yc = y + 0.5
            if lip - dome * curve <= yc < lip:
                region[(x, y)] = 'upper'
            elif lip <= yc < HINGE:
                region[(x, y)] = 'inside'
            elif HINGE <= yc <= HINGE + (BOTTOM - HINGE) * curve + 0.4:
                region[(x, y)] = 'lower'
    body = Canvas(CLAM_W, CLAM_H)
    ys = [y for (x, y), r in region.items() if r == 'upper']
    top = min(ys) if ys else HINGE
    for (x, y), r in region.items():
        u = across(x)
        if r == 'upper':
            v = (y - top) / max(lip_mid - top, 1.0)
            shade = 0.2 + 1.4 * v + 1.3 * u * u
            if x in rib_columns(top - 3.0, lip_mid + 1.0, y):
                shade += 1.3
            body.set(x, y, UPPER[min(3, max(0, int(round(shade))))])
        elif r == 'lower':
            v = (y + 0.5 - HINGE) / (BOTTOM - HINGE)
            shade = 0.6 + 1.8 * v + 1.0 * u * u
            if x in rib_columns(BOTTOM + 4.0, HINGE - 1.0, y):
                shade += 1.2
            body.set(x, y, LOWER[min(3, max(0, int(round(shade))))])
        else:
            inner = [yy for (xx, yy), rr in region.items() if xx == x and rr == 'inside']
            depth = (y - min(inner) + 0.5) / float(len(inner))
            if depth <= 0.45 and len(inner) > 1:
                body.set(x, y, NACRE[0] if abs(u) < 0.4 else NACRE[1])
            else:
                body.set(x, y, FLESH[0] if abs(u) < 0.35 else FLESH[1] if abs(u) < 0.7 else FLESH[2])
    # the lips: a dark edge where a valve meets the inside or the other valve
    for (x, y), r in list(region.items()):
        below, above = region.get((x, y + 1)), region.get((x, y - 1))
        if r == 'upper' and below in ('inside', 'lower'):
            body.set(x, y, OUTLINE)
        if r == 'lower' and above == 'inside':
            body.set(x, y, OUTLINE)
    if opening >= 0.5:
        px, py = (LEFT + RIGHT) // 2, int(HINGE) - 1
        body.draw_text(['WW', 'Wd'] if opening > 0.7 else ['Wd'], px, py - (1 if opening > 0.7 else 0))
    body.outline(OUTLINE)
    c.paste(body)
    for row, col, size in bubbles:
        bubble(c, row, col, size)
    # the crab passes the clam's last column in the top nine rows
    for y in range(9):
        c.set(CLAM_W - 1, y, 0)
    return c


def bubble(c, row, col, size):
    if size == 1:
        c.set(col, row, 16)
    elif size == 2:
        c.draw_text(['pW', 'qp'], col, row)
    else:
        c.draw_text(['.qq.', 'qW.q', 'q..q', '.qq.'], col, row)


# (opening, bubbles). The shown entries (0, 2, 4, 6, 8) play forwards and then
# backwards, so the bubbles are puffs at new places in every picture rather than
# one bubble moving: either way round they seem to rise from the open shell.
CLAM_FRAMES = [
    (0.0, []),
    (0.2, [(4, 14, 1)]),
    (0.45, [(2, 14, 1)]),
    (0.7, [(1, 22, 1), (4, 6, 1)]),
    (0.9, [(2, 23, 2), (4, 5, 1)]),
    (1.0, [(0, 4, 2), (1, 24, 2), (0, 14, 1)]),
    (0.9, [(0, 6, 2), (3, 24, 1)]),
    (0.65, [(1, 7, 1), (2, 22, 1)]),
    (0.35, [(3, 16, 1)]),
    (0.15, []),
]


def main():
    art = ArtFile('crab.art', ['floor_creatures.py', 'The crab seen from the front, claws raised: entries 0 and 2 are the same',
                               'picture, 1 and 3 lift the legs of one side and of the other.'])
    poses = [('rest', 'rest'), ('left up', 'right up'), None, ('right up', 'left up')]
    for k, pose in enumerate(poses):
        if pose is None:
            art.copy('crab.%d' % k, 'crab.0', 32, 11, 120, 32 * k, comment='The same picture as entry 0.')
        else:
            art.picture('crab.%d' % k, crab(*pose), 120, 32 * k)
    art.write()

    art = ArtFile('clam.art', ['floor_creatures.py', 'The clam: shut at 0, opening with bubbles rising, widest at 5, shutting',
                               'again by 9. It sits on the same stones as the floor around it.'])
    for k, (opening, bubbles) in enumerate(CLAM_FRAMES):
        art.picture('clam.%d' % k, clam(opening, bubbles), 33, 3 + 32 * k)
    art.write()


if __name__ == '__main__':
    main()
