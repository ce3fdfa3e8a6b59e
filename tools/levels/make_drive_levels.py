#!/usr/bin/env python3
"""Writes the driving levels: scenes/Level6.json and the driving templates (the lives panel, the
HUD, the objective dialog and the cars), and with --tune GAME the finish scenario
tests/scenarios/level6_finish.scn, driven on the real game.

    python3 tools/levels/make_drive_levels.py                       # scenes and templates
    python3 tools/levels/make_drive_levels.py --tune build/release/bin/game   # and the finish run
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import drive_templates  # noqa: E402
from drive_course import Road  # noqa: E402
from scenejson import comp, obj, rect, scene_text, object_text  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

THEMES = {
    "harbour": {
        "road": "#4a4f57", "plaza": "#5a606a", "kerb": "#e53935", "ramp": "#f2a33a", "arch": "#f28c28",
        "water": "#2a7fb8", "pillar": "#8d939c", "isles": ["#6bb04e", "#5fa845", "#d9c38a"],
        "sky": {"skyTop": "#3a7bd5", "skyBottom": "#d7ecff", "ambient": "#7a8290", "fog": True, "fogColor": "#d7ecff",
                "fogStart": 120, "fogEnd": 520},
        "sun": {"color": "#fff4dc", "intensity": 1.1},
    },
}

# A course is a list of pieces driven one after the other from the start plaza:
# ("plaza", length, width), ("straight", length), ("curve", radius, degrees; positive turns right),
# ("ramp", length, rise), ("finish", metres on from here), ("mark", label).
LEVELS = {
    6: {
        "name": "Harbour Run", "theme": "harbour", "width": 12, "levelTime": 60,
        "objective": "Drive the harbour road to the finish arch in 60 seconds.\n"
                     "Two bends and a bridge ramp; the road has no rails: stay on it!",
        "course": [
            ("plaza", 30, 30), ("mark", "start"), ("straight", 70), ("curve", 45, 90), ("straight", 20),
            ("ramp", 12, 2.0), ("straight", 26), ("ramp", 12, -2.0), ("straight", 24), ("curve", 45, -90),
            ("straight", 50), ("finish", 0), ("plaza", 50, 50),
        ],
    },
}

# Where the four cars stand on the start plaza, across it, in the order of the shop's characters.
CAR_SLOTS = (-4.5, -1.5, 1.5, 4.5)
CAR_SETBACK = 10.0     # metres before the end of the start plaza
CAR_ORDER = ("DriveCarTiger", "DriveCarSnowLeopard", "DriveCarPanther", "DriveCarLion")
CAR_NAMES = ("TigerCar", "SnowLeopardCar", "PantherCar", "LionCar")


def build(level):
    theme = THEMES[level["theme"]]
    road = Road(theme, level["width"])
    extra = []
    for piece in level["course"]:
        kind = piece[0]
        if kind == "plaza":
            road.plaza(piece[1], piece[2])
        elif kind == "straight":
            road.straight(piece[1])
        elif kind == "curve":
            road.curve(piece[1], piece[2])
        elif kind == "ramp":
            road.ramp(piece[1], piece[2])
        elif kind == "finish":
            extra.append(road.finish(piece[1]))
        elif kind == "mark":
            road.mark(piece[1])
        else:
            raise ValueError("unknown course piece %r" % (kind,))
    return road, extra


def level_scene(n, level):
    road, extra = build(level)
    comment = ("Level %d, %s: written by tools/levels/make_drive_levels.py (edit the course there).\n"
               "See docs/drivelevels.md for the layout." % (n, level["name"]))
    return scene_text("Level%d" % n, level_objects(n, level, road, extra), comment)


def level_objects(n, level, road, extra):
    """The objects of a driving level on a walked course: roster, cars, camera, sounds, course, HUD."""
    theme = THEMES[level["theme"]]
    sx, sy, sz, heading, _ = road.marks["start"]
    rx, rz = road.at_mark("start", 8.0, 0.0)
    respawn = (rx, sy + drive_templates.CAR_RIDE + 0.3, rz)
    hud = obj("DriveHud", template="DriveHud", components=[
        comp("GameplayScript", LevelTime=level["levelTime"], lastCheckPointPosition=list(respawn),
             flashBomb="/FlashBomb", nitrobuttonsound="/NitroSound"),
        comp("ObjectiveDialogScript1", ObjectiveDialog="/DriveHud/ObjectiveDialog"),
    ], children=[
        obj("ObjectiveDialog", template="DriveObjectiveDialog", children=[
            obj("Message", components=[rect(pos=(0, 20), size=(680, 200)),
                                       comp("Text", text=level["objective"], fontSize=32, color="#ffffff",
                                            alignment="MiddleCenter")]),
        ]),
    ])
    cars = []
    for i, (template, slot) in enumerate(zip(CAR_ORDER, CAR_SLOTS)):
        x, z = road.at_mark("start", -CAR_SETBACK, slot)
        cars.append(obj(CAR_NAMES[i], template=template, position=(x, sy + drive_templates.CAR_RIDE, z),
                        rotation=(0, heading, 0)))
    objects = level_services(theme, (sx, sy, sz), heading) + [
        obj("Cars", tag="Cars", children=cars),
        flash_bomb((sx, sy, sz)),
        obj("Course", children=road.pieces + extra),
        road.fall_detector(),
        obj("Scenery", children=road.scenery(seed=n * 7919)),
        hud,
    ]
    return objects


def level_services(theme, start, heading):
    """The objects every driving level holds before its cars: the roster and the vehicle input, the
    sounds the HUD plays, the sky and sun of `theme`, and the follow camera behind `start`."""
    sx, sy, sz = start
    return [
        obj("VehicleManager", components=[
            comp("VehicleStandardInput", cameraminval=5.0, cameramaxval=6.5, drifton="/DriveHud/Hud/Controls/DriftButton/DriftOn"),
            comp("VehicleManager", cameraController="/MainCamera"),
        ]),
        obj("GPSound", components=[comp("AudioSource", clip="drivemusic", playOnAwake=True, loop=True, volume=0.7)]),
        obj("LevelFailsound", components=[comp("AudioSource", clip="levelfailed", playOnAwake=False)]),
        obj("LevelCompleteSound", components=[comp("AudioSource", clip="levelcomplete", playOnAwake=False)]),
        obj("NitroSound", components=[comp("AudioSource", clip="nitro", playOnAwake=False, loop=True)]),
        obj("buttonclick", components=[comp("AudioSource", clip="buttonclick", playOnAwake=False)]),
        obj("Sky", components=[comp("Environment", **theme["sky"])]),
        obj("Sun", rotation=(50, heading - 35, 0), components=[comp("Light", **theme["sun"])]),
        obj("MainCamera", tag="MainCamera", position=(sx, sy + 4, sz - 12), rotation=(12, heading, 0), components=[
            comp("Camera", fieldOfView=60, nearClipPlane=0.3, farClipPlane=900),
            comp("VehicleCameraController", followDistance=6.5, followHeight=2.4),
        ]),
    ]


def flash_bomb(start):
    """The burst a respawn sets off at the car."""
    sx, sy, sz = start
    return obj("FlashBomb", position=(sx, sy + 1, sz), components=[
        comp("ParticleSystem", count=60, color="#fff3a0", size=0.4, lifetime=0.8, speed=8, duration=0.8,
             playOnAwake=False)])


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


# ---- the finish run ----
# A driver on the keyboard (up arrow: race, space: brake, left and right arrows: steer, as the
# HUD's buttons do; several held at once): every 12 frames it looks at the car and picks left,
# right or neither, and race, brake or neither, aiming at a point on the centre line ahead of the
# car and at a speed that suits the bends ahead. The keys it chose replay the same drive.

CHUNK_FRAMES = 12
STRAIGHT_SPEED = 20.0
BEND_SPEED = 13.0
LOOK_AHEAD = 0.7      # seconds of travel to the point the driver aims at
BEND_VIEW = 60        # metres of road the driver looks along for bends


def heading_of(forward):
    return math.degrees(math.atan2(forward[0], forward[2]))


def wrap(a):
    return (a + 180.0) % 360.0 - 180.0


def drive_lines(chunks):
    """Scenario lines that hold the buttons of each chunk for its frames."""
    lines, held = [], set()
    run = 0
    for i, want in enumerate(chunks + [None]):
        if i > 0 and want == chunks[i - 1]:
            run += 1
            continue
        if run:
            lines.append("frames %d" % (run * CHUNK_FRAMES))
        if want is None:
            break
        for b in sorted(held - set(want)):
            lines.append("key up " + b)
        for b in sorted(set(want) - held):
            lines.append("key down " + b)
        held = set(want)
        run = 1
    return lines


def opening(car_index):
    return ["store set SelectedBus int %d" % (car_index + 1), "store set CurrentLevel int 6", "store set totalLevels int 6",
            "scene Level6", "frames 1", "click /DriveHud/ObjectiveDialog/Card/OkButton", "frames 1"]


def run_game(game, lines):
    with tempfile.NamedTemporaryFile("w", suffix=".scn", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        name = f.name
    try:
        return subprocess.run([game, "--scenario", name], capture_output=True, text=True).stdout
    finally:
        os.unlink(name)


def car_state(out):
    values = {}
    for line in out.splitlines():
        if " = " in line:
            k, v = line.split(" = ", 1)
            values[k.split()[0]] = v
    p = [float(v) for v in values["position"].split(",")]
    f = [float(v) for v in values["forward"].split(",")]
    return p, heading_of(f), float(values["speed"]), values.get("text", "")


def choose(line, p, heading, speed, straight=STRAIGHT_SPEED):
    near = min(range(len(line)), key=lambda i: (line[i][0] - p[0]) ** 2 + (line[i][1] - p[2]) ** 2)
    ahead = min(len(line) - 1, near + int(max(10.0, speed * LOOK_AHEAD)))
    want = heading_of((line[ahead][0] - p[0], 0, line[ahead][1] - p[2]))
    err = wrap(want - heading)
    steer = []
    if speed > 6.0 and abs(err) > 4.0:
        steer = ["RightArrow"] if err > 0 else ["LeftArrow"]
    far = min(len(line) - 1, near + BEND_VIEW)
    bend = 0.0
    for i in range(near, far - 2):
        a = heading_of((line[i + 1][0] - line[i][0], 0, line[i + 1][1] - line[i][1]))
        b = heading_of((line[i + 2][0] - line[i + 1][0], 0, line[i + 2][1] - line[i + 1][1]))
        bend += abs(wrap(b - a))
    target = BEND_SPEED if bend > 12.0 else straight
    pedal = ["Space"] if speed > target + 1.0 else (["UpArrow"] if speed < target - 0.5 else [])
    return pedal + steer, near


def drive_to_finish(game, level, car_index, start, straight=STRAIGHT_SPEED):
    """The chunks of keys that take the car from `start` (scenario lines) over the finish line."""
    road, _ = build(level)
    line = road.line
    car = "/Cars/" + CAR_NAMES[car_index]
    chunks = []
    while True:
        out = run_game(game, start + drive_lines(chunks) +
                       ["print position " + car, "print forward " + car, "print speed " + car, "print text LevelEnd"])
        p, heading, speed, level_end = car_state(out)
        if level_end.startswith("Level Complete"):
            return chunks
        stalled = len(chunks) * CHUNK_FRAMES / 60.0 > 10.0 and speed < 1.0
        if len(chunks) * CHUNK_FRAMES / 60.0 > level["levelTime"] or p[1] < -5.0 or stalled:
            raise SystemExit("the driver lost the car at %s after %.1f s" % (p, len(chunks) * CHUNK_FRAMES / 60.0))
        want, _ = choose(line, p, heading, speed, straight)
        chunks.append(want)


def finish_checks(n, level, car, seconds, cash, unlocked):
    return ["expect text LevelEnd == \"Level Complete . . .\"",
            "expect static GameplayScript.totalLifes == 2",
            "expect log-count \"Respawning\" == 0",
            "expect field GameplayScript.currentTime > %d" % int(level["levelTime"] - seconds - 3),
            "expect active /DriveHud/Hud/Controls/RaceButton == false",
            "# Steered off and braked for 3.5 seconds, then the level is complete.",
            "frames 12",
            "expect field VehicleController@%s.steerInput == -1" % car,
            "expect field VehicleController@%s.handbrakeInput == 1" % car,
            "seconds 3.5",
            "expect active /DriveHud/Hud/CompleteDialog == true",
            "expect text /DriveHud/Hud/CompleteDialog/Card/Reward == \"%d\"" % (500 * n),
            "expect store UserCash == %d" % cash,
            "expect store totalLevels == %d" % unlocked,
            "expect timescale == 0"]


def tune(game, n, level, car_index=2):
    car = "/Cars/" + CAR_NAMES[car_index]
    start = opening(car_index)
    chunks = drive_to_finish(game, level, car_index, start)
    seconds = len(chunks) * CHUNK_FRAMES / 60.0
    print("Level%d: the finish after %.1f s of %d" % (n, seconds, level["levelTime"]))
    lines = ["# Level%d driven from the start to the finish line on the physics alone, with the race," % n,
             "# brake and steering keys: written by tools/levels/make_drive_levels.py --tune (the finish",
             "# after %.1f s of the %d allowed). Character %d's car; no life lost; reward and unlock." %
             (seconds, level["levelTime"], car_index + 1)] + start
    lines += ["expect field VehicleManager.m_currentVehicle == " + car, "expect field VehicleStandardInput.target == " + car]
    lines += drive_lines(chunks) + finish_checks(n, level, car, seconds, 500 * n, n + 1)
    write(os.path.join(ROOT, "tests", "scenarios", "level%d_finish.scn" % n), "\n".join(lines) + "\n")


def tune_flow(game):
    """Level5's finish run, its next button into Level6, and Level6 driven to its finish."""
    with open(os.path.join(ROOT, "tests", "scenarios", "level5_finish.scn")) as f:
        run5 = [l for l in f.read().splitlines() if l.strip() and not l.startswith("#")]
    level = LEVELS[6]
    start = run5 + ["click /Canvas/CompleteDialog/NextButton", "frames 60", "expect scene == Level6",
                    "expect store CurrentLevel == 6", "frames 1", "click /DriveHud/ObjectiveDialog/Card/OkButton",
                    "frames 1"]
    # The first character's car meets the bridge's bend too fast at the straights' usual speed.
    chunks = drive_to_finish(game, level, 0, start, straight=STRAIGHT_SPEED - 1.0)
    seconds = len(chunks) * CHUNK_FRAMES / 60.0
    print("Level5 into Level6: the finish after %.1f s" % seconds)
    lines = ["# The whole road from Level5 into Level6: Level5's finish run (level5_finish.scn), its next",
             "# button, and Level6 driven to the finish with the first character's car (the keys from",
             "# tools/levels/make_drive_levels.py --tune). The cash of both levels, and Level7 unlocked."]
    lines += start + ["expect field VehicleStandardInput.target == /Cars/" + CAR_NAMES[0]]
    lines += drive_lines(chunks) + finish_checks(6, level, "/Cars/" + CAR_NAMES[0], seconds, 500 + 3000, 7)
    write(os.path.join(ROOT, "tests", "scenarios", "flow_level5_to_level6.scn"), "\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tune", metavar="GAME", help="also drive each level on this game binary and write its finish run")
    args = parser.parse_args()
    for name, (make, comment) in drive_templates.ALL.items():
        write(os.path.join(ROOT, "scenes", "templates", name + ".json"), object_text(make(), comment))
    for n, level in LEVELS.items():
        write(os.path.join(ROOT, "scenes", "Level%d.json" % n), level_scene(n, level))
    if args.tune:
        for n, level in LEVELS.items():
            tune(os.path.abspath(args.tune), n, level)
        tune_flow(os.path.abspath(args.tune))


if __name__ == "__main__":
    main()
