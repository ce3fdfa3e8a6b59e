#!/usr/bin/env python3
"""Writes the stunt levels scenes/Level7.json to Level10.json on the drive-level layout, and with
--tune GAME their scenarios, driven on the real game: the finish run (tests/scenarios/levelN_finish.scn),
the pickup swap (levelN_pickup.scn) and the falls with the revive (levelN_falls.scn).

    python3 tools/levels/make_stunt_levels.py                                  # scenes
    python3 tools/levels/make_stunt_levels.py --tune build/release/bin/game    # and the scenarios
    python3 tools/levels/make_stunt_levels.py --tune build/release/bin/game --only 8
"""

import argparse
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import drive_templates  # noqa: E402
import make_drive_levels as drive  # noqa: E402
import props  # noqa: E402
from make_drive_levels import CHUNK_FRAMES, heading_of, wrap, write  # noqa: E402
from scenejson import call, comp, obj, rect, full_rect, scene_text  # noqa: E402
from stunt_course import StuntRoad  # noqa: E402

ROOT = drive.ROOT

THEMES = {
    "canyon": {
        "road": "#5b4a42", "plaza": "#6a5449", "kerb": "#f5f0e6", "ramp": "#ffb300", "arch": "#e64a19",
        "water": "#b86b3c", "pillar": "#a0522d", "isles": ["#c1440e", "#d9773b", "#8d3b1c"],
        "gate": "#ffd54f", "glow": "#fff59d", "pickup": "#26c6da",
        "sky": {"skyTop": "#f57c00", "skyBottom": "#ffe0b2", "ambient": "#8a6a5a", "fog": True, "fogColor": "#ffe0b2",
                "fogStart": 140, "fogEnd": 560},
        "sun": {"color": "#ffe2b8", "intensity": 1.15},
    },
    "neon": {
        "road": "#23213a", "plaza": "#2d2a4a", "kerb": "#ff2bd6", "ramp": "#00e5ff", "arch": "#ff2bd6",
        "water": "#120f24", "pillar": "#3c3670", "isles": ["#5e35b1", "#3949ab", "#00897b"],
        "gate": "#00e5ff", "glow": "#b388ff", "pickup": "#ffea00",
        "sky": {"skyTop": "#0b0630", "skyBottom": "#5b2a86", "ambient": "#5a5680", "fog": True, "fogColor": "#3a1f63",
                "fogStart": 110, "fogEnd": 480},
        "sun": {"color": "#c9b8ff", "intensity": 0.9},
    },
    "glacier": {
        "road": "#56687a", "plaza": "#64798c", "kerb": "#1565c0", "ramp": "#e53935", "arch": "#1e88e5",
        "water": "#cfe8f7", "pillar": "#b0c4d4", "isles": ["#ffffff", "#e3f2fd", "#b3e5fc"],
        "gate": "#ff7043", "glow": "#ffccbc", "pickup": "#7c4dff",
        "sky": {"skyTop": "#4f8fc9", "skyBottom": "#f2f8ff", "ambient": "#8ea0b4", "fog": True, "fogColor": "#f2f8ff",
                "fogStart": 120, "fogEnd": 520},
        "sun": {"color": "#ffffff", "intensity": 1.2},
    },
    "volcano": {
        "road": "#2e2b2b", "plaza": "#3a3535", "kerb": "#ffca28", "ramp": "#ff6f00", "arch": "#d50000",
        "water": "#ff3d00", "pillar": "#4e342e", "isles": ["#212121", "#3e2723", "#5d4037"],
        "gate": "#ffca28", "glow": "#ffe082", "pickup": "#00e676",
        "sky": {"skyTop": "#1a0a05", "skyBottom": "#b33a12", "ambient": "#6a4a40", "fog": True, "fogColor": "#7a2a10",
                "fogStart": 100, "fogEnd": 460},
        "sun": {"color": "#ffb38a", "intensity": 1.0},
    },
}

