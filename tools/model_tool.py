#!/usr/bin/env python3
"""Writes the game's models (assets/models/*.glb) from the descriptions below: the five player
vehicles, the three kinds of traffic, their wheels, the crane they carry, and the scenery and site
machines the level tool places. Everything is built from a few procedural pieces (boxes with
chamfered edges, extruded profiles, tapered prisms, cylinders and rings, low spheres), flat
shaded, with its colours in the vertices; the output is the same bytes on every run. A player vehicle's rear lamps are
its template's brake lamps, which light up; a traffic car's headlamps are its template's lamps.

    python3 tools/model_tool.py [--check] [--root DIR]

Coordinates are the game's own (+X right, +Y up, +Z forward, metres), written as they are: a
file opened in another program shows each model mirrored left to right. Each node's mesh is
built around the origin of the scene object that draws it (a vehicle's body around its "Body"
object, a cab around its "Cab", a wheel round its axle along Y as the primitive cylinder is), so
a template names the node and keeps its objects where they were. Paint meant to be tinted by the
renderer's colour (a traffic car's body) is white. The scenery of the level tool (scenery.glb)
is the exception: each of its nodes is fitted into the unit cube, as the primitive meshes are,
and the level tool gives it its size; `WR_MODEL_SIZES=1 python3 tools/model_tool.py` prints
their own sizes and centres. `--check` writes nothing and fails while a
checked-in file differs (generated_files.py)."""
import json
import math
import os
import struct
import sys

from generated_files import Outputs

# ---- colours ---------------------------------------------------------------------------------

WHITE = (1.0, 1.0, 1.0)
GLASS = (0.16, 0.22, 0.3)
TYRE = (0.09, 0.09, 0.1)
DARK = (0.17, 0.17, 0.19)
STEEL = (0.55, 0.56, 0.58)
CHROME = (0.78, 0.79, 0.8)
HEADLIGHT = (0.98, 0.96, 0.85)
TAILLIGHT = (0.75, 0.08, 0.06)
ORANGE = (1.0, 0.55, 0.05)
BLUE_LIGHT = (0.15, 0.35, 1.0)
BLACK = (0.05, 0.05, 0.06)


def shade(c, k):
    return tuple(min(1.0, x * k) for x in c)


# ---- vector helpers --------------------------------------------------------------------------

def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def unit(a):
    n = math.sqrt(dot(a, a))
    return (0.0, 1.0, 0.0) if n < 1e-12 else (a[0] / n, a[1] / n, a[2] / n)


def centroid(points):
    k = 1.0 / len(points)
    return (sum(p[0] for p in points) * k, sum(p[1] for p in points) * k, sum(p[2] for p in points) * k)


# ---- the mesh builder ------------------------------------------------------------------------

