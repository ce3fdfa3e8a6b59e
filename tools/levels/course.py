"""Turns a course description (legs of ground pieces and features) into scene objects."""

import math
import random

from scenejson import comp, obj, mesh, vec

PIT_FLOOR = -3.0      # top of the floor at the bottom of a gap
BOTTOM = -4.0         # underside of every ground block
WALL_RISE = 1.8       # walls stand this far above the highest ground beside them (a jump peaks at 1.6)
WALL_THICK = 0.6
HURDLE_HEIGHT = 0.9
HURDLE_DEPTH = 0.5
APRON = 14.0          # ground behind the start
TURN_RADIUS = 8.0 / (math.pi / 2.0)  # a full-stick turn at run speed: 90 degrees in one second


class Leg:
    """A straight stretch of course: ground pieces one after the other along `heading`."""

    def __init__(self, heading, pieces, features):
        self.heading = heading
        self.pieces = pieces
        self.features = features
        self.origin = (0.0, 0.0)

    @property
    def length(self):
        return sum(p[1] for p in self.pieces)

    def direction(self):
        a = math.radians(self.heading)
        return (math.sin(a), math.cos(a))

    def right(self):
        a = math.radians(self.heading)
        return (math.cos(a), -math.sin(a))

    def at(self, s, x=0.0, y=0.0):
        d, rt = self.direction(), self.right()
        return (self.origin[0] + d[0] * s + rt[0] * x, y, self.origin[1] + d[1] * s + rt[1] * x)

    def height(self, s):
        start = 0.0
        for p in self.pieces:
            end = start + p[1]
            if start <= s < end or (s == end and p is self.pieces[-1]):
                if p[0] == "flat":
                    return p[2]
                if p[0] == "ramp":
                    return p[2] + (p[3] - p[2]) * (s - start) / p[1]
                raise ValueError("feature at s=%g stands over a gap" % s)
            start = end
        raise ValueError("s=%g is past the end of the leg" % s)

    def end_height(self):
        p = self.pieces[-1]
        return p[2] if p[0] == "flat" else p[3]


def lay_out(legs, width):
    """Places each leg after the corner pad that ends the one before."""
    x, z = 0.0, 0.0
    for i, leg in enumerate(legs):
        leg.origin = (x, z)
        if i + 1 < len(legs):
            d = leg.direction()
            cx, cz = x + d[0] * (leg.length + width / 2), z + d[1] * (leg.length + width / 2)
            nxt = legs[i + 1]
            a = math.radians(nxt.heading)
            x, z = cx + math.sin(a) * width / 2, cz + math.cos(a) * width / 2


