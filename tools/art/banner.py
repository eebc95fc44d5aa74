"""Draws the banner across the top of the aquarium: the board's name,
THE TALOMIR BBS, in gold block letters with a bevel, a dark red extrusion and a
black outline and shadow (colour 14, which shows black only over the air).
Writes assets/art/banner.art.

The banner is copied to the screen as one block from row 7, column 13, so its
columns 307..319 land at the start of the next screen row: they stay blank.
"""

from pixelart import ArtFile, Canvas

ROWS, COLUMNS = 27, 320
USABLE = 307  # columns 0..306
SCREEN_COLUMN = 13  # where banner column 0 shows on the screen
CELL_W, CELL_H = 4, 4
TOP = 1  # first row of the letters

# Letters on a grid of 4x4 cells: '#' solid, '.' empty; a, b, c, d are solid
# cells with their top-left, top-right, bottom-left or bottom-right corner cut.
LETTERS = {
    'T': ['#####', '..#..', '..#..', '..#..', '..#..'],
    'H': ['#..#', '#..#', '####', '#..#', '#..#'],
    'E': ['a###', '#...', '###.', '#...', 'c###'],
    'A': ['a##b', '#..#', '####', '#..#', '#..#'],
    'L': ['#...', '#...', '#...', '#...', 'c###'],
    'O': ['a##b', '#..#', '#..#', '#..#', 'c##d'],
    'M': ['#b.a#', '##b##', '#.#.#', '#...#', '#...#'],
    'I': ['###', '.#.', '.#.', '.#.', '###'],
    'R': ['###b', '#..#', '###d', '#.#.', '#..#'],
    'B': ['###b', '#..#', '###d', '#..#', '###d'],
    'S': ['a###', '#...', 'c##b', '...#', '###d'],
}
TEXT = 'THE TALOMIR BBS'
GAP = 4  # pixels between letters; the extrusion and outline fit in
SPACE = 10

# Fill from the top of a letter to its bottom: pale yellow through gold to orange.
GRADIENT = [9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 4, 4]
HIGHLIGHT, EDGE_DARK = 15, 3
EXTRUDE = [2, 1]
BLACK = 14


def cell_filled(kind, x, y):
    """Whether pixel (x, y) of a 4x4 cell of the given kind is solid."""
    if kind == '.':
        return False
    if kind == '#':
        return True
    cut = {'a': x + y < 2, 'b': (CELL_W - 1 - x) + y < 2, 'c': x + (CELL_H - 1 - y) < 2,
           'd': (CELL_W - 1 - x) + (CELL_H - 1 - y) < 2}
    return not cut[kind]


def letters_mask():
    width = sum(SPACE if ch == ' ' else len(LETTERS[ch][0]) * CELL_W + GAP for ch in TEXT) - GAP
    mask = set()
    x0 = 160 - SCREEN_COLUMN - width // 2  # centred on the screen
    for ch in TEXT:
        if ch == ' ':
            x0 += SPACE
            continue
        rows = LETTERS[ch]
        for cy, row in enumerate(rows):
            for cx, kind in enumerate(row):
                for y in range(CELL_H):
                    for x in range(CELL_W):
                        if cell_filled(kind, x, y):
                            mask.add((x0 + cx * CELL_W + x, TOP + cy * CELL_H + y))
        x0 += len(rows[0]) * CELL_W + GAP
    return mask


def banner():
    c = Canvas(COLUMNS, ROWS)
    mask = letters_mask()
    # the extrusion down and to the right, behind the letters
    depth = {}
    for d, colour in enumerate(EXTRUDE, start=1):
        for (x, y) in mask:
            p = (x + d, y + d)
            if p not in mask and p not in depth:
                depth[p] = colour
    solid = set(mask) | set(depth)
    # a black outline, and a shadow one pixel further down and right
    ring = set()
    for (x, y) in solid:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if p not in solid:
                    ring.add(p)
    shadow = {(x + 1, y + 1) for (x, y) in solid | ring} - solid - ring
    for (x, y) in ring | shadow:
        c.set(x, y, BLACK)
    for (x, y), colour in depth.items():
        c.set(x, y, colour)
    for (x, y) in mask:
        colour = GRADIENT[y - TOP]
        up, left = (x, y - 1) in mask, (x - 1, y) in mask
        down, right = (x, y + 1) in mask, (x + 1, y) in mask
        if not up or not left:
            colour = HIGHLIGHT if not up and y - TOP < 8 else min(9, colour + 1)
        elif not down or not right:
            colour = EDGE_DARK if y - TOP > 12 else max(3, colour - 2)
        c.set(x, y, colour)
    for y in range(ROWS):
        for x in range(USABLE, COLUMNS):
            assert c.get(x, y) == 0, 'the banner runs into its blank columns'
    return c


def main():
    art = ArtFile('banner.art', ['banner.py', 'The banner: the board\'s name over the top of the aquarium.',
                                 'Columns 307..319 stay blank: the copy puts them on the next screen row.'])
    art.picture('banner', banner(), 131, 0)
    art.write()


if __name__ == '__main__':
    main()
