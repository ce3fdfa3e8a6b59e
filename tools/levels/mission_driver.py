"""Plays a mission level on the real game and writes its finish scenario: a driver on the keyboard
(up arrow: race, space: brake, arrows: steer) and a walker on the on-screen joystick (pointer down
and drags at the stick's screen point, which the joystick turns into "JoyStickValX" and
"JoyStickValY"), each looking at the game every 12 frames and choosing what to hold next. The
buttons are pressed with clicks. The inputs chosen replay the same mission."""

import math
import os
import sys

import make_mission_levels as levels
from make_drive_levels import CAR_NAMES, run_game, wrap, heading_of, write

CHUNK = 12
CRUISE = 14.0
BEND = 9.0
STICK = "/MissionHud/Joystick"
STICK_CENTRE = (230, 490)      # the joystick's centre in screen pixels (1280 x 720)
STICK_RANGE = 110
UI = "/MissionHud"


def parse(out):
    values = {}
    for line in out.splitlines():
        if " = " in line:
            k, v = line.split(" = ", 1)
            values[k] = v
    return values


def vec(v):
    return [float(x) for x in v.split(",")]


class Player:
    """The lines so far and the game's state after them."""

    def __init__(self, game, opening):
        self.game = game
        self.lines = list(opening)
        self.chunks = 0

    def look(self, queries):
        out = run_game(self.game, self.lines + ["print " + q for q in queries])
        values = parse(out)
        print("  %5.1f s %s" % (self.seconds(), " ".join(values.get(q, "?") for q in queries[:3])), file=sys.stderr,
              flush=True)
        return values

    def seconds(self):
        return self.chunks * CHUNK / 60.0


def key_lines(held, want):
    lines = ["key up " + k for k in sorted(held - want)] + ["key down " + k for k in sorted(want - held)]
    return lines


def drive(player, car, path, stop, done, limit=90.0):
    """Holds keys chunk by chunk along `path` (points) until `done(state)`; stops at its end when `stop`."""
    held = set()
    idle = 0
    while True:
        st = player.look(["position " + car, "forward " + car, "speed " + car] + done.queries)
        if done(st):
            player.lines += key_lines(held, set())
            return
        p, f, speed = vec(st["position " + car]), vec(st["forward " + car]), float(st["speed " + car])
        heading = heading_of(f)
        near = min(range(len(path)), key=lambda i: (path[i][0] - p[0]) ** 2 + (path[i][1] - p[2]) ** 2)
        ahead = min(len(path) - 1, near + int(max(6.0, abs(speed) * 0.7)))
        want = heading_of((path[ahead][0] - p[0], 0, path[ahead][1] - p[2]))
        err = wrap(want - heading)
        left = sum(math.hypot(path[i + 1][0] - path[i][0], path[i + 1][1] - path[i][1]) for i in range(near, len(path) - 1))
        left += math.hypot(path[near][0] - p[0], path[near][1] - p[2]) if near == len(path) - 1 else 0.0
        bend = 0.0
        for i in range(near, min(len(path) - 2, near + 40)):
            a = heading_of((path[i + 1][0] - path[i][0], 0, path[i + 1][1] - path[i][1]))
            b = heading_of((path[i + 2][0] - path[i + 1][0], 0, path[i + 2][1] - path[i + 1][1]))
            bend += abs(wrap(b - a))
        target = BEND if bend > 12.0 else CRUISE
        if stop:
            target = min(target, max(0.0, math.sqrt(max(0.0, 2.0 * 3.0 * (left - 1.0)))))
        want_keys = set()
        if abs(speed) > 1.0 and abs(err) > 3.0:
            want_keys.add("RightArrow" if err > 0 else "LeftArrow")
        if speed > target + 1.0 and speed > 0.6:
            want_keys.add("Space")
        elif speed < target - 0.5 and target > 0.5:
            want_keys.add("UpArrow")
        idle = idle + 1 if abs(speed) < 0.05 and not want_keys else 0
        if idle > 15:
            raise SystemExit("the driver stopped short at %s" % (p,))
        player.lines += key_lines(held, want_keys) + ["frames %d" % CHUNK]
        held = want_keys
        player.chunks += 1
        if player.seconds() > limit:
            raise SystemExit("the driver is lost at %s after %.1f s" % (p, player.seconds()))