class Builder:
    def __init__(self, theme, width):
        self.t = theme
        self.w = width
        self.counts = {}
        self.course = []
        self.hazards = []
        self.scenery = []

    def name(self, base):
        self.counts[base] = self.counts.get(base, 0) + 1
        return "%s%d" % (base, self.counts[base])

    # ---- solid pieces ----
    def block(self, leg, s0, length, top, base="Ground"):
        """A block of ground from the bottom up to `top`, with the surface the runner's probe sees."""
        height = top - BOTTOM
        size = vec(self.w, height, length)
        self.course.append(obj(self.name(base), template="RunGround", position=leg.at(s0 + length / 2, 0, (top + BOTTOM) / 2),
                               rotation=(0, leg.heading, 0),
                               components=[comp("BoxCollider", size=size),
                                           mesh("box", self.t["ground"], size, castShadows=False, **self.t.get("groundLook", {}))],
                               children=[obj("Surface", template="RunSurface", position=(0, height / 2, 0),
                                             scale=(self.w, 1, length))]))

    def pit_floor(self, leg, s0, length):
        size = vec(self.w, PIT_FLOOR - BOTTOM, length)
        self.course.append(obj(self.name("PitFloor"), position=leg.at(s0 + length / 2, 0, (PIT_FLOOR + BOTTOM) / 2),
                               rotation=(0, leg.heading, 0),
                               components=[comp("BoxCollider", size=size), mesh("box", self.t["pitFloor"], size, castShadows=False)]))

    def wall(self, leg, s0, length, top, side):
        x = side * (self.w / 2 + WALL_THICK / 2)
        self.wall_at(leg.at(s0 + length / 2, x, (top + BOTTOM) / 2), leg.heading, length, top)

    def wall_at(self, pos, heading, length, top):
        size = vec(WALL_THICK, top - BOTTOM, length)
        self.course.append(obj(self.name("Wall"), template="RunWall", position=pos, rotation=(0, heading, 0),
                               components=[comp("BoxCollider", size=size), mesh("box", self.t["wall"], size)]))

    def ramp(self, leg, s0, length, h0, h1):
        low, rise = min(h0, h1), abs(h1 - h0)
        self.block(leg, s0, length, low)
        heading = leg.heading if h1 > h0 else leg.heading + 180
        self.course.append(obj(self.name("Ramp"), template="RunRamp", position=leg.at(s0 + length / 2, 0, low + rise / 2),
                               rotation=(0, heading, 0), scale=(self.w, rise, length),
                               components=[mesh("ramp", self.t["ramp"], (1, 1, 1))]))

    def gap(self, leg, s0, length):
        self.pit_floor(leg, s0, length)
        size = vec(self.w, 1.0, length)
        hazard = obj(self.name(self.t["hazardName"]), template="RunPitHazard", position=leg.at(s0 + length / 2, 0, PIT_FLOOR + 0.5),
                     rotation=(0, leg.heading, 0),
                     components=[comp("BoxCollider", size=size), mesh("box", self.t["hazard"], size, castShadows=False)])
        self.hazards.append(hazard)

    def leg_ground(self, leg, prev_top, next_top):
        s = 0.0
        pieces = leg.pieces
        for i, p in enumerate(pieces):
            kind, length = p[0], p[1]
            if kind == "flat":
                self.block(leg, s, length, p[2])
                top = p[2]
            elif kind == "ramp":
                self.ramp(leg, s, length, p[2], p[3])
                top = max(p[2], p[3])
            else:
                self.gap(leg, s, length)
                before = pieces[i - 1] if i > 0 else None
                after = pieces[i + 1] if i + 1 < len(pieces) else None
                top = max(_edge(before, True, prev_top), _edge(after, False, next_top))
            for side in (-1, 1):
                self.wall(leg, s, length, top + WALL_RISE, side)
            s += length

    def corner(self, leg, nxt, top):
        """The square pad where `leg` turns into `nxt`, walled on its two outer sides."""
        d, rt = leg.direction(), leg.right()
        self.block(leg, leg.length, self.w, top, base="Corner")
        turn = (nxt.heading - leg.heading) % 360
        outer = -1 if turn == 90 else 1
        far = leg.at(leg.length + self.w + WALL_THICK / 2, 0, (top + WALL_RISE + BOTTOM) / 2)
        self.wall_at(far, leg.heading + 90, self.w + 2 * WALL_THICK, top + WALL_RISE)
        side = leg.at(leg.length + self.w / 2, outer * (self.w / 2 + WALL_THICK / 2), (top + WALL_RISE + BOTTOM) / 2)
        self.wall_at(side, leg.heading, self.w, top + WALL_RISE)

    # ---- features ----
    def hurdle(self, leg, s):
        h = leg.height(s)
        w = self.w
        post = self.t["hurdlePost"]
        self.course.append(obj(self.name("Hurdle"), template="RunHurdle", position=leg.at(s + HURDLE_DEPTH / 2, 0, h + 0.8),
                               rotation=(0, leg.heading, 0), components=[
                                   comp("BoxCollider", size=vec(w, HURDLE_HEIGHT, HURDLE_DEPTH)),
                                   mesh("box", self.t["hurdle"], (w, 0.18, 0.18), textureScale=[w, 1])],
                               children=[
                                   obj("PostLeft", position=(-w / 2 + 0.12, -0.35, 0), components=[mesh("box", post, (0.2, 0.9, 0.2))]),
                                   obj("PostRight", position=(w / 2 - 0.12, -0.35, 0), components=[mesh("box", post, (0.2, 0.9, 0.2))]),
                                   obj("LowBar", position=(0, -0.4, 0), components=[mesh("box", self.t["hurdle"], (w - 0.3, 0.1, 0.1))]),
                               ]))

    def checkpoint(self, leg, s):
        h = leg.height(s)
        self.course.append(obj(self.name("Checkpoint"), template="RunCheckpoint", position=leg.at(s, 0, h),
                               rotation=(0, leg.heading, 0), components=[comp("BoxCollider", size=vec(self.w, 3, 1))]))

    def finish(self, leg, s):
        h = leg.height(s)
        w = self.w
        pillar = self.t["arch"]
        self.course.append(obj("Finish", template="RunFinish", position=leg.at(s, 0, h), rotation=(0, leg.heading, 0),
                               components=[comp("BoxCollider", size=vec(w, 3.5, 1.5))], children=[
                                   obj("PillarLeft", position=(-w / 2 - 0.3, 2.5 + WALL_RISE / 2, 0),
                                       components=[mesh("box", pillar, (0.9, 5 + WALL_RISE, 0.9))]),
                                   obj("PillarRight", position=(w / 2 + 0.3, 2.5 + WALL_RISE / 2, 0),
                                       components=[mesh("box", pillar, (0.9, 5 + WALL_RISE, 0.9))]),
                                   obj("Beam", position=(0, 5.2, 0), components=[
                                       mesh("box", "#111111", (w + 1.8, 1.0, 0.7), striped=True, textureScale=[w + 2, 1])]),
                               ]))

    def start_line(self, leg, s):
        h = leg.height(s)
        self.course.append(obj("StartLine", position=leg.at(s + 0.8, 0, h + 0.015), rotation=(0, leg.heading, 0),
                               components=[mesh("box", "#ffffff", (self.w, 0.03, 0.3), castShadows=False)]))

    # ---- scenery ----
    def scenery_for(self, legs, seed):
        rng = random.Random(seed)
        t = self.t
        for i, leg in enumerate(legs):
            turn_in = _turn(legs[i - 1], leg) if i > 0 else 0
            turn_out = _turn(leg, legs[i + 1]) if i + 1 < len(legs) else 0
            for side in (-1, 1):
                # Stop short of the legs this one turns from and into.
                s_from = -APRON - 20.0 if i == 0 else (0.0 if turn_in == side else -self.w)
                s_to = leg.length + 20.0 if turn_out == 0 else (leg.length if turn_out == side else leg.length + self.w)
                length = s_to - s_from
                pos = leg.at(s_from + length / 2, side * (self.w / 2 + 20), -0.05)
                self.scenery.append(obj(self.name("Field"), position=pos, rotation=(0, leg.heading, 0),
                                        components=[mesh("box", t["field"], (39, 0.1, length), castShadows=False)]))
                s = s_from + 1.0
                while s < s_to - 3.0:
                    x = side * (self.w / 2 + WALL_THICK + 2.5 + rng.random() * 9)
                    kind = rng.random()
                    scale = 0.8 + rng.random() * 0.6
                    at = s + rng.random() * 3
                    if kind < t["treeShare"]:
                        template = t["tree"]
                        comps = [mesh("sphere", rng.choice(t["crowns"]), (3, 3, 3))] if template == "RunTree" else None
                        self.scenery.append(obj(self.name("Tree"), template=template, position=leg.at(at, x, 3.8 * scale),
                                                scale=(scale, scale, scale), components=comps))
                    elif kind < t["treeShare"] + 0.3:
                        self.scenery.append(obj(self.name("Rock"), template="RunRock", position=leg.at(at, x, 0.3 * scale),
                                                rotation=(0, rng.random() * 360, 0), scale=(scale, scale, scale),
                                                components=[mesh("sphere", rng.choice(t["rocks"]), (1.6, 1.0, 1.3))]))
                    s += t["spacing"]


