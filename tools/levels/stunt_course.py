"""The stunt pieces on top of a drive course: kickers with a "stunt" volume and a gap to jump,
checkpoint gates for the chain under "checkpoints", transform pickups and narrower roads. Every
metre of the centre line carries the speed the course asks for there (the finish driver's pace)."""

from drive_course import Road
from scenejson import comp, obj, mesh

GATE_DEPTH = 2.0
LANDING_PAD = 24.0     # metres of landing beyond a gap, wider than the road by
LANDING_WIDER = 5.0


class StuntRoad(Road):
    def __init__(self, theme, width):
        super().__init__(theme, width)
        self.pace = 18.0
        self.paces = [self.pace]
        self.airborne = False
        self.jumps = [False]          # the centre-line points on a kicker's ramp or over its gap
        self.checkpoints = []
        self.extras = []

    def _trace(self, length):
        before = len(self.line)
        super()._trace(length)
        self.paces += [self.pace] * (len(self.line) - before)
        self.jumps += [self.airborne] * (len(self.line) - before)

    def narrow(self, width):
        self.w = width

    def kicker(self, length, rise, gap, drop):
        """A ramp rising `rise` over `length` with a "stunt" volume at its lip, then `gap` metres of
        air; the road goes on `drop` metres below the lip."""
        self.airborne = True
        self.ramp(length, rise)
        x, z = self.at(0.0)
        self.extras.append(obj(self.name("Stunt"), tag="stunt", position=(x, self.h + 1.5, z),
                               rotation=(0, self.heading, 0),
                               components=[comp("BoxCollider", isTrigger=True, size=[self.w + 2, 5, 3])]))
        self._trace(gap)
        self.x, self.z = self.at(gap)
        self.s += gap
        self.h -= drop
        self.airborne = False
        # A landing pad wider than the road, under the road that goes on from here.
        cx, cz = self.at(LANDING_PAD / 2)
        self._block(cx, cz, self.heading, LANDING_PAD, self.w + LANDING_WIDER, self.h - 0.02, self.t["plaza"], "Landing")

    def checkpoint(self):
        """A gate across the road here, the next of the chain (only the first one shows at the start)."""
        x, z = self.at(0.0)
        w = self.w
        first = not self.checkpoints
        posts = [obj("Post%s" % side, position=(sx * (w / 2 + 0.5), 2.5, 0),
                     components=[mesh("cylinder", self.t["gate"], (0.6, 5, 0.6))])
                 for side, sx in (("Left", -1), ("Right", 1))]
        self.checkpoints.append(obj("Checkpoint%d" % (len(self.checkpoints) + 1), active=first,
                                    position=(x, self.h, z), rotation=(0, self.heading, 0), children=posts + [
            obj("Ring", position=(0, 5.2, 0), components=[mesh("box", self.t["gate"], (w + 1.6, 0.5, 0.5))]),
            obj("Glow", position=(0, 2.5, 0), components=[mesh("box", self.t["glow"], (w, 5, 0.08))]),
            obj("Gate", position=(0, 2.5, 0), components=[
                comp("BoxCollider", isTrigger=True, size=[w, 5, GATE_DEPTH]), comp("CheckPointScript")]),
        ]))

    def pickup(self):
        """A transform pickup over the road here: the car driving through becomes another one."""
        x, z = self.at(0.0)
        self.extras.append(obj(self.name("Pickup"), tag="TransformVehicle", position=(x, self.h + 1.5, z),
                               rotation=(0, self.heading, 0), components=[
            comp("BoxCollider", isTrigger=True, size=[self.w, 3, 1.5]),
        ], children=[
            obj("Crystal", rotation=(45, 0, 45), components=[mesh("box", self.t["pickup"], (1.4, 1.4, 1.4))]),
            obj("Halo", position=(0, -1.4, 0), components=[mesh("cylinder", self.t["glow"], (self.w - 1, 0.05, 1.4))]),
        ]))