# Course pieces as in make_drive_levels, and: ("pace", m/s) the speed the finish driver aims at
# from here, ("narrow", width), ("kicker", length, rise, gap, drop), ("checkpoint",), ("pickup",).
LEVELS = {
    7: {
        "name": "Canyon Jumps", "theme": "canyon", "width": 12, "levelTime": 75,
        "objective": "Jump the canyon gaps and reach the finish in 75 seconds.\n"
                     "Hit the ramps at speed; the blue crystal swaps your car!",
        "course": [
            ("plaza", 30, 30), ("mark", "start"), ("pace", 22), ("straight", 60), ("kicker", 12, 2.0, 7, 0.5),
            ("pace", 18), ("straight", 45), ("pace", 14), ("curve", 45, 90), ("pace", 18), ("straight", 20),
            ("pickup",), ("pace", 22), ("straight", 50), ("kicker", 12, 2.0, 8, 0.5), ("pace", 16),
            ("straight", 40), ("finish", 0), ("plaza", 40, 40),
        ],
    },
    8: {
        "name": "Neon Night", "theme": "neon", "width": 11, "levelTime": 90,
        "objective": "Three jumps over the night city, a bend between each.\n"
                     "Boost with nitro before the ramps to clear the gaps!",
        "course": [
            ("plaza", 30, 30), ("mark", "start"), ("pace", 22), ("straight", 60), ("kicker", 12, 2.2, 9, 0.8),
            ("straight", 40), ("pace", 16), ("straight", 25), ("pace", 14), ("curve", 55, -90), ("pace", 18), ("straight", 25),
            ("pickup",), ("pace", 23), ("straight", 60), ("kicker", 12, 2.4, 10, 1.0), ("straight", 20), ("pace", 16),
            ("straight", 25),
            ("pace", 14), ("curve", 45, 90), ("pace", 23), ("straight", 60), ("kicker", 12, 2.4, 10, 1.0),
            ("straight", 20), ("pace", 16), ("straight", 30), ("finish", 0), ("plaza", 40, 40),
        ],
    },
    9: {
        "name": "Glacier Trial", "theme": "glacier", "width": 10.5, "levelTime": 150, "trialTime": 25,
        "objective": "Time trial: every checkpoint ring adds 15 seconds.\n"
                     "Missed a jump? REWIND takes you back along your path.",
        "course": [
            ("plaza", 30, 30), ("mark", "start"), ("pace", 22), ("straight", 45), ("checkpoint",), ("straight", 25),
            ("kicker", 12, 2.4, 11, 1.0), ("straight", 20), ("pace", 18), ("straight", 25), ("checkpoint",), ("pace", 14),
            ("curve", 40, 90), ("pace", 18), ("straight", 25), ("pickup",), ("pace", 24), ("straight", 60),
            ("kicker", 14, 2.8, 12, 1.2), ("straight", 20), ("pace", 16), ("straight", 25), ("checkpoint",),
            ("pace", 14), ("curve", 40, -90), ("pace", 20), ("straight", 50), ("finish", 0), ("plaza", 40, 40),
        ],
    },
    10: {
        "name": "Volcano Trial", "theme": "volcano", "width": 10, "levelTime": 180, "trialTime": 30,
        "objective": "The last trial, over the lava: four rings, four big jumps.\n"
                     "Each ring adds 15 seconds; REWIND when a jump goes wrong.",
        "course": [
            ("plaza", 30, 30), ("mark", "start"), ("pace", 23), ("straight", 50), ("checkpoint",), ("straight", 25),
            ("kicker", 12, 2.6, 12, 1.0), ("straight", 20), ("pace", 18), ("straight", 25), ("checkpoint",), ("pace", 14),
            ("curve", 40, -90), ("pace", 18), ("straight", 25), ("pickup",), ("pace", 24), ("straight", 60),
            ("kicker", 14, 2.8, 13, 1.2), ("straight", 20), ("pace", 18), ("straight", 25), ("checkpoint",), ("pace", 14),
            ("curve", 40, 90), ("pace", 24), ("straight", 60), ("kicker", 14, 3.0, 14, 1.4), ("straight", 20),
            ("pace", 16), ("straight", 25), ("checkpoint",), ("pace", 14), ("curve", 40, 90), ("pace", 20), ("straight", 45),
            ("finish", 0), ("plaza", 40, 40),
        ],
    },
}