class Mesh:
    """Flat-shaded triangles with a colour per vertex. Every face is given with a point inside
    the solid it bounds, and turned to face away from it, so no piece has to list its corners
    in the right order."""

    def __init__(self):
        self.positions, self.normals, self.colours, self.indices = [], [], [], []

    def face(self, points, colour, inside):
        """A flat convex polygon, facing away from `inside`."""
        n = unit(cross(sub(points[1], points[0]), sub(points[2], points[0])))
        if dot(n, sub(centroid(points), inside)) < 0:
            points = points[::-1]
            n = mul(n, -1)
        first = len(self.positions)
        for p in points:
            self.positions.append(p)
            self.normals.append(n)
            self.colours.append(colour)
        for k in range(1, len(points) - 1):
            self.indices += [first, first + k, first + k + 1]

    def hull(self, bottom, top, colour, cap_colour=None):
        """A solid between two convex rings of the same count (a prism, a frustum, a wedge)."""
        inside = centroid(bottom + top)
        n = len(bottom)
        for k in range(n):
            j = (k + 1) % n
            quad = dedupe([bottom[k], bottom[j], top[j], top[k]])
            if len(quad) >= 3:
                self.face(quad, colour, inside)
        self.face(bottom, cap_colour or colour, inside)
        self.face(top, cap_colour or colour, inside)

    def box(self, centre, size, colour):
        (cx, cy, cz), (sx, sy, sz) = centre, size
        x0, x1, y0, y1, z0, z1 = cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2, cz - sz / 2, cz + sz / 2
        self.hull([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
                  [(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], colour)

    def bevel_box(self, centre, size, colour, bevel):
        """A box whose four edges along Z are chamfered by `bevel` (a body seen from the front)."""
        (cx, cy, cz), (sx, sy, sz) = centre, size
        b = min(bevel, sx / 2.01, sy / 2.01)
        ring = [(-sx / 2 + b, -sy / 2), (sx / 2 - b, -sy / 2), (sx / 2, -sy / 2 + b), (sx / 2, sy / 2 - b),
                (sx / 2 - b, sy / 2), (-sx / 2 + b, sy / 2), (-sx / 2, sy / 2 - b), (-sx / 2, -sy / 2 + b)]
        self.extrude_z([(cx + x, cy + y) for x, y in ring], cz - sz / 2, cz + sz / 2, colour)

    def extrude_x(self, profile, x0, x1, colour, cap_colour=None):
        """A convex profile of (z, y) points pushed across from x0 to x1 (a side view)."""
        self.hull([(x0, y, z) for z, y in profile], [(x1, y, z) for z, y in profile], colour, cap_colour)

    def extrude_z(self, profile, z0, z1, colour, cap_colour=None):
        """A convex profile of (x, y) points pushed along from z0 to z1 (a front view)."""
        self.hull([(x, y, z0) for x, y in profile], [(x, y, z1) for x, y in profile], colour, cap_colour)

    def cylinder(self, centre, axis, radius, length, colour, segments=12, cap_colour=None, radius2=None):
        """Round about `axis` ('x', 'y' or 'z'); `radius2` at the far end makes a cone's frustum."""
        r2 = radius if radius2 is None else radius2
        bottom, top = [], []
        for k in range(segments):
            a = 2 * math.pi * (k + 0.5) / segments
            u, v = math.cos(a), math.sin(a)
            bottom.append(along(centre, axis, -length / 2, u * radius, v * radius))
            top.append(along(centre, axis, length / 2, u * r2, v * r2))
        self.hull(bottom, top, colour, cap_colour)

    def ellipsoid(self, centre, size, colour, rings=5, segments=8, jitter=0.0, seed=0):
        """A low sphere stretched to `size`; `jitter` dents it (a crown of leaves, a heap)."""
        rx, ry, rz = size[0] / 2, size[1] / 2, size[2] / 2
        grid = []
        for i in range(rings + 1):
            polar = math.pi * i / rings
            row = []
            for k in range(segments):
                az = 2 * math.pi * (k + 0.5 * (i % 2)) / segments
                d = 1.0
                if jitter and 0 < i < rings:
                    d += jitter * (((seed * 7919 + i * 104729 + k * 1299709) % 1000) / 1000.0 - 0.5)
                row.append((centre[0] + rx * d * math.sin(polar) * math.cos(az), centre[1] + ry * math.cos(polar),
                            centre[2] + rz * d * math.sin(polar) * math.sin(az)))
            grid.append(row)
        for i in range(rings):
            for k in range(segments):
                j = (k + 1) % segments
                a, b, c, d = grid[i][k], grid[i][j], grid[i + 1][j], grid[i + 1][k]
                pts = dedupe([a, b, c, d])
                if len(pts) >= 3:
                    self.face(pts, colour, centre)

    def merge(self, other):
        first = len(self.positions)
        self.positions += other.positions
        self.normals += other.normals
        self.colours += other.colours
        self.indices += [first + i for i in other.indices]


def dedupe(points):
    out = []
    for p in points:
        if not out or max(abs(a - b) for a, b in zip(p, out[-1])) > 1e-9:
            out.append(p)
    if len(out) > 1 and max(abs(a - b) for a, b in zip(out[0], out[-1])) <= 1e-9:
        out.pop()
    return out


def along(centre, axis, t, u, v):
    x, y, z = centre
    if axis == "x":
        return (x + t, y + u, z + v)
    if axis == "y":
        return (x + u, y + t, z + v)
    return (x + u, y + v, z + t)


# ---- vehicle parts ---------------------------------------------------------------------------

def panel(m, centre, size, colour, outward):
    """A flat rectangle on a face (a stud, a rib, a band), facing `outward` along its thin axis:
    four corners where a thin box would take twenty-four."""
    axis = [i for i in range(3) if size[i] == min(size)][0]
    u, v = [i for i in range(3) if i != axis]
    corners = []
    for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        p = list(centre)
        p[u] += a * size[u] / 2
        p[v] += b * size[v] / 2
        corners.append(tuple(p))
    inside = list(centre)
    inside[axis] -= outward
    m.face(corners, colour, tuple(inside))


def wheel(rim, hub, spokes, far=False):
    """A wheel one unit across and one wide about Y (the template's size sets the tyre): a tyre
    with rounded shoulders, a rim set into each face, a hub and studs that show it turning. Its
    far form is a plain drum with the rims' colour on its faces."""
    m = Mesh()
    if far:
        m.cylinder((0, 0, 0), "y", 0.5, 1.0, TYRE, segments=8, cap_colour=shade(rim, 0.8))
        return m
    m.cylinder((0, 0, 0), "y", 0.5, 0.7, TYRE, segments=12)
    m.cylinder((0, 0.425, 0), "y", 0.5, 0.15, TYRE, segments=12, radius2=0.44)
    m.cylinder((0, -0.425, 0), "y", 0.44, 0.15, TYRE, segments=12, radius2=0.5)
    for side in (-1, 1):
        m.cylinder((0, side * 0.49, 0), "y", 0.32, 0.04, rim, segments=10)
        m.cylinder((0, side * 0.52, 0), "y", 0.1, 0.04, hub, segments=6)
        for k in range(spokes):
            a = 2 * math.pi * k / spokes
            panel(m, (math.cos(a) * 0.2, side * 0.512, math.sin(a) * 0.2), (0.07, 0.0, 0.07), hub, side)
    return m


def glass_band(m, x, z0, z1, y0, y1, outward):
    """A side window: a thin pane just proud of the side at `x`."""
    m.box((x + outward * 0.01, (y0 + y1) / 2, (z0 + z1) / 2), (0.02, y1 - y0, z1 - z0), GLASS)


def lights_front(m, half_width, y, z, inset=0.25):
    for s in (-1, 1):
        m.box((s * (half_width - inset), y, z + 0.01), (0.3, 0.14, 0.04), HEADLIGHT)


def lights_rear(m, half_width, y, z, inset=0.2):
    for s in (-1, 1):
        m.box((s * (half_width - inset), y, z - 0.01), (0.26, 0.14, 0.04), TAILLIGHT)


def truck_cab(size, paint, roof=None, beacon=None, lightbar=False):
    """A cab-over truck cab round its own origin: a chamfered box with a raked windscreen, side
    windows, a grille and lamps, and what sits on its roof."""
    w, h, l = size
    m = Mesh()
    rake = 0.22
    # Side view: the back straight, the windscreen raked back at the top.
    profile = [(-l / 2, -h / 2), (l / 2, -h / 2), (l / 2, h * 0.05), (l / 2 - rake, h / 2), (-l / 2, h / 2)]
    m.extrude_x(profile, -w / 2, w / 2, paint)
    # Windscreen on the raked face, a little proud of it.
    a, b = (l / 2 + 0.012, h * 0.05 + 0.05), (l / 2 - rake + 0.012, h / 2 - 0.06)
    m.face([(-w / 2 + 0.12, a[1], a[0]), (w / 2 - 0.12, a[1], a[0]), (w / 2 - 0.12, b[1], b[0]),
            (-w / 2 + 0.12, b[1], b[0])], GLASS, (0, 0, 0))
    for s in (-1, 1):
        glass_band(m, s * w / 2, -l * 0.05, l / 2 - rake - 0.08, h * 0.02, h / 2 - 0.08, s)
    panel(m, (0, h * 0.2, -l / 2 - 0.012), (w * 0.6, h * 0.3, 0.0), GLASS, -1)  # the rear window
    m.box((0, -h * 0.28, l / 2 + 0.015), (w * 0.55, h * 0.22, 0.03), DARK)  # grille
    lights_front(m, w / 2, -h * 0.28, l / 2 + 0.01, inset=0.2)
    m.box((0, -h / 2 + 0.06, l / 2 + 0.06), (w + 0.04, 0.14, 0.14), DARK)  # bumper
    for s in (-1, 1):  # mirrors
        m.box((s * (w / 2 + 0.1), h * 0.1, l / 2 - 0.15), (0.05, 0.28, 0.12), DARK)
    if roof:
        m.bevel_box((0, h / 2 + 0.04, -0.05), (w - 0.1, 0.08, l - rake - 0.2), roof, 0.03)
    if beacon:
        m.cylinder((0, h / 2 + 0.12, -l * 0.2), "y", 0.1, 0.16, beacon, segments=8)
    if lightbar:
        m.box((0, h / 2 + 0.1, 0), (w * 0.75, 0.12, 0.22), DARK)
        for s, c in ((-1, (0.95, 0.1, 0.08)), (1, BLUE_LIGHT)):
            m.box((s * w * 0.2, h / 2 + 0.17, 0), (w * 0.3, 0.06, 0.2), c)
    return m


def crane_truck():
    """A yellow truck crane: a low flat deck on a dark frame, outrigger boxes at its corners,
    striped ends, the crane's plinth behind the cab."""
    w, h, l, paint = 2.2, 1.0, 4.8, (0.95, 0.75, 0.1)
    body = Mesh()
    body.box((0, -0.3, 0), (1.4, 0.4, l - 0.2), DARK)  # frame rails
    body.bevel_box((0, 0.15, -0.3), (w, 0.5, l - 0.6), paint, 0.08)  # deck
    body.box((0, 0.025, 1.6), (w - 0.1, 0.85, 1.6), paint)  # under the cab, up to its floor
    for sx in (-1, 1):
        for sz in (-1, 1):
            body.box((sx * (w / 2 + 0.05), -0.05, sz * 1.05 - 0.3), (0.22, 0.45, 0.4), DARK)  # outriggers
            body.box((sx * (w / 2 + 0.05), -0.38, sz * 1.05 - 0.3), (0.3, 0.06, 0.3), STEEL)
        for k in range(2):  # wheel arches
            body.box((sx * (w / 2 - 0.02), -0.02, 1.6 if k == 0 else -1.6), (0.08, 0.12, 1.2), BLACK)
    for k in range(5):  # hazard stripes on the tail
        body.box((-0.8 + k * 0.4, 0.15, -l / 2 + 0.29), (0.2, 0.4, 0.02), BLACK)
    body.box((0, 0.45, -0.6), (1.3, 0.12, 1.3), STEEL)  # the crane's plinth
    body.box((0, -0.35, -l / 2 + 0.2), (w, 0.12, 0.12), DARK)  # rear bumper
    cab = truck_cab((2.0, 1.0, 1.4), paint, roof=shade(paint, 0.85), beacon=ORANGE)
    return body, cab


def fire_truck():
    """A red fire engine: a tall body of equipment lockers with white bands, a ladder on the
    roof, a light bar on the cab."""
    w, h, l, paint = 2.3, 1.2, 5.6, (0.82, 0.08, 0.07)
    body = Mesh()
    body.box((0, -0.45, 0), (1.5, 0.3, l - 0.2), DARK)
    body.bevel_box((0, 0.05, -0.45), (w, h + 0.1, l - 0.9), paint, 0.1)
    body.box((0, 0.025, l / 2 - 0.45), (w - 0.1, 1.05, 0.9), paint)  # under the cab, up to its floor
    for s in (-1, 1):
        x = s * (w / 2 + 0.01)
        for k in range(4):  # roller doors of the lockers
            z = -l / 2 + 0.75 + k * 1.05
            body.box((x, 0.12, z), (0.02, 0.75, 0.85), shade(paint, 0.78))
            for r in range(4):
                body.box((x + s * 0.005, -0.15 + r * 0.18, z), (0.02, 0.025, 0.85), shade(paint, 0.6))
        body.box((x + s * 0.01, -0.38, -0.45), (0.02, 0.1, l - 0.9), WHITE)  # the white band
    # Ladder: two rails and rungs on posts along the roof.
    # It lies to the right of the crane's mast, the hose reel to its left.
    for s in (-1, 1):
        body.box((0.6 + s * 0.35, h / 2 + 0.35, -0.5), (0.06, 0.08, l - 1.2), CHROME)
    for k in range(12):
        body.box((0.6, h / 2 + 0.35, -l / 2 + 0.8 + k * 0.38), (0.7, 0.04, 0.05), CHROME)
    for z in (-l / 2 + 0.9, l / 2 - 1.6):
        for s in (-1, 1):
            body.box((0.6 + s * 0.35, h / 2 + 0.2, z), (0.05, 0.22, 0.05), STEEL)
    body.cylinder((-0.75, h / 2 + 0.2, -1.8), "z", 0.14, 1.6, WHITE, segments=10)
    body.box((0, -0.4, -l / 2 - 0.1), (w - 0.2, 0.08, 0.35), STEEL)  # rear step
    cab = truck_cab((2.2, 1.0, 1.5), paint, roof=WHITE, lightbar=True)
    return body, cab


def pickup():
    """A blue pickup: a long bonnet, the cab behind it, an open bed with its tailgate."""
    w, h, l, paint = 1.9, 0.8, 4.2, (0.15, 0.42, 0.85)
    body = Mesh()
    # Side view: the front up to the cab's floor with the bonnet sloping to the nose, and the
    # bed's lower base behind the cab (z -0.2).
    body.extrude_x([(-0.2, -h / 2), (l / 2 - 0.15, -h / 2), (l / 2, -h / 2 + 0.2), (l / 2, 0.1), (1.4, h / 2),
                    (-0.2, h / 2)], -w / 2, w / 2, paint)
    body.extrude_x([(-l / 2, -h / 2 + 0.1), (-l / 2 + 0.1, -h / 2), (-0.2, -h / 2), (-0.2, h * 0.2), (-l / 2, h * 0.2)],
                   -w / 2, w / 2, paint)
    # The bed's walls and tailgate over the rear half.
    for s in (-1, 1):
        body.box((s * (w / 2 - 0.05), h * 0.2 + 0.2, -1.15), (0.1, 0.4, 1.9), paint)
    body.box((0, h * 0.2 + 0.2, -l / 2 + 0.05), (w, 0.4, 0.1), paint)
    body.box((0, h * 0.2 + 0.01, -1.15), (w - 0.2, 0.02, 1.85), DARK)  # bed liner
    body.box((0, -0.1, l / 2 + 0.01), (w * 0.5, 0.2, 0.03), DARK)
    lights_front(body, w / 2, 0.0, l / 2)
    body.box((0, -h / 2 + 0.08, l / 2 + 0.05), (w + 0.04, 0.14, 0.12), CHROME)
    body.box((0, -h / 2 + 0.08, -l / 2 - 0.05), (w + 0.04, 0.14, 0.12), CHROME)
    # The cab (its object stands at z 0.6, 0.8 above the body): a glasshouse with raked pillars.
    cw, ch, cl = 1.8, 0.8, 1.6
    cab = Mesh()
    side = [(-cl / 2, -ch / 2), (cl / 2, -ch / 2), (cl / 2 - 0.45, ch / 2), (-cl / 2 + 0.08, ch / 2)]
    cab.extrude_x(side, -cw / 2, cw / 2, paint)
    cab.face([(-cw / 2 + 0.1, -ch / 2 + 0.12, cl / 2 - 0.07), (cw / 2 - 0.1, -ch / 2 + 0.12, cl / 2 - 0.07),
              (cw / 2 - 0.1, ch / 2 - 0.06, cl / 2 - 0.43), (-cw / 2 + 0.1, ch / 2 - 0.06, cl / 2 - 0.43)],
             GLASS, (0, -0.3, 0))
    for s in (-1, 1):
        glass_band(cab, s * cw / 2, -cl / 2 + 0.15, cl / 2 - 0.5, -ch / 2 + 0.15, ch / 2 - 0.08, s)
    cab.box((0, 0.0, -cl / 2 - 0.011), (cw - 0.4, 0.35, 0.02), GLASS)
    return body, cab


def dump_truck():
    """A yellow dump truck: a heavy frame, a tipper tub wider at the top with a canopy reaching
    forward over the cab, and the crane's plinth between cab and tub."""
    w, h, l, paint = 2.4, 1.1, 5.8, (0.95, 0.68, 0.05)
    body = Mesh()
    body.box((0, -0.4, 0), (1.6, 0.3, l - 0.2), DARK)
    body.box((0, 0.05, 2.05), (w - 0.2, 1.0, 1.7), paint)  # under the cab, up to its floor
    # The tub: a frustum of a rectangle, its floor sloping up to the tail.
    z0, z1 = -l / 2 + 0.1, 0.1
    bottom = [(-0.95, -0.25, z0), (0.95, -0.25, z0), (0.95, -0.35, z1), (-0.95, -0.35, z1)]
    top = [(-w / 2, h / 2 + 0.25, z0 - 0.15), (w / 2, h / 2 + 0.25, z0 - 0.15), (w / 2, h / 2 + 0.25, z1),
           (-w / 2, h / 2 + 0.25, z1)]
    body.hull(bottom, top, paint, cap_colour=shade(paint, 0.7))
    body.box((0, h / 2 + 0.27, z1 - 0.02), (w, 0.06, 0.06), shade(paint, 0.8))
    for s in (-1, 1):  # ribs on the tub's sides
        for k in range(3):
            z = z0 + 0.6 + k * 0.9
            body.box((s * 1.1, 0.2, z), (0.08, 0.85, 0.1), shade(paint, 0.75))
    body.box((0, 0.45, 0.6), (1.2, 0.1, 0.9), STEEL)  # the crane's plinth
    body.box((0, -0.2, l / 2 + 0.02), (w * 0.6, 0.3, 0.03), DARK)
    lights_front(body, w / 2, -0.2, l / 2 + 0.01)
    body.box((0, -0.45, l / 2 + 0.05), (w + 0.04, 0.16, 0.14), BLACK)
    cab = truck_cab((2.3, 1.1, 1.6), paint, roof=shade(paint, 0.85), beacon=ORANGE)
    # The canopy over the cab reaches forward from the tub.
    cab.box((0, 0.7, -0.1), (2.35, 0.08, 1.4), shade(paint, 0.8))
    for s in (-1, 1):
        cab.box((s * 1.12, 0.35, -0.75), (0.08, 0.7, 0.1), shade(paint, 0.8))
    return body, cab


def service_van():
    """An orange service van: a tall body with a sloping nose and rounded roof edges, side
    windows up front, a sliding door, a roof rack with a ladder and beacons."""
    w, h, l, paint = 1.95, 1.3, 4.6, (0.95, 0.45, 0.1)
    body = Mesh()
    profile = [(-l / 2, -h / 2), (l / 2 - 0.1, -h / 2), (l / 2, -h / 2 + 0.15), (l / 2, -0.05),
               (l / 2 - 0.55, h / 2 - 0.1), (l / 2 - 0.7, h / 2), (-l / 2 + 0.05, h / 2), (-l / 2, h / 2 - 0.05)]
    body.extrude_x(profile, -w / 2, w / 2, paint)
    body.face([(-w / 2 + 0.1, -0.0, l / 2 - 0.04), (w / 2 - 0.1, -0.0, l / 2 - 0.04),
               (w / 2 - 0.1, h / 2 - 0.15, l / 2 - 0.52), (-w / 2 + 0.1, h / 2 - 0.15, l / 2 - 0.52)],
              GLASS, (0, 0, 0))
    for s in (-1, 1):
        x = s * w / 2
        glass_band(body, x, l / 2 - 1.6, l / 2 - 0.65, 0.05, h / 2 - 0.2, s)
        body.box((x + s * 0.012, -0.35, 0), (0.02, 0.12, l - 0.3), WHITE)  # the company band
        body.box((x + s * 0.012, 0.0, -0.25), (0.02, 1.0, 0.02), shade(paint, 0.6))  # the sliding door's seam
    body.box((0, 0.15, -l / 2 - 0.011), (0.02, h - 0.4, 0.02), shade(paint, 0.6))  # rear doors
    for s in (-1, 1):
        body.box((s * 0.45, 0.25, -l / 2 - 0.011), (0.6, 0.35, 0.02), GLASS)
    body.box((0, -0.3, l / 2 + 0.01), (w * 0.5, 0.2, 0.03), DARK)
    lights_front(body, w / 2, -0.25, l / 2)
    body.box((0, -h / 2 + 0.08, l / 2 + 0.04), (w + 0.04, 0.16, 0.1), DARK)
    body.box((0, -h / 2 + 0.08, -l / 2 - 0.04), (w + 0.04, 0.16, 0.1), DARK)
    # The "Cab" object sits on the roof (0.95 above the body, 1.2 forward): the roof rack, its
    # ladder and the beacons.
    cab = Mesh()
    # It stops short of the crane's turret (1.7 behind this object).
    for s in (-1, 1):
        cab.box((s * 0.85, -0.22, -0.3), (0.06, 0.06, 1.8), STEEL)
        for z in (-1.15, -0.3, 0.55):
            cab.box((s * 0.85, -0.28, z), (0.05, 0.1, 0.05), STEEL)
    for k in range(5):
        cab.box((0, -0.22, -1.15 + k * 0.42), (1.7, 0.04, 0.04), STEEL)
    for s in (-1, 1):  # the ladder lying on the rack
        cab.box((s * 0.22 + 0.3, -0.15, -0.3), (0.05, 0.06, 1.7), CHROME)
    for k in range(6):
        cab.box((0.3, -0.15, -1.1 + k * 0.32), (0.44, 0.03, 0.03), CHROME)
    cab.box((0, -0.2, 0.75), (1.3, 0.1, 0.2), DARK)
    for s in (-1, 1):
        cab.cylinder((s * 0.5, -0.08, 0.75), "y", 0.09, 0.16, ORANGE, segments=8)
    return body, cab


def crane_parts():
    """The crane every player vehicle carries, round its turning object: a turret with its
    slewing ring and mast (what the template drew as a post from -0.3 to 1.4), and a boom
    reaching 5.2 m to the vehicle's left at 1.4 with its hook block."""
    yellow, post = (0.96, 0.7, 0.08), Mesh()
    post.cylinder((0, -0.25, 0), "y", 0.38, 0.1, DARK, segments=14)
    post.box((0, -0.05, 0.05), (0.7, 0.3, 0.8), yellow)
    post.hull([(-0.22, 0.1, -0.22), (0.22, 0.1, -0.22), (0.22, 0.1, 0.22), (-0.22, 0.1, 0.22)],
              [(-0.15, 1.35, -0.16), (0.15, 1.35, -0.16), (0.15, 1.35, 0.16), (-0.15, 1.35, 0.16)], yellow)
    post.box((0.28, 0.1, 0.2), (0.25, 0.3, 0.3), DARK)  # the winch
    post.cylinder((0.28, 0.1, -0.1), "z", 0.12, 0.3, STEEL, segments=8)
    post.cylinder((-0.3, 0.8, 0), "y", 0.06, 1.1, CHROME, segments=6)  # the ram
    boom = Mesh()
    # A box section tapering to the tip, its top stepped like a telescopic boom.
    boom.hull([(0.3, 1.25, -0.17), (0.3, 1.25, 0.17), (0.3, 1.58, 0.17), (0.3, 1.58, -0.17)],
              [(-2.6, 1.28, -0.14), (-2.6, 1.28, 0.14), (-2.6, 1.54, 0.14), (-2.6, 1.54, -0.14)], yellow)
    boom.hull([(-2.6, 1.3, -0.11), (-2.6, 1.3, 0.11), (-2.6, 1.52, 0.11), (-2.6, 1.52, -0.11)],
              [(-5.1, 1.32, -0.09), (-5.1, 1.32, 0.09), (-5.1, 1.5, 0.09), (-5.1, 1.5, -0.09)], shade(yellow, 0.92))
    for k in range(6):
        boom.box((-0.3 - k * 0.42, 1.415, 0.172), (0.2, 0.3, 0.01), BLACK)
    boom.cylinder((-5.1, 1.41, 0), "z", 0.12, 0.24, DARK, segments=8)  # the sheave
    return post, boom


def traffic_car():
    """A saloon: the lower body with wheel arches, the glasshouse, lamps, bumpers. Paint is
    white so the renderer's colour paints it."""
    w, h, l = 1.7, 0.7, 3.8
    body = Mesh()
    side = [(-l / 2, -h / 2 + 0.05), (-l / 2 + 0.1, -h / 2), (l / 2 - 0.1, -h / 2), (l / 2, -h / 2 + 0.1),
            (l / 2, h / 2 - 0.15), (l / 2 - 0.4, h / 2), (-l / 2 + 0.2, h / 2), (-l / 2, h / 2 - 0.1)]
    body.extrude_x(side, -w / 2, w / 2, WHITE)
    # The glasshouse over the middle (what the template's cab box covered).
    gl = [(-1.25, h / 2), (0.75, h / 2), (0.2, h / 2 + 0.55), (-0.95, h / 2 + 0.55)]
    body.extrude_x(gl, -w / 2 + 0.1, w / 2 - 0.1, WHITE)
    body.face([(-w / 2 + 0.18, h / 2 + 0.05, 0.7), (w / 2 - 0.18, h / 2 + 0.05, 0.7),
               (w / 2 - 0.18, h / 2 + 0.5, 0.25), (-w / 2 + 0.18, h / 2 + 0.5, 0.25)], GLASS, (0, 0.6, 0))
    body.face([(-w / 2 + 0.18, h / 2 + 0.05, -1.2), (w / 2 - 0.18, h / 2 + 0.05, -1.2),
               (w / 2 - 0.18, h / 2 + 0.5, -0.93), (-w / 2 + 0.18, h / 2 + 0.5, -0.93)], GLASS, (0, 0.6, 0))
    for s in (-1, 1):
        x = s * (w / 2 - 0.1)
        glass_band(body, x, -0.85, -0.2, h / 2 + 0.06, h / 2 + 0.46, s)
        glass_band(body, x, -0.1, 0.45, h / 2 + 0.06, h / 2 + 0.46, s)
        for z in (1.25, -1.2):
            body.box((s * (w / 2 + 0.005), -0.12, z), (0.02, 0.3, 0.8), BLACK)  # arches
    body.box((0, -h / 2 + 0.1, l / 2 + 0.04), (w + 0.02, 0.16, 0.08), DARK)
    body.box((0, -h / 2 + 0.1, -l / 2 - 0.04), (w + 0.02, 0.16, 0.08), DARK)
    body.box((0, -0.05, l / 2 + 0.01), (0.6, 0.14, 0.02), DARK)
    lights_rear(body, w / 2, 0.1, -l / 2)
    roof = Mesh()  # the template's Cab object: rails on the roof
    for s in (-1, 1):
        roof.box((s * 0.55, 0.3, -0.35), (0.05, 0.05, 1.1), DARK)
    return body, roof


def traffic_pickup():
    w, h, l = 1.8, 0.7, 4.8
    body = Mesh()
    side = [(-l / 2, -h / 2 + 0.05), (-l / 2 + 0.08, -h / 2), (l / 2 - 0.12, -h / 2), (l / 2, -h / 2 + 0.12),
            (l / 2, h / 2 - 0.1), (l / 2 - 0.25, h / 2), (-l / 2, h / 2)]
    body.extrude_x(side, -w / 2, w / 2, WHITE)
    for s in (-1, 1):
        for z in (1.6, -1.55):
            body.box((s * (w / 2 + 0.005), -0.12, z), (0.02, 0.3, 0.85), BLACK)
    body.box((0, -h / 2 + 0.1, l / 2 + 0.04), (w + 0.02, 0.16, 0.08), CHROME)
    body.box((0, -h / 2 + 0.1, -l / 2 - 0.04), (w + 0.02, 0.16, 0.08), CHROME)
    body.box((0, -0.05, l / 2 + 0.01), (0.8, 0.2, 0.02), DARK)
    lights_rear(body, w / 2, 0.1, -l / 2)
    # The template's Cab object (z 0.8, 0.6 above the body): a glasshouse, painted with the body.
    cab = Mesh()
    cw, ch, cl = 1.7, 0.6, 1.6
    side = [(-cl / 2, -ch / 2), (cl / 2, -ch / 2), (cl / 2 - 0.4, ch / 2), (-cl / 2 + 0.05, ch / 2)]
    cab.extrude_x(side, -cw / 2, cw / 2, WHITE)
    cab.face([(-cw / 2 + 0.1, -ch / 2 + 0.06, cl / 2 - 0.05), (cw / 2 - 0.1, -ch / 2 + 0.06, cl / 2 - 0.05),
              (cw / 2 - 0.1, ch / 2 - 0.05, cl / 2 - 0.37), (-cw / 2 + 0.1, ch / 2 - 0.05, cl / 2 - 0.37)],
             GLASS, (0, -0.3, 0))
    for s in (-1, 1):
        glass_band(cab, s * cw / 2, -cl / 2 + 0.12, cl / 2 - 0.45, -ch / 2 + 0.08, ch / 2 - 0.06, s)
    cab.box((0, 0.0, -cl / 2 - 0.011), (cw - 0.4, 0.3, 0.02), GLASS)
    return body, cab


def traffic_van():
    w, h, l = 1.9, 1.5, 4.6
    body = Mesh()
    side = [(-l / 2, -h / 2), (l / 2 - 0.1, -h / 2), (l / 2, -h / 2 + 0.1), (l / 2, 0.05), (l / 2 - 0.35, h / 2 - 0.1),
            (l / 2 - 0.5, h / 2), (-l / 2 + 0.05, h / 2), (-l / 2, h / 2 - 0.05)]
    body.extrude_x(side, -w / 2, w / 2, WHITE)
    for s in (-1, 1):
        x = s * w / 2
        glass_band(body, x, l / 2 - 1.3, l / 2 - 0.5, 0.1, h / 2 - 0.18, s)
        for z in (1.45, -1.5):
            body.box((x + s * 0.005, -0.5, z), (0.02, 0.35, 0.85), BLACK)
    body.box((0, -h / 2 + 0.1, l / 2 + 0.04), (w + 0.02, 0.16, 0.08), DARK)
    body.box((0, -h / 2 + 0.1, -l / 2 - 0.04), (w + 0.02, 0.16, 0.08), DARK)
    lights_rear(body, w / 2, -0.2, -l / 2)
    # The template's Cab object is the windscreen (z 2.33, 0.3 up): a raked pane.
    screen = Mesh()
    screen.face([(-0.8, -0.3, 0.0), (0.8, -0.3, 0.0), (0.8, 0.38, -0.32), (-0.8, 0.38, -0.32)], GLASS, (0, 0, -1))
    return body, screen


# ---- scenery ---------------------------------------------------------------------------------

def transformed(mesh, position, normal):
    out = Mesh()
    out.merge(mesh)
    out.positions = [position(p) for p in mesh.positions]
    out.normals = [unit(normal(n)) for n in mesh.normals]
    return out


def parked_car(far):
    """A saloon parked on the ground: the traffic car's body and roof with its wheels under it.
    Its paint is white, for the colour the level tool draws at random; its far form has plain
    wheels and no roof rails."""
    body, roof = traffic_car()
    m = transformed(body, lambda p: (p[0], p[1] + 0.65, p[2]), lambda n: n)
    if not far:
        m.merge(transformed(roof, lambda p: (p[0], p[1] + 1.25, p[2] - 0.25), lambda n: n))
    tyre = wheel(CHROME, STEEL, 5, far)
    for x in (-0.78, 0.78):
        for z in (1.25, -1.2):
            # The wheel's axle turned from Y to X, sized as the traffic car's.
            m.merge(transformed(tyre, lambda p, x=x, z=z: (x - p[1] * 0.25, 0.33 + p[0] * 0.66, z + p[2] * 0.66),
                                lambda n: (-n[1] / 0.25, n[0] / 0.66, n[2] / 0.66)))
    return m


def tree_round(far):
    """A broadleaf tree standing on its origin, about 5 m tall; its far form a trunk and one crown."""
    m = Mesh()
    m.cylinder((0, 1.2, 0), "y", 0.22, 2.4, (0.4, 0.27, 0.15), segments=6 if far else 8, radius2=0.16)
    if far:
        m.ellipsoid((0, 3.5, 0), (3.6, 3.2, 3.6), (0.22, 0.46, 0.18), rings=3, segments=6)
        return m
    m.ellipsoid((0, 3.4, 0), (3.4, 2.9, 3.4), (0.22, 0.46, 0.18), jitter=0.18, seed=1)
    m.ellipsoid((0.7, 4.3, 0.3), (2.2, 2.0, 2.2), (0.27, 0.52, 0.2), jitter=0.2, seed=2)
    m.ellipsoid((-0.6, 4.0, -0.5), (1.8, 1.6, 1.8), (0.2, 0.42, 0.17), jitter=0.2, seed=3)
    return m


def tree_pine(far):
    """A conifer standing on its origin, about 7 m tall: tiers of cones on a trunk; its far form
    one cone."""
    m = Mesh()
    m.cylinder((0, 0.9, 0), "y", 0.18, 1.8, (0.38, 0.25, 0.14), segments=6)
    green = (0.14, 0.36, 0.18)
    if far:
        m.cylinder((0, 4.2, 0), "y", 1.7, 5.6, green, segments=6, radius2=0.05)
        return m
    for k, (y, radius, height) in enumerate([(1.4, 1.75, 2.0), (2.6, 1.45, 1.9), (3.8, 1.1, 1.8), (5.0, 0.7, 1.6)]):
        m.cylinder((0, y + height / 2, 0), "y", radius, height, shade(green, 1 + 0.06 * k), segments=9, radius2=0.05)
    return m


def excavator():
    """A tracked excavator standing on its origin, facing +Z: tracks, the turning house with its
    cab and counterweight, the boom and stick reaching forward to a bucket on the ground."""
    yellow = (0.95, 0.72, 0.08)
    m = Mesh()
    for s in (-1, 1):  # tracks with their rounded ends
        m.extrude_x([(-1.9, 0.1), (-1.7, 0.0), (1.7, 0.0), (1.9, 0.1), (1.9, 0.6), (1.7, 0.8), (-1.7, 0.8),
                     (-1.9, 0.6)], s * 0.9, s * 1.45, DARK)
        for k in range(8):
            m.box((s * 1.175, 0.82, -1.6 + k * 0.46), (0.53, 0.04, 0.12), BLACK)
    m.box((0, 0.85, 0), (1.6, 0.3, 2.4), DARK)
    m.cylinder((0, 1.05, 0), "y", 0.9, 0.1, STEEL, segments=14)
    m.bevel_box((0, 1.55, -0.3), (2.5, 0.9, 2.8), yellow, 0.12)  # the house
    m.bevel_box((0, 1.6, -1.65), (2.5, 0.8, 0.4), DARK, 0.15)  # counterweight
    m.box((-0.7, 2.55, 0.55), (1.0, 1.1, 1.0), yellow)  # cab
    m.box((-0.7, 2.6, 1.06), (0.85, 0.85, 0.02), GLASS)
    m.box((-1.21, 2.6, 0.55), (0.02, 0.85, 0.8), GLASS)
    m.box((-0.19, 2.6, 0.55), (0.02, 0.85, 0.8), GLASS)
    m.cylinder((0.8, 2.3, -1.2), "y", 0.07, 0.8, BLACK, segments=6)  # exhaust
    # Boom up and forward, stick down to the bucket.
    m.hull([(0.15, 1.7, 0.7), (0.65, 1.7, 0.7), (0.65, 2.2, 0.7), (0.15, 2.2, 0.7)],
           [(0.2, 3.5, 2.9), (0.6, 3.5, 2.9), (0.6, 3.85, 2.9), (0.2, 3.85, 2.9)], yellow)
    m.hull([(0.2, 3.5, 2.9), (0.6, 3.5, 2.9), (0.6, 3.85, 2.9), (0.2, 3.85, 2.9)],
           [(0.22, 0.9, 4.3), (0.58, 0.9, 4.3), (0.58, 1.2, 4.3), (0.22, 1.2, 4.3)], shade(yellow, 0.9))
    m.cylinder((0.4, 2.4, 1.6), "x", 0.09, 0.3, CHROME, segments=6)
    m.hull([(-0.1, 0.1, 4.0), (0.9, 0.1, 4.0), (0.9, 1.0, 4.0), (-0.1, 1.0, 4.0)],
           [(-0.1, 0.0, 4.7), (0.9, 0.0, 4.7), (0.9, 0.6, 4.7), (-0.1, 0.6, 4.7)], DARK)
    return m


def site_dumper():
    """The site dumper the crane fills, as the race places it (the object stands 0.1 above the
    ground, its frame 2.6 wide and 6.5 long from 0 to 1.4 up): a six-wheeled chassis, the cab
    in front (its own object, 1.4 up and 2.3 forward) and the skip the sand goes into (its own
    object, 1.9 up and 0.8 back, 2.4 x 1 x 4)."""
    orange = (0.95, 0.55, 0.1)
    chassis = Mesh()
    chassis.box((0, 0.95, 0), (1.5, 0.35, 6.3), DARK)
    chassis.bevel_box((0, 1.2, 2.3), (2.5, 0.5, 1.7), orange, 0.1)  # under the cab
    chassis.box((0, 1.25, -0.8), (2.5, 0.2, 4.3), orange)  # the skip's bed
    for sx in (-1, 1):
        for z in (2.2, -0.6, -2.0):
            chassis.cylinder((sx * 1.05, 0.45, z), "x", 0.55, 0.45, TYRE, segments=12)
            chassis.cylinder((sx * 1.28, 0.45, z), "x", 0.3, 0.04, STEEL, segments=10)
        chassis.box((sx * 1.2, 1.0, 2.2), (0.3, 0.12, 1.3), BLACK)  # mudguards
        chassis.box((sx * 1.2, 1.0, -1.3), (0.3, 0.12, 2.5), BLACK)
    chassis.box((0, 0.75, 3.2), (2.6, 0.25, 0.15), BLACK)
    for s in (-1, 1):
        chassis.box((s * 1.0, 1.1, -3.16), (0.3, 0.15, 0.04), TAILLIGHT)
    cab = truck_cab((2.4, 1.3, 1.6), (0.92, 0.92, 0.88), roof=orange, beacon=ORANGE)
    skip = Mesh()  # an open tub: floor and four walls, wider at the top
    grey = (0.45, 0.45, 0.47)
    skip.box((0, -0.45, 0), (2.2, 0.1, 3.8), shade(grey, 0.8))
    for sx in (-1, 1):
        skip.hull([(sx * 1.05, -0.5, -1.9), (sx * 1.2, -0.5, -1.9), (sx * 1.2, -0.5, 1.9), (sx * 1.05, -0.5, 1.9)],
                  [(sx * 1.1, 0.5, -2.0), (sx * 1.25, 0.5, -2.0), (sx * 1.25, 0.5, 2.0), (sx * 1.1, 0.5, 2.0)], grey)
    for sz in (-1, 1):
        skip.box((0, 0.0, sz * 1.95), (2.4, 1.0, 0.12), grey)
    skip.box((0, 0.55, 2.2), (2.4, 0.08, 0.5), grey)  # the lip over the cab
    return chassis, cab, skip


def sand_pile():
    """The sand pile: a heap dented a little (its solid body, tools/sand_pile_body.py, is the smooth
    ellipsoid of the same box, so the dents stay within a few centimetres of it)."""
    m = Mesh()
    m.ellipsoid((0, 0, 0), (5.0, 3.2, 5.0), (0.86, 0.66, 0.3), rings=7, segments=14, jitter=0.04, seed=5)
    return m


def lamp_post():
    m = Mesh()
    m.box((0, 0.2, 0), (0.4, 0.4, 0.4), DARK)
    m.cylinder((0, 3.1, 0), "y", 0.12, 5.6, STEEL, segments=8, radius2=0.08)
    m.box((0.8, 5.94, 0), (1.6, 0.1, 0.1), STEEL)
    m.hull([(1.15, 5.9, -0.15), (1.85, 5.9, -0.15), (1.85, 5.9, 0.15), (1.15, 5.9, 0.15)],
           [(1.2, 5.75, -0.12), (1.8, 5.75, -0.12), (1.8, 5.75, 0.12), (1.2, 5.75, 0.12)], DARK)
    m.box((1.5, 5.74, 0), (0.55, 0.02, 0.2), (1.0, 0.95, 0.75))
    return m


def traffic_light():
    """A traffic light standing on its origin: a pole, an arm reaching 2.2 m to the right and a
    head hanging from its end with lamps on both faces."""
    m = Mesh()
    m.box((0, 0.1, 0), (0.35, 0.2, 0.35), DARK)
    m.cylinder((0, 2.1, 0), "y", 0.08, 4.2, DARK, segments=8)
    m.box((1.1, 4.1, 0), (2.2, 0.12, 0.12), DARK)
    m.box((2.1, 3.55, 0), (0.35, 1.0, 0.3), DARK)
    for k, c in enumerate(((0.9, 0.1, 0.05), (0.95, 0.65, 0.05), (0.1, 0.8, 0.2))):
        for side in (-1, 1):
            m.cylinder((2.1, 3.85 - k * 0.3, side * 0.16), "z", 0.1, 0.03, c, segments=8)
            m.box((2.1, 3.97 - k * 0.3, side * 0.2), (0.26, 0.03, 0.1), BLACK)  # visor
    return m


def bench():
    wood, m = (0.5, 0.34, 0.2), Mesh()
    for k in range(3):
        m.box((0, 0.45, -0.6 + k * 0.6 - 0.0), (0.5, 0.06, 0.55), wood)
    for k in range(2):
        m.box((-0.25, 0.7 + k * 0.17, 0), (0.05, 0.12, 1.8), wood)
    for z in (-0.8, 0.8):
        m.box((0, 0.22, z), (0.45, 0.44, 0.06), DARK)
        m.box((-0.25, 0.6, z), (0.05, 0.45, 0.06), DARK)
    return m


def container():
    """A shipping container 2.4 x 2.6 x 6 standing on its origin; white so a tint paints it."""
    m = Mesh()
    m.box((0, 1.3, 0), (2.4, 2.6, 6.0), WHITE)
    for s in (-1, 1):
        for k in range(14):
            panel(m, (s * 1.21, 1.3, -2.8 + k * 0.43), (0.0, 2.4, 0.12), shade(WHITE, 0.8), s)
    for z in (-3.0, 3.0):
        panel(m, (0, 1.3, z * 1.004), (2.3, 2.5, 0.0), shade(WHITE, 0.85), 1 if z > 0 else -1)
    for x in (-0.6, 0.6):
        panel(m, (x, 1.3, 3.02), (0.05, 2.4, 0.0), DARK, 1)
    return m


# ---- buildings and the rest of the street and the site ---------------------------------------

STOREY = 3.0  # metres, as the level tool stacks them


def building_block(storeys, shop=False, far=False):
    """A building's walls in the unit cube, as the level tool's box for them (its own walls, which
    the kit sizes and tints): a band of windows round each storey, framed and sill-ed in the
    wall's paint, on walls drawn for `storeys` storeys of 3 m (a row of buildings of other
    heights stretches them a little). A shop's ground floor is a shop front on its +X face. The
    doors, the roof's edge and a gable are the kit's own parts. Far off only the bands remain."""
    m = Mesh()
    h = STOREY * storeys + 1.4
    m.box((0, 0, 0), (1, 1, 1), WHITE)
    e = 0.004  # proud of the wall, in the unit cube

    def on_faces(y0, y1, colour, inset=0.035, faces=("+x", "-x", "+z", "-z"), depth=e):
        for f in faces:
            s = 1 if f[0] == "+" else -1
            if f[1] == "x":
                panel(m, (s * (0.5 + depth), (y0 + y1) / 2, 0), (0.0, y1 - y0, 1 - 2 * inset), colour, s)
            else:
                panel(m, (0, (y0 + y1) / 2, s * (0.5 + depth)), (1 - 2 * inset, y1 - y0, 0.0), colour, s)

    for f in range(storeys):
        y0, y1 = (STOREY * f + 1.3) / h - 0.5, (STOREY * f + 2.6) / h - 0.5
        if shop and f == 0:
            on_faces(0.35 / h - 0.5, 2.75 / h - 0.5, GLASS, inset=0.06, faces=("+x",))
            on_faces(2.8 / h - 0.5, 3.1 / h - 0.5, shade(WHITE, 0.55), inset=0.03, faces=("+x",), depth=2 * e)
            on_faces(y0, y1, GLASS, faces=("-x", "+z", "-z"))
            continue
        on_faces(y0, y1, GLASS)
        if far:
            continue
        on_faces(y0 - 0.12 / h, y0 - 0.02 / h, shade(WHITE, 0.78), inset=0.03, depth=2 * e)  # sills
        for k in range(1, 6):  # the frames between the panes
            u = -0.5 + k / 6.0
            for s in (-1, 1):
                panel(m, (s * (0.5 + 2 * e), (y0 + y1) / 2, u), (0.0, y1 - y0, 0.012), shade(WHITE, 0.92), s)
                panel(m, (u, (y0 + y1) / 2, s * (0.5 + 2 * e)), (0.012, y1 - y0, 0.0), shade(WHITE, 0.92), s)
    return m


def tower_block(far=False):
    """An office tower's walls in the unit cube: columns of glass on every face from the first
    floor to just under the roof, crossed by the floors' edges (drawn for 30 m of height)."""
    m = Mesh()
    h = 30.0
    m.box((0, 0, 0), (1, 1, 1), WHITE)
    e = 0.004
    bottom, top = 3.2 / h - 0.5, (h - 1.0) / h - 0.5
    for u in (-0.3, 0.0, 0.3):
        for s in (-1, 1):
            panel(m, (s * (0.5 + e), (bottom + top) / 2, u), (0.0, top - bottom, 0.16), GLASS, s)
            panel(m, (u, (bottom + top) / 2, s * (0.5 + e)), (0.16, top - bottom, 0.0), GLASS, s)
    if not far:
        for f in range(1, 10):
            y = bottom + (top - bottom) * f / 9.6
            for s in (-1, 1):
                panel(m, (s * (0.5 + 2 * e), y, 0), (0.0, 0.006, 0.98), shade(WHITE, 0.85), s)
                panel(m, (0, y, s * (0.5 + 2 * e)), (0.98, 0.006, 0.0), shade(WHITE, 0.85), s)
        panel(m, (0, 2.9 / h - 0.5, 0.5 + 2 * e), (0.98, 0.01, 0.0), shade(WHITE, 0.7), 1)
        panel(m, (0, 2.9 / h - 0.5, -0.5 - 2 * e), (0.98, 0.01, 0.0), shade(WHITE, 0.7), -1)
    return m


def gable_roof():
    """A pitched roof over the walls, ridge along Z, eaves out past the walls: white, for the
    roof's colour."""
    m = Mesh()
    m.extrude_z([(-0.5, 0.0), (0.5, 0.0), (0.0, 0.92)], -0.5, 0.5, WHITE)
    m.extrude_z([(-0.5, 0.0), (0.0, 0.92), (0.0, 1.0), (-0.52, 0.04)], -0.5, 0.5, shade(WHITE, 0.85))
    m.extrude_z([(0.5, 0.0), (0.0, 0.92), (0.0, 1.0), (0.52, 0.04)], -0.5, 0.5, shade(WHITE, 0.9))
    return m


def litter_bin():
    """A street bin: a tapered drum with ribs and a domed lid with its slot; white for its colour."""
    m = Mesh()
    m.cylinder((0, 0.45, 0), "y", 0.23, 0.9, WHITE, segments=10, radius2=0.25)
    for y in (0.2, 0.7):
        m.cylinder((0, y, 0), "y", 0.255, 0.05, shade(WHITE, 0.8), segments=10)
    m.cylinder((0, 0.93, 0), "y", 0.28, 0.06, shade(WHITE, 0.7), segments=10)
    m.cylinder((0, 0.99, 0), "y", 0.24, 0.06, shade(WHITE, 0.7), segments=10, radius2=0.12)
    m.box((0.2, 0.82, 0), (0.06, 0.08, 0.22), BLACK)
    return m


def sign_post():
    """A sign's post and the frame round its plate (the plate is the kit's, in the sign's colour)."""
    m = Mesh()
    m.cylinder((0, 1.2, 0), "y", 0.05, 2.4, STEEL, segments=6)
    m.box((0, 0.04, 0), (0.25, 0.08, 0.25), DARK)
    for y in (1.71, 2.49):
        m.box((0, y, 0), (0.08, 0.04, 1.04), STEEL)
    return m


def bus_stop():
    """A bus shelter standing on its origin, open towards +X: a glass back wall in its frame,
    posts, a bench and a timetable; the roof is the kit's, in the stop's colour."""
    m = Mesh()
    pale = (0.6, 0.7, 0.75)
    m.box((-0.85, 1.3, 0), (0.04, 2.1, 3.7), pale)
    for z in (-1.9, 1.9):
        m.box((0.8, 1.25, z), (0.1, 2.5, 0.1), STEEL)
        m.box((-0.85, 1.25, z), (0.1, 2.5, 0.1), STEEL)
        m.box((0, 1.4, z), (1.6, 2.2, 0.04), pale)
    m.box((-0.85, 0.2, 0), (0.1, 0.1, 3.8), STEEL)
    m.box((-0.85, 2.4, 0), (0.1, 0.1, 3.8), STEEL)
    m.box((-0.55, 0.45, 0), (0.4, 0.08, 2.0), (0.5, 0.34, 0.2))
    for z in (-0.9, 0.9):
        m.box((-0.55, 0.225, z), (0.4, 0.45, 0.08), DARK)
    m.box((-0.8, 1.5, 1.3), (0.04, 0.9, 0.6), (0.95, 0.95, 0.9))
    return m


def pallet(far=False):
    """A pallet of goods, 1.2 x 1 x 1: slats on blocks and a wrapped load strapped down; white,
    so the goods' colour paints it (and darkens the wood under it). Far off, a plain base under
    the load."""
    m = Mesh()
    wood = (0.86, 0.74, 0.6)
    if far:
        m.box((0, 0.075, 0), (1.2, 0.15, 1.0), wood)
        m.box((0, 0.5775, 0), (1.1, 0.855, 0.95), WHITE)
        return m
    for x in (-0.5, 0.0, 0.5):
        m.box((x, 0.05, 0), (0.14, 0.1, 1.0), shade(wood, 0.85))
    for z in (-0.42, 0.0, 0.42):
        m.box((0, 0.125, z), (1.2, 0.05, 0.16), wood)
    m.bevel_box((0, 0.575, 0), (1.1, 0.85, 0.95), WHITE, 0.05)
    for x in (-0.3, 0.3):
        for s in (-1, 1):
            panel(m, (x, 0.575, s * 0.476), (0.05, 0.86, 0.0), shade(WHITE, 0.6), s)
        panel(m, (x, 1.001, 0), (0.05, 0.0, 0.9), shade(WHITE, 0.6), 1)
    return m


def pipe():
    """A concrete or steel pipe one unit across and long along Y as the primitive cylinder: its
    bore shows dark at both ends."""
    m = Mesh()
    m.cylinder((0, 0, 0), "y", 0.5, 1.0, WHITE, segments=12)
    for s in (-1, 1):  # the bore as one face on each end
        ring = [(0.38 * math.cos(2 * math.pi * (k + 0.5) / 12), s * 0.501, 0.38 * math.sin(2 * math.pi * (k + 0.5) / 12))
                for k in range(12)]
        m.face(ring, shade(WHITE, 0.3), (0, 0, 0))
    return m


def heap(far):
    """A heap of gravel or sand, low and lumpy: a skirt, the mound and a crest to one side."""
    m = Mesh()
    m.cylinder((0, 0.125, 0), "y", 0.47, 0.25, shade(WHITE, 0.92), segments=9 if far else 12, radius2=0.43)
    m.ellipsoid((0, 0.45, 0), (1.0, 0.9, 1.0), WHITE, rings=4 if far else 6, segments=8 if far else 12,
                jitter=0 if far else 0.1, seed=11)
    if not far:
        m.ellipsoid((0.1, 0.72, -0.05), (0.55, 0.56, 0.55), shade(WHITE, 1.0), rings=4, segments=9, jitter=0.12, seed=12)
        for k in range(5):
            a = k * 1.3
            m.ellipsoid((0.42 * math.cos(a), 0.05, 0.42 * math.sin(a)), (0.12, 0.1, 0.1), shade(WHITE, 0.85),
                        rings=2, segments=4)
    else:
        m.ellipsoid((0.1, 0.72, -0.05), (0.55, 0.56, 0.55), WHITE, rings=3, segments=6)
    return m


def fence_panel(far=False):
    """One bay of a site fence, along Z from one post to the next, drawn for a bay of 6 m and
    fitted to the unit cube, its post and concrete foot at -Z: a frame filled with mesh; white
    for the fence's colour. Far off the mesh is a few strips, as fine as it then looks."""
    m = Mesh()
    m.box((0, 0.035, -0.475), (0.6, 0.07, 0.05), (0.7, 0.7, 0.68))
    m.box((0, 0.52, -0.49), (0.12, 0.96, 0.02), shade(WHITE, 0.7))
    for y in (0.08, 0.97):
        m.box((0, y, 0), (0.04, 0.02, 1.0), WHITE)
    across, up = (6, 2) if far else (24, 8)
    for s in (-1, 1):  # the mesh as a lattice of flat strips on both faces
        for k in range(1, across):
            panel(m, (s * 0.01, 0.525, -0.5 + k / float(across)), (0.0, 0.87, 0.004 * 24 / across), shade(WHITE, 0.9), s)
        for k in range(1, up):
            panel(m, (s * 0.01, 0.08 + k * 0.89 / up, 0), (0.0, 0.006, 1.0), shade(WHITE, 0.9), s)
    return m


def silo():
    """A cement silo on four legs with a braced frame, a cone below, a ladder up the side and a
    railing round its top: grey, white for the silo's colour."""
    m = Mesh()
    legs, h = 3.0, 14.0
    for x in (-0.35, 0.35):
        for z in (-0.35, 0.35):
            m.box((x * 5, legs / 2, z * 5), (0.3, legs, 0.3), STEEL)
    for s in (-1, 1):
        m.box((s * 1.75, 0.9, 0), (0.12, 0.12, 3.5), STEEL)
        m.box((0, 0.9, s * 1.75), (3.5, 0.12, 0.12), STEEL)
    m.cylinder((0, 2.2, 0), "y", 0.3, 1.6, shade(WHITE, 0.9), segments=12, radius2=2.45)
    m.cylinder((0, 3.0 + (h - 3.0) / 2, 0), "y", 2.5, h - 3.0, WHITE, segments=16)
    for y in (6.0, 9.0, 12.0):
        m.cylinder((0, y, 0), "y", 2.53, 0.12, shade(WHITE, 0.8), segments=16)
    m.cylinder((0, h + 0.4, 0), "y", 2.5, 0.8, shade(WHITE, 0.9), segments=16, radius2=1.0)
    m.cylinder((0, h + 0.7, 0), "y", 2.5, 0.05, STEEL, segments=16)
    for y in (3.2, h - 0.2):
        m.box((2.6, y, 0), (0.2, 0.05, 0.5), STEEL)
    for z in (-0.22, 0.22):
        m.box((2.62, (3.0 + h) / 2, z), (0.05, h - 3.0, 0.05), STEEL)
    for k in range(int(h - 3.0) * 2):
        m.box((2.62, 3.3 + k * 0.5, 0), (0.04, 0.04, 0.44), STEEL)
    return m


def boat_hull():
    """A barge's hull, 8 x 1.5 x 24 with the deck's rim: raked at both ends, a rubbing strake
    along each side; white for its paint."""
    m = Mesh()
    m.extrude_x([(-12.0, 1.5), (-11.0, 0.0), (11.0, 0.0), (12.0, 1.5)], -4.0, 4.0, WHITE)
    m.extrude_x([(-12.05, 1.5), (-11.6, 1.2), (11.6, 1.2), (12.05, 1.5)], -4.05, 4.05, shade(WHITE, 0.6))
    return m


def boat_deck():
    """What stands on a barge's deck (the same box as its hull, 8 long on 24): planks, the hatch
    over the hold, the wheelhouse aft with its windows, a mast."""
    m = Mesh()
    m.box((0, 1.6, 0), (7.4, 0.2, 23.4), (0.45, 0.3, 0.2))
    m.box((0, 2.3, 3.6), (5.6, 1.2, 7.2), (0.6, 0.52, 0.4))
    for k in range(6):
        panel(m, (0, 2.901, 0.6 + k * 1.2), (5.4, 0.0, 0.06), (0.45, 0.38, 0.3), 1)
    m.bevel_box((0, 3.0, -8.4), (4.8, 3.0, 4.0), (0.9, 0.9, 0.85), 0.15)
    m.box((0, 4.6, -8.4), (5.2, 0.2, 4.4), (0.3, 0.3, 0.32))
    m.box((0, 3.7, -6.38), (4.4, 0.8, 0.04), GLASS)
    for s in (-1, 1):
        m.box((s * 2.42, 3.7, -8.4), (0.04, 0.8, 3.0), GLASS)
    m.cylinder((0, 5.6, -9.6), "y", 0.06, 2.0, STEEL, segments=6)
    for z in (-11.5, 11.5):
        for s in (-1, 1):
            m.cylinder((s * 3.2, 1.9, z * 0.92), "y", 0.15, 0.4, BLACK, segments=6)
    return m


def crane_mast(far):
    """A tower crane's mast, 2 x 1 x 2 for each metre of height: four chords braced on every face
    (the far form only its chords and a core); white for the crane's paint."""
    m = Mesh()
    h = 30.0
    for x in (-0.9, 0.9):
        for z in (-0.9, 0.9):
            m.box((x, h / 2, z), (0.2, h, 0.2), WHITE)
    if far:
        m.box((0, h / 2, 0), (1.6, h, 1.6), shade(WHITE, 0.55))
        return m
    for k in range(15):
        y = k * 2.0 + 1.0
        for s in (-1, 1):
            # A diagonal on each face, as a strip between two rungs.
            m.hull([(s * 0.9, y - 1.0, -0.85), (s * 0.9, y - 1.0, -0.75), (s * 0.95, y - 1.0, -0.8)],
                   [(s * 0.9, y + 1.0, 0.85), (s * 0.9, y + 1.0, 0.75), (s * 0.95, y + 1.0, 0.8)], WHITE)
            m.hull([(-0.85, y - 1.0, s * 0.9), (-0.75, y - 1.0, s * 0.9), (-0.8, y - 1.0, s * 0.95)],
                   [(0.85, y + 1.0, s * 0.9), (0.75, y + 1.0, s * 0.9), (0.8, y + 1.0, s * 0.95)], WHITE)
            m.box((s * 0.9, y - 1.0, 0), (0.12, 0.12, 1.8), WHITE)
            m.box((0, y - 1.0, s * 0.9), (1.8, 0.12, 0.12), WHITE)
    return m


def crane_jib(far):
    """A tower crane's jib, 1.2 x 1.2 across and 30 long along Z: a triangular lattice, the
    trolley's rails under it (the far form a plain triangular beam)."""
    m = Mesh()
    l = 30.0
    if far:
        m.extrude_z([(-0.6, -0.6), (0.6, -0.6), (0.0, 0.6)], -l / 2, l / 2, WHITE)
        return m
    for x in (-0.6, 0.6):
        m.box((x * 0.9, -0.54, 0), (0.12, 0.12, l), WHITE)
    m.box((0, 0.54, 0), (0.12, 0.12, l), WHITE)
    for k in range(int(l / 1.5)):
        z = -l / 2 + k * 1.5
        for s in (-1, 1):
            m.hull([(s * 0.54, -0.54, z), (s * 0.48, -0.54, z), (s * 0.51, -0.48, z)],
                   [(0.03 * s, 0.54, z + 1.5), (0.0, 0.54, z + 1.5), (0.0, 0.5, z + 1.5)], WHITE)
        m.box((0, -0.54, z), (1.08, 0.08, 0.08), WHITE)
    return m


def concrete_mixer():
    """A concrete mixer truck standing on its origin, facing +Z, 2.4 x 3.6 x 7.2 as the kit's:
    the cab in front, the turning drum behind it raised towards the back, the chute, six wheels.
    White for the cab's colour; the drum keeps its orange."""
    m = Mesh()
    orange = (1.0, 0.53, 0.1)
    m.box((0, 1.0, 0), (2.2, 0.5, 7.0), DARK)
    cab = truck_cab((2.3, 2.0, 1.8), WHITE, beacon=ORANGE)
    m.merge(transformed(cab, lambda p: (p[0], p[1] + 2.0, p[2] + 2.6), lambda n: n))
    # The drum: a barrel tilted up towards the back, a cone at each end.
    tilt = math.radians(15)

    def drum_point(p):
        y, z = p[1], p[2]
        return (p[0], 2.45 + y * math.cos(tilt) + z * math.sin(tilt), -1.1 - y * math.sin(tilt) + z * math.cos(tilt))

    def drum_normal(n):
        return (n[0], n[1] * math.cos(tilt) + n[2] * math.sin(tilt), -n[1] * math.sin(tilt) + n[2] * math.cos(tilt))

    drum = Mesh()
    drum.cylinder((0, 0, 0), "z", 1.1, 2.4, orange, segments=14)
    drum.cylinder((0, 0, 1.6), "z", 1.1, 0.8, shade(orange, 0.92), segments=14, radius2=0.55)
    drum.cylinder((0, 0, -1.8), "z", 0.5, 1.0, shade(orange, 0.92), segments=14, radius2=1.1)
    for k in range(4):  # the mixing blades' spiral, as stripes round the barrel
        a = 2 * math.pi * k / 4
        drum.box((math.cos(a) * 1.1, math.sin(a) * 1.1, 0.0), (0.16, 0.16, 2.2), shade(orange, 0.75))
    m.merge(transformed(drum, drum_point, drum_normal))
    m.box((0, 1.4, -3.3), (0.6, 0.5, 0.5), STEEL)  # the chute
    m.hull([(-0.25, 1.3, -3.5), (0.25, 1.3, -3.5), (0.25, 1.5, -3.5), (-0.25, 1.5, -3.5)],
           [(-0.2, 0.9, -4.4 + 0.8), (0.2, 0.9, -4.4 + 0.8), (0.2, 1.0, -4.4 + 0.8), (-0.2, 1.0, -4.4 + 0.8)], STEEL)
    for sx in (-1, 1):
        for z in (2.6, -1.4, -2.6):
            m.cylinder((sx * 1.0, 0.5, z), "x", 0.5, 0.4, TYRE, segments=12)
            m.cylinder((sx * 1.205, 0.5, z), "x", 0.28, 0.02, STEEL, segments=10)
    return m


# ---- files -----------------------------------------------------------------------------------

def bounds(mesh):
    lo = [min(p[i] for p in mesh.positions) for i in range(3)]
    hi = [max(p[i] for p in mesh.positions) for i in range(3)]
    return lo, hi


def fitted(mesh, box):
    """The mesh moved and stretched from `box` (lo, hi) into the unit cube round the origin."""
    lo, hi = box
    out = Mesh()
    out.merge(mesh)
    size = [max(hi[i] - lo[i], 1e-6) for i in range(3)]
    centre = [(hi[i] + lo[i]) / 2 for i in range(3)]
    out.positions = [tuple((p[i] - centre[i]) / size[i] for i in range(3)) for p in mesh.positions]
    # Normals of a stretched shape: divided by the stretch, then made unit again.
    out.normals = [unit(tuple(n[i] * size[i] for i in range(3))) for n in mesh.normals]
    return out


def scenery_kit():
    """The level tool's kinds and the sand pile, each fitted to the unit cube as the primitive meshes are, so the
    level tool places them by a renderer's size and offset like any other part (and its checks
    of the ground see them as they are drawn). A far form shares its near form's box. Name ->
    (near, far or None)."""
    return {"tree_round": (tree_round(False), tree_round(True)), "tree_pine": (tree_pine(False), tree_pine(True)),
            "lamp": (lamp_post(), None), "traffic_light": (traffic_light(), None), "bench": (bench(), None),
            "excavator": (excavator(), None), "container": (container(), None), "car": (parked_car(False), parked_car(True)),
            "sand_pile": (sand_pile(), None), "bin": (litter_bin(), None), "sign_post": (sign_post(), None),
            "bus_stop": (bus_stop(), None), "pallet": (pallet(), pallet(True)), "pipe": (pipe(), None),
            "heap": (heap(False), heap(True)), "fence_panel": (fence_panel(), fence_panel(True)), "silo": (silo(), None),
            "boat_hull": (boat_hull(), None), "boat_deck": (boat_deck(), None),
            "crane_mast": (crane_mast(False), crane_mast(True)), "crane_jib": (crane_jib(False), crane_jib(True)),
            "mixer": (concrete_mixer(), None), "roof_gable": (gable_roof(), None)}


# Storeys the level tool's buildings have models for; taller ones are towers.
MAX_BLOCK_STOREYS = 5


def building_nodes():
    """The buildings' walls, already in the unit cube (their windows a few millimetres proud of
    it, so they are not fitted): "building_N" and "shop_N" for N storeys, "tower", each with its
    far form."""
    nodes = []
    for n in range(1, MAX_BLOCK_STOREYS + 1):
        for name, shop in (("building", False), ("shop", True)):
            nodes.append(("%s_%d" % (name, n), building_block(n, shop)))
            nodes.append(("%s_%d_far" % (name, n), building_block(n, shop, far=True)))
    nodes.append(("tower", tower_block()))
    nodes.append(("tower_far", tower_block(far=True)))
    return nodes


def fitted_nodes(kinds):
    """Nodes for `kinds` and their far forms, and each kind's own size and centre (what the level
    tool gives its renderer: tools/level_tool/scenery_kit.cpp)."""
    nodes, boxes = [], {}
    for name, (near, far) in kinds.items():
        box = bounds(near)
        nodes.append((name, fitted(near, box)))
        if far:
            nodes.append((name + "_far", fitted(far, box)))
        lo, hi = box
        boxes[name] = ([round(hi[i] - lo[i], 3) for i in range(3)], [round((hi[i] + lo[i]) / 2, 3) for i in range(3)])
    return nodes, boxes

def models():
    """File name -> [(node name, mesh)]. A far form is named after its near one with "_far"."""
    files = {}
    for name, make in (("crane_truck", crane_truck), ("fire_truck", fire_truck), ("pickup", pickup),
                       ("dump_truck", dump_truck), ("service_van", service_van)):
        body, cab = make()
        files[name] = [("body", body), ("cab", cab)]
    post, boom = crane_parts()
    files["crane"] = [("post", post), ("boom", boom)]
    files["wheels"] = [("truck", wheel(STEEL, DARK, 6)), ("truck_far", wheel(STEEL, DARK, 6, True)),
                       ("car", wheel(CHROME, STEEL, 5)), ("car_far", wheel(CHROME, STEEL, 5, True))]
    for name, make in (("car", traffic_car), ("pickup", traffic_pickup), ("van", traffic_van)):
        body, cab = make()
        files["traffic_" + name] = [("body", body), ("cab", cab)]
    files["scenery"], _ = fitted_nodes(scenery_kit())
    files["scenery"] += building_nodes()
    chassis, cab, skip = site_dumper()
    files["site"] = [("dumper", chassis), ("dumper_cab", cab), ("dumper_skip", skip)]
    return files


def rounded(values, digits=4):
    return [round(v, digits) + 0.0 for v in values]


def glb(nodes):
    """One binary glTF: a mesh per node, each with positions, normals, vertex colours (normalised
    bytes) and 16-bit indices, all in one buffer."""
    blob = bytearray()
    views, accessors, meshes, gltf_nodes = [], [], [], []

    def view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    for name, mesh in nodes:
        if len(mesh.positions) > 65535:
            raise ValueError("node %s has %d vertices" % (name, len(mesh.positions)))
        pos = [rounded(p) for p in mesh.positions]
        nrm = [rounded(n) for n in mesh.normals]
        col = [[int(round(max(0.0, min(1.0, c)) * 255)) for c in colour] + [255] for colour in mesh.colours]
        lo = [min(p[i] for p in pos) for i in range(3)]
        hi = [max(p[i] for p in pos) for i in range(3)]
        first = len(accessors)
        accessors.append({"bufferView": view(b"".join(struct.pack("<3f", *p) for p in pos), 34962),
                          "componentType": 5126, "count": len(pos), "type": "VEC3", "min": lo, "max": hi})
        accessors.append({"bufferView": view(b"".join(struct.pack("<3f", *n) for n in nrm), 34962),
                          "componentType": 5126, "count": len(nrm), "type": "VEC3"})
        accessors.append({"bufferView": view(b"".join(struct.pack("<4B", *c) for c in col), 34962),
                          "componentType": 5121, "normalized": True, "count": len(col), "type": "VEC4"})
        accessors.append({"bufferView": view(struct.pack("<%dH" % len(mesh.indices), *mesh.indices), 34963),
                          "componentType": 5123, "count": len(mesh.indices), "type": "SCALAR"})
        meshes.append({"name": name, "primitives": [{
            "attributes": {"POSITION": first, "NORMAL": first + 1, "COLOR_0": first + 2},
            "indices": first + 3, "mode": 4}]})
        gltf_nodes.append({"name": name, "mesh": len(meshes) - 1})
    while len(blob) % 4:
        blob.append(0)
    document = {
        "asset": {"version": "2.0", "generator": "Worksite Rush tools/model_tool.py"},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(gltf_nodes)))}],
        "nodes": gltf_nodes,
        "meshes": meshes,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob)}],
    }
    text = json.dumps(document, separators=(",", ":")).encode("utf-8")
    while len(text) % 4:
        text += b" "
    total = 12 + 8 + len(text) + 8 + len(blob)
    return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(text), b"JSON") + text +
            struct.pack("<I4s", len(blob), b"BIN\x00") + bytes(blob))


def main(argv=None):
    if os.environ.get("WR_MODEL_SIZES"):
        for name, (size, centre) in fitted_nodes(scenery_kit())[1].items():
            print("%-14s size %s centre %s" % (name, size, centre))
        return 0
    outputs = Outputs(__doc__.splitlines()[0])
    for name, nodes in sorted(models().items()):
        outputs.add("assets/models/%s.glb" % name, glb(nodes))
    return outputs.finish(argv)


if __name__ == "__main__":
    sys.exit(main())