def walk(player, who, targets, done, limit=90.0):
    """Deflects the joystick towards each of `targets` (x, z) in turn, seen from the camera, until
    `done(state)`."""
    down = False
    targets = list(targets)
    while True:
        st = player.look(["position " + who, "forward /MainCamera"] + done.queries)
        if done(st):
            if down:
                player.lines.append("pointer up %s %d %d" % ((STICK,) + STICK_CENTRE))
            return
        p, f = vec(st["position " + who]), vec(st["forward /MainCamera"])
        fl = math.hypot(f[0], f[2]) or 1.0
        fx, fz = f[0] / fl, f[2] / fl
        if len(targets) > 1 and math.hypot(targets[0][0] - p[0], targets[0][1] - p[2]) < 0.8:
            targets.pop(0)
        target = targets[0]
        dx, dz = target[0] - p[0], target[1] - p[2]
        d = math.hypot(dx, dz) or 1.0
        dx, dz = dx / d, dz / d
        sx = dx * fz - dz * fx           # along the camera's right (fz, -fx)
        sy = dx * fx + dz * fz           # along the camera's forward
        k = 0.97 if d > 1.2 else 0.5
        px = STICK_CENTRE[0] + round(sx * STICK_RANGE * k)
        py = STICK_CENTRE[1] - round(sy * STICK_RANGE * k)
        player.lines.append("pointer %s %s %d %d" % ("drag" if down else "down", STICK, px, py))
        down = True
        player.lines.append("frames %d" % CHUNK)
        player.chunks += 1
        if player.seconds() > limit:
            raise SystemExit("the walker is lost at %s after %.1f s" % (p, player.seconds()))


class Until:
    """A stop test on printed queries."""

    def __init__(self, queries, test):
        self.queries = queries
        self.test = test

    def __call__(self, st):
        return self.test(st)


def active(path):
    q = "active " + path
    return Until([q], lambda st: st[q] == "true")


def centre_path(road, s0, s1, end):
    pts = [road.line[int(s)] for s in range(int(max(0, s0)), int(s1))]
    return pts + [end]


def valet_run(game, n, level, car_index):
    road = levels.build(level)
    car = "/Cars/" + CAR_NAMES[car_index]
    opening = opening_lines(n, car_index)
    player = Player(game, opening)
    bay = levels.along(road, level["bay"])
    final = levels.along(road, level["final"])
    start_s = road.marks["start"][4]
    drive(player, car, centre_path(road, start_s - 5, levels.plaza_s(road, level["bay"]), bay), True,
          active(UI + "/HotelObjective"))
    player.lines += ["expect kinematic %s == true" % car, "click %s/HotelObjective/Card/OkButton" % UI,
                     "click %s/ExitButton" % UI, "frames 2"]
    vx, vz = levels.along(road, level["bay"] + 1, level["valetSide"])
    walk(player, "/Guest", [(vx, vz)], active(UI + "/ValetDialog"))
    player.lines += ["click %s/ValetDialog/Card/OkButton" % UI, "seconds 3.2", "expect active /Valet == true",
                     "expect active /Guest == false"]
    st = player.look(["position " + car, "forward " + car])
    p, f = vec(st["position " + car]), vec(st["forward " + car])
    door = (p[0] + f[2] * levels.DOOR_SIDE, p[2] - f[0] * levels.DOOR_SIDE)   # the car's right is (fz, -fx)
    walk(player, "/Valet", [door], active(UI + "/EnterButton"))
    player.lines += ["click %s/EnterButton" % UI, "frames 2", "expect active /Valet == false",
                     "expect kinematic %s == false" % car]
    path = [levels.along(road, level["bay"] + k) for k in range(0, int(level["final"] - level["bay"]) + 1)]
    full = "fill %s/FinalFill" % UI
    drive(player, car, path, True, Until([full], lambda st: float(st[full]) >= 1.0))
    player.lines += ["expect kinematic %s == true" % car, "seconds 5.5", "expect active /DriveHud/Hud/CompleteDialog == false",
                     "seconds 1"]
    return player