def build(level):
    road = StuntRoad(THEMES[level["theme"]], level["width"])
    extra = []
    for piece in level["course"]:
        kind, args = piece[0], piece[1:]
        if kind == "finish":
            extra.append(road.finish(*args))
        elif kind == "pace":
            road.pace = args[0]
        elif kind in ("plaza", "straight", "curve", "ramp", "mark", "narrow", "kicker", "checkpoint", "pickup"):
            getattr(road, kind)(*args)
        else:
            raise ValueError("unknown course piece %r" % (kind,))
    return road, extra


def trial(level):
    return "trialTime" in level


def rewind_button():
    return obj("RewindButton", components=[
        rect(anchor_min=(1, 0), pos=(-420, 220), size=(120, 80)),
        comp("Image", color="#00897bd0"),
        comp("Button", onClick=[call("startReverse", target="/Rewind", component="TimeLord")]),
    ], children=[obj("Label", components=[full_rect(), comp("Text", text="REWIND", fontSize=24, color="#ffffff",
                                                              alignment="MiddleCenter", bold=True)])])


def along(mark, ahead, across):
    """The point `ahead` metres along a course mark's heading and `across` to its right."""
    x, y, z, heading = mark[:4]
    h = math.radians(heading)
    return (x + ahead * math.sin(h) + across * math.cos(h), y, z + ahead * math.cos(h) - across * math.sin(h))


def level_props(n, level, road):
    """Moving props on the start and finish plazas, off the road: none has a collider, none draws
    on the game's random numbers, so the course plays as before."""
    start, finish = road.marks["start"], road.marks["finish"]
    side = level["width"] / 2 + 4
    colors = THEMES[level["theme"]]
    return obj("Props", children=[
        props.sign("LevelSign", along(start, -12, -side), "LEVEL %d" % n),
        props.fan("FanLeft", along(start, -6, -side), heading=start[3], color=colors["gate"]),
        props.fan("FanRight", along(start, -6, side), heading=start[3], color=colors["gate"]),
        props.flag("FlagLeft", along(finish, 8, -side), color=colors["arch"]),
        props.flag("FlagRight", along(finish, 8, side)),
    ])


def level_scene(n, level):
    road, extra = build(level)
    objects = drive.level_objects(n, level, road, extra)
    objects.append(level_props(n, level, road))
    by_name = {o["name"]: o for o in objects}
    for car in by_name["Cars"]["children"]:
        car["components"] = [comp("RigidbodyPause")]
    by_name["Course"]["children"] += road.extras
    if trial(level):
        objects.append(obj("Rewind", components=[comp("TimeLord")]))
        objects.append(obj("checkpoints", children=road.checkpoints))
        by_name["MainCamera"]["children"] = [obj("TimeTrial", position=(0, 2.3, 9), components=[
            comp("TextMesh", text="", color="#ffffff", characterSize=0.9, bold=True),
            comp("TimeTrialScript", leveltime=level["trialTime"]),
        ])]
        by_name["DriveHud"]["children"].insert(0, rewind_button())
    comment = ("Level %d, %s: written by tools/levels/make_stunt_levels.py (edit the course there).\n"
               "See docs/stuntlevels.md for the layout." % (n, level["name"]))
    return scene_text("Level%d" % n, objects, comment)


