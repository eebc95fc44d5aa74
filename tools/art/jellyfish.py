"""Draws the jellyfish, all twenty entries of its frame table, from a small 3D
model: a bell (deep when contracted, flat and wide when open) swimming bell
first, with trailing tentacles and frilled arms. Writes assets/art/jellyfish.art.

Left set (0..9, facing left): 0..4 the stroke, contracted at 0 and widest at
4; 5..9 the turn from the wide bell seen from the side, through the front view,
to the contracted bell facing right. The right set (10..19) is the same the
other way round. The whole turn spins about the middle of the rectangle, so
every picture of a set lines up with the next.

Blank margins where the animal swims away from: entries 0, 2, 4 keep exactly 3
blank columns on their right, entries 10, 12, 14 exactly 4, 3 and 2 on their
left. The trailing tentacles are cut at those columns.
"""

import math

from pixelart import ArtFile, Canvas, norm, dot, lerp

WIDTH, HEIGHT = 32, 20
ASPECT = 1.2
PIVOT_X = 15.5
RIM_CENTRE = (10.8, 8.5)  # where the middle of the bell's rim sits in the left-facing side view
TILT = math.radians(30)  # the bell leans forward and up into its swim

LIGHT = norm((-0.3, -0.85, -0.45))
BELL = [26, 27, 28, 29, 30]  # light to dark violet
OUTLINE = 31
GLINT = 15
TENTACLE = [16, 17, 27, 17, 16, 27, 17]
ARM = [26, 27]
RIM = 29


def bell_shape(t):
    """Bell depth along its axis and radius of its rim, for openness t (0..1)."""
    return lerp(7.2, 5.4, t), lerp(6.4, 7.9, t)


# The bell's own axes in the animal's frame: X from the apex back through the
# rim (backwards and down), Y across it, Z sideways.
AXIS_X = (math.cos(TILT), math.sin(TILT), 0.0)
AXIS_Y = (-math.sin(TILT), math.cos(TILT), 0.0)


def from_bell(b):
    return tuple(AXIS_X[i] * b[0] + AXIS_Y[i] * b[1] + (b[2] if i == 2 else 0.0) for i in range(3))


def to_bell(p):
    return (dot(p, AXIS_X), dot(p, AXIS_Y), p[2])


class Model:
    def __init__(self, angle_degrees, t):
        self.theta = math.radians(angle_degrees)
        self.t = t
        self.depth, self.radius = bell_shape(t)

    # The animal's frame has its rim centre at the origin; the world is the picture
    # (columns, rows scaled to square units, depth towards the viewer negative).
    def to_world(self, p):
        ct, st = math.cos(self.theta), math.sin(self.theta)
        x = p[0] + RIM_CENTRE[0] - PIVOT_X
        wx = x * ct - p[2] * st
        wz = x * st + p[2] * ct
        return (wx + PIVOT_X, p[1] / ASPECT + RIM_CENTRE[1], wz)

    def bell_hit(self, sx, sy):
        ct, st = math.cos(self.theta), math.sin(self.theta)
        wx, wy, wz = sx - PIVOT_X, (sy - RIM_CENTRE[1]) * ASPECT, -40.0
        o = (wx * ct + wz * st + PIVOT_X - RIM_CENTRE[0], wy, -wx * st + wz * ct)
        d = (st, 0.0, ct)
        ob, db = to_bell(o), to_bell(d)
        a, r = self.depth, self.radius
        # half ellipsoid: (x / a)^2 + (y^2 + z^2) / r^2 = 1 for x <= 0 (apex at x = -a)
        A = (db[0] / a) ** 2 + (db[1] ** 2 + db[2] ** 2) / r ** 2
        B = 2 * (ob[0] * db[0] / a ** 2 + (ob[1] * db[1] + ob[2] * db[2]) / r ** 2)
        C = (ob[0] / a) ** 2 + (ob[1] ** 2 + ob[2] ** 2) / r ** 2 - 1
        disc = B * B - 4 * A * C
        if disc < 0:
            return None
        for t in sorted(((-B - math.sqrt(disc)) / (2 * A), (-B + math.sqrt(disc)) / (2 * A))):
            pb = tuple(ob[i] + t * db[i] for i in range(3))
            if pb[0] <= 0.0:
                n = from_bell(norm((pb[0] / a ** 2, pb[1] / r ** 2, pb[2] / r ** 2)))
                nw = (n[0] * ct - n[2] * st, n[1], n[0] * st + n[2] * ct)
                return t, pb, nw
        return None

    def tentacles(self):
        """Polylines in the animal's frame: (points, colour, width)."""
        lines = []
        t = self.t
        gather = lerp(0.55, 0.85, t)  # a contracted bell draws its tentacles together
        wave = lerp(0.9, 1.3, t)
        count = 7
        for i in range(count):
            phi = 2 * math.pi * (i + 0.25) / count
            y0 = self.radius * 0.9 * math.cos(phi)
            z0 = self.radius * 0.9 * math.sin(phi)
            length = 25.0 + 2.0 * math.sin(i * 2.1) - 4.0 * max(0.0, math.cos(phi))  # the lower ones shorter
            points = []
            s = 0.0
            while s <= length:
                k = min(1.0, s / 10.0)
                by = y0 * lerp(1.0, gather, k) + wave * math.sin(s * 0.45 + i * 1.9 + t * 2.4)
                bz = z0 * lerp(1.0, gather, k) + wave * 0.7 * math.cos(s * 0.4 + i * 2.3)
                p = from_bell((s, by, bz))
                points.append((p[0], p[1] + 0.03 * s * s / 6.0, p[2]))  # and they sag a little
                s += 0.25
            lines.append((points, TENTACLE[i], 1))
        # two frilled arms from the middle of the bell
        for i, (y0, z0) in enumerate(((-1.0, 1.0), (1.2, -1.0))):
            points = []
            s = -2.0
            length = lerp(8.0, 11.0, t)
            while s <= length:
                by = y0 + 0.9 * math.sin(s * 0.8 + i * 2.0 + t * 2.0)
                p = from_bell((s, by, z0))
                points.append((p[0], p[1] + 0.04 * max(s, 0) ** 2 / 6.0, p[2]))
                s += 0.25
            lines.append((points, ARM[i], 2))
        return lines


