"""Turns a drive course (a road of straights, curves, ramps and plazas, floating over the water)
into scene objects: the road, the fall detector under it, the finish line and the scenery."""

import math
import random

from scenejson import comp, obj, mesh

ROAD_THICK = 1.0       # road blocks are this deep under their top
KERB = 0.25            # the painted edge strips
CURVE_STEP = 6.0       # degrees of a curve each block covers
FALL_DEPTH = 14.0      # the fall detector's top lies this far under the lowest road
WATER_DEPTH = 30.0


class Road:
    """Walks the course: position (x, z), heading (degrees, 0 = +z, 90 = +x) and road height."""

    def __init__(self, theme, width):
        self.t = theme
        self.w = width
        self.x = 0.0
        self.z = 0.0
        self.heading = 0.0
        self.h = 0.0
        self.s = 0.0              # metres driven along the centre line
        self.pieces = []
        self.marks = {}           # named points: (x, y, z, heading, s)
        self.counts = {}
        self.lowest = 0.0
        self.line = [(0.0, 0.0)]  # the centre line, a point every metre or so

    def name(self, base):
        self.counts[base] = self.counts.get(base, 0) + 1
        return "%s%d" % (base, self.counts[base])

    def direction(self, heading=None):
        a = math.radians(self.heading if heading is None else heading)
        return math.sin(a), math.cos(a)

    def at(self, ahead, side=0.0):
        d = self.direction()
        r = (d[1], -d[0])
        return self.x + d[0] * ahead + r[0] * side, self.z + d[1] * ahead + r[1] * side

    def at_mark(self, label, ahead, side):
        """A point `ahead` metres along and `side` metres right of a marked place."""
        x, _, z, heading, _ = self.marks[label]
        a = math.radians(heading)
        return x + math.sin(a) * ahead + math.cos(a) * side, z + math.cos(a) * ahead - math.sin(a) * side

    def mark(self, label, ahead=0.0):
        x, z = self.at(ahead)
        self.marks[label] = (x, self.h, z, self.heading, self.s + ahead)

    def _block(self, cx, cz, heading, length, width, top, color, base="Road", thick=ROAD_THICK):
        self.lowest = min(self.lowest, top)
        self.pieces.append(obj(self.name(base), position=(cx, top - thick / 2, cz), rotation=(0, heading, 0), components=[
            comp("BoxCollider", size=[width, thick, length]),
            mesh("box", color, (width, thick, length)),
        ], children=[
            obj("KerbLeft", position=(-width / 2 + KERB / 2, thick / 2 + 0.01, 0),
                components=[mesh("box", self.t["kerb"], (KERB, 0.02, length), striped=True,
                                 textureScale=[1, max(1, round(length / 2))])]),
            obj("KerbRight", position=(width / 2 - KERB / 2, thick / 2 + 0.01, 0),
                components=[mesh("box", self.t["kerb"], (KERB, 0.02, length), striped=True,
                                 textureScale=[1, max(1, round(length / 2))])]),
        ]))

    def _trace(self, length):
        steps = max(1, int(math.ceil(length)))
        self.line += [self.at(length * (i + 1) / steps) for i in range(steps)]

    def straight(self, length, width=None, base="Road", color=None):
        width = width or self.w
        cx, cz = self.at(length / 2)
        self._block(cx, cz, self.heading, length, width, self.h, color or self.t["road"], base)
        self._trace(length)
        self.x, self.z = self.at(length)
        self.s += length

    def plaza(self, length, width):
        self.straight(length, width, base="Plaza", color=self.t["plaza"])

    def curve(self, radius, degrees):
        """A bend of `degrees` (positive turns right) on a centre-line radius."""
        steps = max(1, int(math.ceil(abs(degrees) / CURVE_STEP)))
        turn = degrees / steps
        chord = 2 * radius * math.sin(math.radians(abs(turn)) / 2)
        overlap = self.w * math.radians(abs(turn))
        for _ in range(steps):
            mid = self.heading + turn / 2
            d = self.direction(mid)
            cx, cz = self.x + d[0] * chord / 2, self.z + d[1] * chord / 2
            self._block(cx, cz, mid, chord + overlap, self.w, self.h, self.t["road"], "Curve")
            self.heading, old = mid, self.heading
            self._trace(chord)
            self.heading = old
            self.x, self.z = self.x + d[0] * chord, self.z + d[1] * chord
            self.heading += turn
        self.s += radius * math.radians(abs(degrees))

    def ramp(self, length, rise):
        """A wedge on the road rising `rise` (negative: falling) over `length`; the road goes on at the new height."""
        up = rise > 0
        low = self.h if up else self.h + rise
        cx, cz = self.at(length / 2)
        heading = self.heading if up else self.heading + 180
        # The unit wedge is centred on its box and rises along its own +z.
        self.pieces.append(obj(self.name("Ramp"), position=(cx, low + abs(rise) / 2, cz), rotation=(0, heading, 0),
                               scale=(self.w, abs(rise), length), components=[
                                   comp("MeshCollider", mesh="ramp"),
                                   mesh("ramp", self.t["ramp"], (1, 1, 1)),
                               ]))
        self._block(cx, cz, self.heading, length, self.w, low, self.t["road"], "RampBed")
        self._trace(length)
        self.x, self.z = self.at(length)
        self.h += rise
        self.s += math.hypot(length, rise)

    def finish(self, ahead):
        """The finish line across the road `ahead` metres on: the trigger, the chequered strip, the arch."""
        x, z = self.at(ahead)
        w = self.w
        self.marks["finish"] = (x, self.h, z, self.heading, self.s + ahead)
        return obj("FinishLine", position=(x, self.h, z), rotation=(0, self.heading, 0), components=[
            comp("BoxCollider", isTrigger=True, size=[w, 4, 2], center=[0, 2, 0]),
            comp("StuntFinalPosition"),
        ], children=[
            obj("Line", position=(0, 0.02, 0), components=[mesh("box", "#111111", (w, 0.02, 2), striped=True,
                                                                   textureScale=[w, 2])]),
            obj("PostLeft", position=(-w / 2 - 0.4, 3, 0), components=[mesh("box", self.t["arch"], (0.5, 6, 0.5))]),
            obj("PostRight", position=(w / 2 + 0.4, 3, 0), components=[mesh("box", self.t["arch"], (0.5, 6, 0.5))]),
            obj("Beam", position=(0, 6.2, 0), components=[mesh("box", self.t["arch"], (w + 1.3, 0.8, 0.6))]),
            obj("Banner", position=(0, 6.2, -0.35), rotation=(0, 180, 0), components=[
                comp("TextMesh", text="FINISH", color="#ffffff", characterSize=1.0, bold=True)]),
        ])

    def fall_detector(self, margin=400.0):
        """One trigger under the whole course: a vehicle that leaves the road falls into it."""
        top = self.lowest - FALL_DEPTH
        return obj("FallDetector", position=(0, top - 5, 0), components=[
            comp("BoxCollider", isTrigger=True, size=[2 * margin + 1200, 10, 2 * margin + 1200]),
            comp("StuntFailScript", failedimage="/DriveHud/Hud/FailDialog/Card"),
        ])

    def scenery(self, seed):
        rnd = random.Random(seed)
        out = [obj("Water", position=(0, self.lowest - WATER_DEPTH, 0), components=[
            mesh("box", self.t["water"], (3000, 1, 3000))])]
        for i, p in enumerate(self.pieces):
            if not p["name"].startswith(("Road", "Curve")) or i % 2:
                continue
            x, y, z = p["position"]
            top = y + ROAD_THICK / 2
            depth = top - (self.lowest - WATER_DEPTH)
            out.append(obj(self.name("Pillar"), position=(x, top - ROAD_THICK - depth / 2, z), components=[
                mesh("cylinder", self.t["pillar"], (1.6, depth, 1.6))]))
        for i in range(60):
            a = rnd.uniform(0, 2 * math.pi)
            dist = rnd.uniform(140, 520)
            size = rnd.uniform(8, 26)
            out.append(obj(self.name("Isle"), position=(math.sin(a) * dist + 150, self.lowest - WATER_DEPTH + 0.5,
                                                         math.cos(a) * dist + 150),
                           components=[mesh("sphere", rnd.choice(self.t["isles"]), (size * 2, size * 0.7, size * 1.6))]))
        return out