# ---- the scenarios, driven on the game ----
# The finish driver of make_drive_levels, with nitro (the HUD's button, held by a pointer) on the
# way to the jumps and the pace the course asks for: it aims at the centre line ahead and brakes
# for the bends and for slower stretches ahead.

CAR_INDEX = 2
NITRO = "/DriveHud/Hud/Controls/NitroButton"
DRIVEN = "VehicleStandardInput.target"
BEND_SPEED = 13.0
BRAKING = 6.0          # m/s² the driver counts on when it brakes for a slower stretch ahead


def drive_lines(chunks):
    """Scenario lines that hold the keys and the nitro button of each chunk for its frames."""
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
        want = set(want)
        frames_used = 0
        if "Nitro" in held and "Nitro" not in want:
            lines.append("pointer up %s 1170 380" % NITRO)
            if "UpArrow" in held and "UpArrow" in want:
                # Letting go of nitro lets go of the race input too; the race key is pressed anew.
                lines += ["key up UpArrow", "frames 1"]
                held.discard("UpArrow")
                frames_used = 1
        elif "Nitro" in want and "Nitro" not in held:
            lines.append("pointer down %s 1170 380" % NITRO)
        for b in sorted((held - want) - {"Nitro"}):
            lines.append("key up " + b)
        for b in sorted((want - held) - {"Nitro"}):
            lines.append("key down " + b)
        held = want
        if frames_used:
            lines.append("frames %d" % (CHUNK_FRAMES - frames_used))
            run = 0
        else:
            run = 1
    return lines


def opening(n):
    return ["store set SelectedBus int %d" % (CAR_INDEX + 1), "store set CurrentLevel int %d" % n,
            "store set totalLevels int %d" % n, "store set UserCash int 0", "scene Level%d" % n, "frames 1",
            "click /DriveHud/ObjectiveDialog/Card/OkButton", "frames 1"]


def state(out):
    values = {}
    for line in out.splitlines():
        if " = " in line:
            k, v = line.split(" = ", 1)
            values[" ".join(k.split()[:2])] = v
    p = [float(v) for v in values["position " + DRIVEN].split(",")]
    f = [float(v) for v in values["forward " + DRIVEN].split(",")]
    return {"p": p, "heading": heading_of(f), "speed": float(values["speed " + DRIVEN]),
            "end": values.get("text LevelEnd", ""), "swaps": int(values.get("log-count \"Transforming\"", "0")),
            "fill": float(values.get("fill /DriveHud/Hud/NitroBar/Fill", "0"))}


def choose(road, s, last):
    line, p, speed = road.line, s["p"], s["speed"]
    near = min(range(len(line)), key=lambda i: (line[i][0] - p[0]) ** 2 + (line[i][1] - p[2]) ** 2)
    ahead = min(len(line) - 1, near + int(max(8.0, speed * 0.7)))
    err = wrap(heading_of((line[ahead][0] - p[0], 0, line[ahead][1] - p[2])) - s["heading"])
    on_jump = any(road.jumps[near:near + int(speed * 0.8) + 1])
    steer = []
    if speed > 4.0 and abs(err) > (6.0 if on_jump else 3.0):
        steer = ["RightArrow"] if err > 0 else ["LeftArrow"]
    view = min(len(line) - 1, near + 50)
    bend = 0.0
    for i in range(near, view - 2):
        a = heading_of((line[i + 1][0] - line[i][0], 0, line[i + 1][1] - line[i][1]))
        b = heading_of((line[i + 2][0] - line[i + 1][0], 0, line[i + 2][1] - line[i + 1][1]))
        bend += abs(wrap(b - a))
    # The fastest speed from which the car can still slow to each pace ahead in time.
    target = min(math.sqrt(road.paces[i] ** 2 + 2 * BRAKING * (i - near))
                 for i in range(near, min(len(line), near + 60)))
    if bend > 12.0:
        target = min(target, BEND_SPEED)
    if on_jump:
        target = road.paces[near]
    if speed > target + 1.5 and not on_jump:
        # Braking in pulses and steering little meanwhile keeps the car from spinning.
        if "Space" in last and speed < target + 6.0:
            return steer
        return ["Space"] + (steer if abs(err) > 8.0 else [])
    if speed < target - 0.5:
        if target >= 20.0 and speed < target - 2.0 and s["fill"] > 0.15 and not steer:
            return ["Nitro", "UpArrow"]
        return ["UpArrow"] + steer
    return steer


