"""Draws the goldfish turning about, entries 0..8 of its frame table, from a
small 3D model (an egg-shaped body, a double fan tail, fins and eyes) cast at
nine angles: 0 faces left, 4 faces the viewer, 8 faces right. Writes
assets/art/goldfish.art.

Entry 0 keeps exactly 2 blank columns on its left and 1 on its right, entry 8
the mirror; the three-quarter and head-on views keep at least 3 on each side.
"""

import math

from pixelart import ArtFile, Canvas, norm, dot

WIDTH, HEIGHT = 32, 19
ASPECT = 1.2  # screen pixels are this much taller than wide
PIVOT_X = 15.5  # the turn keeps the fish centred on the middle of its rectangle
CENTRE_ROW = 9.6

# Body: egg-shaped ellipsoid, fuller at the head (x < 0).
FRONT, BACK, HALF_HEIGHT, HALF_THICK = 8.2, 10.0, 6.0, 5.4
TAIL_ROOT, TAIL_LENGTH, TAIL_SPLAY = 8.8, 9.2, math.radians(26)
PELVIC_SPLAY = math.radians(40)
LIGHT = norm((-0.25, -0.8, -0.55))  # from above, a little from the front and left

OUTLINE = 1
EYE_DARK, EYE_LIGHT = 10, 15


def body_hits(o, d):
    """Nearest hit of the ray o + t d with the egg body, as (t, point)."""
    best = None
    for a, front in ((FRONT, True), (BACK, False)):
        A = (d[0] / a) ** 2 + (d[1] / HALF_HEIGHT) ** 2 + (d[2] / HALF_THICK) ** 2
        B = 2 * (o[0] * d[0] / a ** 2 + o[1] * d[1] / HALF_HEIGHT ** 2 + o[2] * d[2] / HALF_THICK ** 2)
        C = (o[0] / a) ** 2 + (o[1] / HALF_HEIGHT) ** 2 + (o[2] / HALF_THICK) ** 2 - 1
        disc = B * B - 4 * A * C
        if A == 0 or disc < 0:
            continue
        for t in sorted(((-B - math.sqrt(disc)) / (2 * A), (-B + math.sqrt(disc)) / (2 * A))):
            p = tuple(o[i] + t * d[i] for i in range(3))
            if (p[0] < 0) == front:
                if best is None or t < best[0]:
                    best = (t, p, a)
                break
    return best


def tail_mask(x, y):
    """Fan tail in its own plane: spreads and forks from the root backwards."""
    s = x - TAIL_ROOT
    if s < -1.5 or s > TAIL_LENGTH:
        return None
    half = 1.6 + 0.62 * max(s, 0)
    fork = max(0.0, s - TAIL_LENGTH * 0.55) * 1.1  # the notch between the two lobes
    if abs(y) > half or s > TAIL_LENGTH:
        return None
    if abs(y) < fork * 0.55 and s > TAIL_LENGTH - fork:
        return None
    # rays fan out from the root; between them the fin is paler
    ray = (abs(y) / half * 3.0) % 1.0 < 0.3 and s > 1.5
    return s / TAIL_LENGTH - (0.45 if ray else 0.0)


def dorsal_mask(x, y):
    """The back fin above the body, swept back."""
    if not -1.5 <= x <= 7.5:
        return None
    top = -HALF_HEIGHT * math.sqrt(max(0.0, 1 - (x / (BACK if x > 0 else FRONT)) ** 2))
    s = (x + 1.5) / 9.0
    height = 3.4 * math.sin(math.pi * min(1.0, s ** 0.6)) ** 0.8 + 0.3
    if top - height <= y <= top + 0.8:
        return (top - y) / 4.5
    return None


def belly_fin(x, y, start, end, depth):
    if start <= x <= end:
        a = BACK if x > 0 else FRONT
        bottom = HALF_HEIGHT * math.sqrt(max(0.0, 1 - (x / a) ** 2))
        s = (x - start) / (end - start)
        depth_here = depth * math.sin(math.pi * min(1.0, s * 1.2)) ** 0.6
        if bottom - 0.8 <= y <= bottom + depth_here:
            return (y - bottom) / 3.0
    return None


def pelvic_mask(x, y):
    return belly_fin(x, y, -2.5, 0.5, 2.2)


def anal_mask(x, y):
    """The small fin under the belly near the tail."""
    return belly_fin(x, y, 4.0, 7.5, 2.6)