def bell_colour(pb, n, model):
    lit = max(0.0, dot(n, LIGHT))
    level = 0.15 + 0.85 * lit
    index = int(round((1 - level) * (len(BELL) - 1)))
    index = min(len(BELL) - 1, max(0, index))
    specular = max(0.0, dot(n, norm((LIGHT[0], LIGHT[1], LIGHT[2] - 1.0)))) ** 30
    if specular > 0.55:
        return GLINT
    if pb[0] > -0.9:
        return RIM  # the bell's margin
    return BELL[index]


def render(angle, t):
    model = Model(angle, t)
    c = Canvas(WIDTH, HEIGHT)
    depth = {}
    for y in range(HEIGHT):
        for x in range(WIDTH):
            hits = [model.bell_hit(x + 0.25 + 0.5 * i, y + 0.25 + 0.5 * j) for j in range(2) for i in range(2)]
            hits = [h for h in hits if h]
            if len(hits) < 2:
                continue
            centre = model.bell_hit(x + 0.5, y + 0.5) or hits[0]
            depth[(x, y)] = centre[0] - 40.0
            c.set(x, y, bell_colour(centre[1], centre[2], model))
    c.outline(OUTLINE)
    for points, colour, width in model.tentacles():
        for p in points:
            wx, wy, wz = model.to_world(p)
            x, y = int(math.floor(wx)), int(math.floor(wy))
            if y >= HEIGHT - 1:
                break  # a tentacle ends above the bottom row rather than being cut by it
            if not (0 <= x < WIDTH and 0 <= y < HEIGHT):
                continue
            if (x, y) in depth and depth[(x, y)] < wz:
                continue  # behind the bell
            c.set(x, y, colour)
            if width == 2 and (x + 1, y) not in depth:
                c.set(x + 1, y, colour)
    return c


def clip_columns(canvas, keep):
    out = canvas.copy()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if not keep(x):
                out.set(x, y, 0)
    return out


def main():
    stroke = [0.0, 0.25, 0.5, 0.75, 1.0]
    left, right = [], []
    # The stroke: facing left the tentacles trail to the right and are cut after column 28.
    for t in stroke:
        left.append(clip_columns(render(0, t), lambda x: x <= 28))
    # The turn: spinning about the middle from the wide side view to the contracted bell facing right.
    turn = [(0, 1.0), (45, 0.75), (90, 0.5), (135, 0.25), (180, 0.0)]
    for angle, t in turn:
        picture = render(angle, t)
        if angle == 0:
            picture = clip_columns(picture, lambda x: x <= 28)
        if angle == 180:
            picture = clip_columns(picture, lambda x: x >= 3)
        left.append(picture)
    # The right set: the same animal facing right; its tentacles end at columns 4, 3, 2.
    cut = [4, 4, 3, 3, 2]
    for t, first in zip(stroke, cut):
        right.append(clip_columns(render(180, t), lambda x, first=first: x >= first))
    for angle, t in turn:
        picture = render(180 - angle, t)
        if angle == 0:
            picture = clip_columns(picture, lambda x: x >= 3)
        if angle == 180:
            picture = clip_columns(picture, lambda x: x <= 28)
        right.append(picture)

    art = ArtFile('jellyfish.art', ['jellyfish.py', 'The jellyfish: 0..4 the stroke facing left, 5..9 the turn to the right;',
                                    '10..19 the same facing right. Entry 10 starts at the end of a sheet row',
                                    'and its rows run on into the next.'])
    for k, picture in enumerate(left):
        col = 2 + 32 * k if k < 4 else 128 + 32 * (k - 4)
        art.picture('jellyfish.%d' % k, picture, 72, col)
    art.picture('jellyfish.10', right[0], offset=30078)
    for k in range(11, 20):
        art.picture('jellyfish.%d' % k, right[k - 10], 94, 32 + 32 * (k - 11))
    art.write()


if __name__ == '__main__':
    main()