def probe(n):
    return ["print position " + DRIVEN, "print forward " + DRIVEN, "print speed " + DRIVEN, "print text LevelEnd",
            "print log-count \"Transforming\"", "print fill /DriveHud/Hud/NitroBar/Fill"]


def tune(game, n, level):
    road, _ = build(level)
    limit = level["trialTime"] + 15 * len(road.checkpoints) if trial(level) else level["levelTime"]
    chunks, swap_at, trace = [], None, []
    while True:
        s = state(drive.run_game(game, opening(n) + drive_lines(chunks) + probe(n)))
        if s["end"].startswith("Level Complete"):
            break
        seconds = len(chunks) * CHUNK_FRAMES / 60.0
        if swap_at is None and s["swaps"]:
            swap_at = len(chunks)
        trace.append((round(seconds, 1), [round(c, 1) for c in s["p"]], round(s["speed"], 1), chunks[-1:]))
        stalled = len(trace) > 5 and all(t[2] < 1.0 for t in trace[-5:])
        if seconds > limit or s["p"][1] < road.lowest - 6.0 or stalled:
            for t in trace[-25:]:
                print(*t)
            raise SystemExit("Level%d: the driver lost the car at %s after %.1f s" % (n, s["p"], seconds))
        chunks.append(choose(road, s, chunks[-1] if chunks else []))
    seconds = len(chunks) * CHUNK_FRAMES / 60.0
    print("Level%d: the finish after %.1f s of %d" % (n, seconds, limit))
    write_finish(n, level, road, chunks, seconds, limit)
    pickup = next(o for o in road.extras if o["name"] == "Pickup1")["position"]
    write_pickup(n, chunks[:swap_at + 2], pickup)
    x, z = road.at_mark("start", 8.0, 0.0)
    write_falls(n, (x, road.marks["start"][1] + drive_templates.CAR_RIDE, z))


def write_finish(n, level, road, chunks, seconds, limit):
    car = "/Cars/" + drive.CAR_NAMES[CAR_INDEX]
    lines = ["# Level%d driven from the start to the finish line on the physics alone, with the race," % n,
             "# brake, steering and nitro inputs: written by tools/levels/make_stunt_levels.py --tune (the",
             "# finish after %.1f s of the %d allowed). Every jump cleared, no life lost; reward and unlock." %
             (seconds, limit)] + opening(n)
    lines += ["expect field VehicleManager.m_currentVehicle == " + car]
    lines += drive_lines(chunks)
    lines += ["expect text LevelEnd == \"Level Complete . . .\"",
              "expect static GameplayScript.totalLifes == 2",
              "expect log-count \"Respawning\" == 0",
              "expect log-count \"Transforming\" >= 1",
              "expect field GameplayScript.currentTime > %d" % int(level["levelTime"] - seconds - 3)]
    lines += ["# Every jump taken through its stunt volume."]
    lines += ["expect enabled BoxCollider@/Course/%s == false" % o["name"] for o in road.extras
              if o["name"].startswith("Stunt")]
    if trial(level):
        lines += ["# Every checkpoint passed, each adding 15 seconds to the time trial.",
                  "expect children checkpoints == 0",
                  "expect static TimeTrialScript.currenttime > %d" % int(level["trialTime"] + 15 * len(road.checkpoints)
                                                                         - seconds - 3),
                  "expect field TimeTrialScript.iscurrenttime == true"]
    lines += ["seconds 3.6",
              "expect active /DriveHud/Hud/CompleteDialog == true",
              "expect text /DriveHud/Hud/CompleteDialog/Card/Reward == \"%d\"" % (500 * n),
              "expect store UserCash == %d" % (500 * n),
              "expect store totalLevels == %d" % (n + 1),
              "expect timescale == 0"]
    write(os.path.join(ROOT, "tests", "scenarios", "level%d_finish.scn" % n), "\n".join(lines) + "\n")