def fins():
    """(plane normal, mask, thickness): the fins are thin slabs."""
    s, c = math.sin(TAIL_SPLAY), math.cos(TAIL_SPLAY)
    return [
        ((0.0, -s, c), tail_mask, 1.1),
        ((0.0, s, c), tail_mask, 1.1),
        ((0.0, 0.0, 1.0), dorsal_mask, 1.1),
        ((0.0, 0.0, 1.0), anal_mask, 1.1),
        ((0.0, -math.sin(PELVIC_SPLAY), math.cos(PELVIC_SPLAY)), pelvic_mask, 1.1),
        ((0.0, math.sin(PELVIC_SPLAY), math.cos(PELVIC_SPLAY)), pelvic_mask, 1.1),
    ]


def pectoral_hit(o, d):
    """Small paddle fins on both flanks, behind the gills, held out sideways."""
    best = None
    for side in (-1, 1):
        centre = (-1.5, 2.4, side * (HALF_THICK + 1.2))
        radii = (2.6, 1.1, 2.0)
        oc = tuple(o[i] - centre[i] for i in range(3))
        A = sum((d[i] / radii[i]) ** 2 for i in range(3))
        B = 2 * sum(oc[i] * d[i] / radii[i] ** 2 for i in range(3))
        C = sum((oc[i] / radii[i]) ** 2 for i in range(3)) - 1
        disc = B * B - 4 * A * C
        if disc < 0:
            continue
        t = (-B - math.sqrt(disc)) / (2 * A)
        if best is None or t < best[0]:
            best = (t, 0.5)
    return best


class Frame:
    def __init__(self, angle_degrees, pivot_local):
        self.theta = math.radians(angle_degrees)
        self.pivot = pivot_local

    def to_local(self, wx, wy, wz):
        ct, st = math.cos(self.theta), math.sin(self.theta)
        x = wx * ct + wz * st
        z = -wx * st + wz * ct
        return (x + self.pivot, wy, z)

    def direction_local(self):
        return (math.sin(self.theta), 0.0, math.cos(self.theta))

    def to_world_vector(self, v):
        ct, st = math.cos(self.theta), math.sin(self.theta)
        return (v[0] * ct - v[2] * st, v[1], v[0] * st + v[2] * ct)

    def to_world_point(self, p):
        v = self.to_world_vector((p[0] - self.pivot, p[1], p[2]))
        return (v[0] + PIVOT_X, v[1] / ASPECT + CENTRE_ROW, v[2])

    def cast(self, sx, sy):
        """What the ray through screen point (sx, sy) meets first: (kind, t, shade value)."""
        wx, wy = sx - PIVOT_X, (sy - CENTRE_ROW) * ASPECT
        o = self.to_local(wx, wy, -40.0)
        d = self.direction_local()
        hits = []
        body = body_hits(o, d)
        if body:
            t, p, a = body
            n = norm((p[0] / a ** 2, p[1] / HALF_HEIGHT ** 2, p[2] / HALF_THICK ** 2))
            hits.append((t, 'body', (p, self.to_world_vector(n))))
        for normal, mask, thick in fins():
            dn = dot(normal, d)
            on = dot(normal, o)
            if abs(dn) > 0.25:
                ts = [-on / dn]  # crossing the plane: one point is enough
            else:
                # nearly edge-on: look along the stretch of the ray inside the slab
                if abs(dn) < 1e-6:
                    if abs(on) > thick / 2:
                        continue
                    t0, t1 = 0.0, 80.0
                else:
                    t0, t1 = sorted(((-thick / 2 - on) / dn, (thick / 2 - on) / dn))
                ts = [t0 + (t1 - t0) * i / 40 for i in range(41)]
            for t in ts:
                p = tuple(o[k] + t * d[k] for k in range(3))
                # the fin's own coordinates: along the body, and across in its plane
                across = p[1] * normal[2] - p[2] * normal[1]
                v = mask(p[0], across)
                if v is not None:
                    hits.append((t, 'fin', v))
                    break
        pec = pectoral_hit(o, d)
        if pec:
            hits.append((pec[0], 'pectoral', pec[1]))
        if not hits:
            return None
        return min(hits, key=lambda h: h[0])


