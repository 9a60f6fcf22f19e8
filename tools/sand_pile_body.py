#!/usr/bin/env python3
"""Writes the sand pile's solid body (assets/prefabs/sand_pile_body.json): a closed triangle mesh
of the ellipsoid the pile is drawn in (its model fills a box of 5 x 3.2 x 5 about the pile's
origin), so that a vehicle stops against the pile or climbs its flank instead of driving through
it, and its wheels touch the sand rather than the ground under it. The race scene places it
under each level's "MainSand", whose scale it takes when the crane picks from the pile.
`--check` writes nothing and fails while the checked-in file differs (generated_files.py)."""
import math
import sys

from generated_files import Outputs

SIZE = (5.0, 3.2, 5.0)   # the size of the pile's MeshRenderer
AROUND = 16              # segments about the vertical axis
RINGS = 8                # bands from the top to the bottom


def dome():
    # The corners lie on the drawn surface, so the flat faces sit a little inside it: the tyres
    # sink no more than a few centimetres into the drawn sand.
    rx, ry, rz = (s / 2 for s in SIZE)
    vertices = [[0.0, ry, 0.0]]
    for ring in range(1, RINGS):
        polar = math.pi * ring / RINGS
        for k in range(AROUND):
            azimuth = 2 * math.pi * k / AROUND
            vertices.append([round(rx * math.sin(polar) * math.cos(azimuth), 4), round(ry * math.cos(polar), 4),
                             round(rz * math.sin(polar) * math.sin(azimuth), 4)])
    vertices.append([0.0, -ry, 0.0])
    bottom = len(vertices) - 1

    def at(ring, k):  # ring 1 .. RINGS-1
        return 1 + (ring - 1) * AROUND + k % AROUND

    triangles = []
    for k in range(AROUND):
        triangles += [0, at(1, k + 1), at(1, k)]
        for ring in range(1, RINGS - 1):
            a, b, c, d = at(ring, k), at(ring, k + 1), at(ring + 1, k), at(ring + 1, k + 1)
            triangles += [a, b, d, a, d, c]
        triangles += [bottom, at(RINGS - 1, k), at(RINGS - 1, k + 1)]
    return vertices, triangles


def main(argv=None):
    vertices, triangles = dome()
    out = Outputs(__doc__.splitlines()[0])
    out.add_scene("assets/prefabs/sand_pile_body.json", {"root": {
        "name": "SandPileBody",
        "components": [{"type": "MeshCollider", "vertices": vertices, "triangles": triangles}],
    }})
    return out.finish(argv)


if __name__ == "__main__":
    sys.exit(main())