def fine_run(game, n, level, car_index):
    road = levels.build(level)
    car = "/Cars/" + CAR_NAMES[car_index]
    player = Player(game, opening_lines(n, car_index))
    stop = levels.along(road, level["stop"])
    start_s = road.marks["start"][4]
    path = centre_path(road, start_s - 5, levels.plaza_s(road, level["stop"]), stop)

    def at_stop(st):
        p = vec(st["position " + car])
        return math.hypot(p[0] - stop[0], p[2] - stop[1]) < 4.0 and abs(float(st["speed " + car])) < 0.3
    stopped = Until(["position " + car, "speed " + car], at_stop)
    drive(player, car, path, True, stopped)
    player.lines += ["frames 6", "click %s/ExitButton" % UI, "frames 2"]
    ox, oz = levels.along(road, level["stop"] + 2, level["officerSide"])
    st = player.look(["position " + car, "forward " + car])
    p, f = vec(st["position " + car]), vec(st["forward " + car])

    def beside(ahead, side):
        return (p[0] + f[0] * ahead + f[2] * side, p[2] + f[2] * ahead - f[0] * side)
    # Round the car's front from the door side to the officer's side.
    walk(player, "/Guest", [beside(3.8, levels.SEAT_SIDE), beside(3.8, 3.0), (ox, oz)], active(UI + "/ChallanDialog"))
    player.lines += ["expect store JoyStickValX == 0", "expect active %s == false" % STICK,
                     "click %s/ChallanDialog/Card/OkButton" % UI, "seconds 1.2",
                     "expect active %s/DanceDialog == true" % UI]
    if level["dance"]:
        player.lines += ["click %s/DanceDialog/Card/YesButton" % UI, "seconds 1.2",
                         "expect active /FakePoliceMan == true", "expect playing /Dancesound == true", "seconds 17"]
    else:
        player.lines += ["click %s/DanceDialog/Card/NoButton" % UI, "seconds 2.2"]
    return player


def opening_lines(n, car_index):
    return ["store set SelectedBus int %d" % (car_index + 1), "store set CurrentLevel int %d" % n,
            "store set totalLevels int %d" % n, "scene Level%d" % n, "frames 1",
            "click /DriveHud/ObjectiveDialog/Card/OkButton", "frames 1"]


def next_lines(n):
    """The complete dialog's Next: the next level, or after the last one the main menu."""
    after = "MainMenu" if n == 15 else "Level%d" % (n + 1)
    return ["click /DriveHud/Hud/CompleteDialog/Card/NextButton", "frames 90", "expect scene == " + after]


CARS_BY_LEVEL = {11: 1, 12: 2, 13: 1, 14: 2, 15: 1}


def tune(game, n, level):
    car_index = CARS_BY_LEVEL[n]
    player = (valet_run if level["kind"] == "valet" else fine_run)(game, n, level, car_index)
    st = player.look(["field GameplayScript.currentTime"])
    left = float(st["field GameplayScript.currentTime"])
    print("Level%d: complete with %.1f s of %d left" % (n, left, level["levelTime"]))
    what = "the hotel valet mission" if level["kind"] == "valet" else "the traffic-fine mission"
    lines = ["# Level%d, %s, played to the end on the physics, the keyboard, the joystick and the" % (n, what),
             "# buttons alone: written by tools/levels/make_mission_levels.py --tune (done in %.0f s of the" %
             (level["levelTime"] - left),
             "# %d allowed, %.1f s left). Character %d's car." % (level["levelTime"], left, car_index + 1)]
    lines += player.lines
    lines += ["expect active /DriveHud/Hud/CompleteDialog == true",
              "expect text /DriveHud/Hud/CompleteDialog/Card/Reward == \"%d\"" % (500 * n),
              "expect store UserCash == %d" % (500 * n), "expect store totalLevels == %d" % (n + 1),
              "expect field GameplayScript.currentTime > 3", "expect static GameplayScript.totalLifes == 2"]
    lines += next_lines(n)
    write(os.path.join(levels.ROOT, "tests", "scenarios", "level%d_finish.scn" % n), "\n".join(lines) + "\n")