def body_level(p, n):
    """Where a point of the body lies on the red-orange-yellow ramp."""
    lit = max(0.0, dot(n, LIGHT))
    specular = max(0.0, dot(n, norm((LIGHT[0], LIGHT[1], LIGHT[2] - 1.0)))) ** 24
    belly = max(0.0, p[1] / HALF_HEIGHT - 0.55) * 2.0  # a paler belly
    level = 3.0 + 3.9 * lit ** 0.8 + 1.5 * belly
    return 9.5 if specular > 0.5 else level


def fin_colour(v, sx, sy):
    # Translucent fins: paler towards their edges, with darker rays.
    level = 7 + 2.2 * v
    return int(min(9, max(6, round(level))))


def render(angle, pivot):
    frame = Frame(angle, pivot)
    c = Canvas(WIDTH, HEIGHT)
    depth = {}
    kinds = {}
    for y in range(HEIGHT):
        for x in range(WIDTH):
            samples = []
            for j in range(2):
                for i in range(2):
                    h = frame.cast(x + 0.25 + i * 0.5, y + 0.25 + j * 0.5)
                    if h:
                        samples.append(h)
            if len(samples) < 2:
                continue
            centre = frame.cast(x + 0.5, y + 0.5) or samples[len(samples) // 2]
            t, kind, data = centre
            depth[(x, y)] = t
            kinds[(x, y)] = kind
            if kind == 'body':
                levels = [body_level(*h[2]) for h in samples if h[1] == 'body']
                c.set(x, y, int(min(9, max(3, round(sum(levels) / len(levels))))))
            elif kind == 'fin':
                c.set(x, y, fin_colour(data, x, y))
            else:
                c.set(x, y, 6)
    # Where the fins meet the body, a darker seam keeps their shapes apart.
    seam = c.copy()
    for (x, y), kind in kinds.items():
        if kind != 'body':
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if kinds.get((x + dx, y + dy)) == 'body':
                    seam.set(x, y, 5)
    c.px = seam.px
    c.outline(OUTLINE)
    add_face(c, frame, depth)
    return c


def add_face(c, frame, depth):
    """Eyes, a gill line and the mouth, where the body turns them to the viewer."""
    for side in (-1, 1):
        eye = (-FRONT * 0.52, -HALF_HEIGHT * 0.18, side * HALF_THICK * 0.78)
        facing = frame.to_world_vector(norm((-0.45, -0.1, side * 1.0)))
        if facing[2] > -0.15:
            continue  # turned away from the viewer
        wx, wy, wz = frame.to_world_point(eye)
        x, y = int(math.floor(wx)), int(math.floor(wy))
        if (x, y) not in depth:
            continue
        c.set(x, y, EYE_DARK)
        # the eye's bright rim towards the head
        head = frame.to_world_vector((-1.0, 0.0, 0.0))
        hx = x + (1 if head[0] > 0.3 else -1 if head[0] < -0.3 else 0)
        if (hx, y - 1) in depth and c.get(hx, y - 1) not in (OUTLINE,):
            c.set(hx, y - 1, EYE_LIGHT)
        elif (x, y - 1) in depth:
            c.set(x, y - 1, EYE_LIGHT)
    # The mouth at the front of the head, when the fish looks at the viewer.
    mouth = (-FRONT - 0.2, HALF_HEIGHT * 0.2, 0.0)
    facing = frame.to_world_vector((-1.0, 0.0, 0.0))
    if facing[2] < -0.6:
        wx, wy, _ = frame.to_world_point(mouth)
        x, y = int(math.floor(wx)), int(math.floor(wy))
        c.set(x, y, 2)


def fit_pivot():
    """The pivot along the body that puts the left-facing fish at columns 2..30."""
    pivot = 4.0
    for _ in range(4):
        first, last = render(0, pivot).columns_used()
        if first == 2:
            break
        pivot += first - 2  # moving the pivot back moves the fish forward
    return pivot


def main():
    pivot = fit_pivot()
    art = ArtFile('goldfish.art', ['goldfish.py', 'The goldfish turning: 0 faces left, 4 faces the viewer, 8 faces right;',
                                   'odd entries are in-betweens that the turn skips.'])
    # The right-facing half of the turn is the mirror image of the left-facing half.
    frames = [render(22.5 * k, pivot) for k in range(5)]
    frames += [frames[3 - k].mirrored() for k in range(4)]
    first, last = frames[0].columns_used()
    assert (first, last) == (2, 30), (first, last)
    for k, f in enumerate(frames):
        art.picture('goldfish.%d' % k, f, 52, 32 * k)
    art.write()


if __name__ == '__main__':
    main()