def vec_text(v):
    return ",".join("%g" % round(c, 3) for c in v)


def write_pickup(n, chunks, pickup):
    car = "/Cars/" + drive.CAR_NAMES[CAR_INDEX]
    lines = ["# Level%d: the finish run as far as the transform pickup: the car driving through it is" % n,
             "# swapped for another one of the roster, standing where it was and driving on; a fall now",
             "# brings the new car back to the pickup. Written by tools/levels/make_stunt_levels.py --tune."]
    lines += opening(n) + drive_lines(chunks)
    lines += ["expect log-count \"Transforming\" == 1",
              "expect active /Course/Pickup1 == false",
              "expect active %s == false" % car,
              "expect field VehicleStandardInput.target != %s" % car,
              "expect field VehicleCameraController.target != %s" % car,
              "expect field GameplayScript.lastCheckPointPosition ~ %s within 0.01" % vec_text(pickup),
              "expect speed VehicleStandardInput.target > 5"]
    write(os.path.join(ROOT, "tests", "scenarios", "level%d_pickup.scn" % n), "\n".join(lines) + "\n")


def write_falls(n, respawn):
    lines = ["# Level%d left on purpose, through the keyboard alone: two falls cost the two lives, the" % n,
             "# third offers the revive, and taking it puts the car back on the course, free to drive;",
             "# the fall after the revive fails the level. Written by tools/levels/make_stunt_levels.py."]
    lines += opening(n)
    for k in range(3):
        lines += ["key down UpArrow", "key down %s" % ("RightArrow" if k % 2 == 0 else "LeftArrow"), "seconds 3",
                  "key up RightArrow", "key up LeftArrow", "key up UpArrow", "seconds 3"]
        if k < 2:
            lines += ["expect log-count \"Respawning\" == %d" % (k + 1),
                      "expect static GameplayScript.totalLifes == %d" % (1 - k)]
    lines += ["expect active /DriveHud/Hud/ReviveDialog == true",
              "expect kinematic VehicleStandardInput.target == true",
              "click /DriveHud/Hud/ReviveDialog/Card/YesButton",
              "expect log-count \"Respawning\" == 3",
              "expect active /DriveHud/Hud/ReviveDialog == false",
              "expect kinematic VehicleStandardInput.target == false",
              "seconds 0.5",
              "expect position VehicleStandardInput.target ~ %s within 0.4" % vec_text(respawn),
              "expect up VehicleStandardInput.target ~ 0,1,0 within 0.05",
              "key down UpArrow", "key down RightArrow", "seconds 3", "key up RightArrow", "key up UpArrow",
              "seconds 3",
              "expect active /DriveHud/Hud/FailDialog == true",
              "expect store UserCash == 0",
              "expect store totalLevels == %d" % n]
    write(os.path.join(ROOT, "tests", "scenarios", "level%d_falls.scn" % n), "\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tune", metavar="GAME", help="also drive each level on this game binary and write its scenarios")
    parser.add_argument("--only", type=int, help="write and tune this level only")
    args = parser.parse_args()
    drive.THEMES.update(THEMES)
    for n, level in LEVELS.items():
        if args.only in (None, n):
            write(os.path.join(ROOT, "scenes", "Level%d.json" % n), level_scene(n, level))
    if args.tune:
        for n, level in LEVELS.items():
            if args.only in (None, n):
                tune(os.path.abspath(args.tune), n, level)


if __name__ == "__main__":
    main()