def _turn(leg, nxt):
    """+1 for a right turn from leg into nxt, -1 for a left one."""
    return 1 if (nxt.heading - leg.heading) % 360 == 90 else -1


def _edge(piece, at_end, default):
    if piece is None:
        return default
    if piece[0] == "flat":
        return piece[2]
    if piece[0] == "ramp":
        return piece[3] if at_end else piece[2]
    return default


def build_course(legs, theme, width, seed):
    lay_out(legs, width)
    b = Builder(theme, width)
    for i, leg in enumerate(legs):
        prev_top = legs[i - 1].end_height() if i > 0 else 0.0
        next_top = legs[i + 1].pieces[0][2] if i + 1 < len(legs) else 0.0
        b.leg_ground(leg, prev_top, next_top)
        if i + 1 < len(legs):
            b.corner(leg, legs[i + 1], leg.end_height())
        for f in leg.features:
            kind, s = f[0], f[1]
            if kind == "hurdle":
                b.hurdle(leg, s)
            elif kind == "checkpoint":
                b.checkpoint(leg, s)
            elif kind == "finish":
                b.finish(leg, s)
            elif kind == "start":
                b.start_line(leg, s)
    # Ground behind the start, where the camera looks from; the back of it and the end beyond the
    # finish are walled.
    first, last = legs[0], legs[-1]
    b.block(first, -APRON, APRON, 0.0)
    for side in (-1, 1):
        b.wall(first, -APRON, APRON, WALL_RISE, side)
    b.wall_at(first.at(-APRON - WALL_THICK / 2, 0, (WALL_RISE + BOTTOM) / 2), first.heading + 90, width + 2 * WALL_THICK, WALL_RISE)
    top = last.end_height()
    b.wall_at(last.at(last.length + WALL_THICK / 2, 0, (top + WALL_RISE + BOTTOM) / 2), last.heading + 90,
              width + 2 * WALL_THICK, top + WALL_RISE)
    b.scenery_for(legs, seed)
    return b
