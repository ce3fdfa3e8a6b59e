#!/usr/bin/env python3
"""Writes the run levels: scenes/Level1.json ... Level5.json and their templates, and with
--tune GAME the finish scenarios tests/scenarios/levelN_finish.scn, timed on the real game.

    python3 tools/levels/make_levels.py                       # scenes and templates
    python3 tools/levels/make_levels.py --tune build/release/bin/game   # and the finish runs
"""

import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import props  # noqa: E402
import templates  # noqa: E402
from course import Leg, build_course, lay_out, TURN_RADIUS, WALL_RISE, WALL_THICK  # noqa: E402
from scenejson import comp, obj, rect, full_rect, scene_text, object_text  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

THEMES = {
    "meadow": {
        "ground": "#5fa845", "ramp": "#74b957", "wall": "#8a6a44", "field": "#6bb04e", "pitFloor": "#4a3a2a",
        "hazard": "#2e86c8", "hazardName": "Water", "hurdle": "#e53935", "hurdlePost": "#f5f5f5", "arch": "#f28c28",
        "tree": "RunTree", "crowns": ["#3f8f3a", "#4fa043", "#2f7a35"], "rocks": ["#8b8b86", "#9a968c"],
        "treeShare": 0.55, "spacing": 7.0,
        "sky": {"skyTop": "#3a7bd5", "skyBottom": "#cfe8ff", "ambient": "#7a8290", "fog": True, "fogColor": "#cfe8ff",
                "fogStart": 70, "fogEnd": 240},
        "sun": {"color": "#fff4dc", "intensity": 1.1},
    },
    "canyon": {
        "ground": "#d9b36c", "ramp": "#e0bd78", "wall": "#a0522d", "field": "#c89a58", "pitFloor": "#5a3a22",
        "hazard": "#2b7bb9", "hazardName": "Water", "hurdle": "#1e88e5", "hurdlePost": "#fdd835", "arch": "#6d4c41",
        "tree": "RunTree", "crowns": ["#7a8f3a", "#8b9a45"], "rocks": ["#b5653a", "#a0522d", "#c07a4a"],
        "treeShare": 0.2, "spacing": 6.0, "groundLook": {"striped": True, "textureScale": [1, 6]},
        "sky": {"skyTop": "#e07b39", "skyBottom": "#ffd9a0", "ambient": "#8a7462", "fog": True, "fogColor": "#f2c890",
                "fogStart": 60, "fogEnd": 200},
        "sun": {"color": "#ffe2b0", "intensity": 1.2},
    },
    "snow": {
        "ground": "#eef3f7", "ramp": "#dde8f0", "wall": "#a9c7d8", "field": "#f4f8fb", "pitFloor": "#5a6a78",
        "hazard": "#1f5f8f", "hazardName": "IceWater", "hurdle": "#8e24aa", "hurdlePost": "#263238", "arch": "#0277bd",
        "tree": "RunPine", "crowns": [], "rocks": ["#9aa8b4", "#7d8a96"],
        "treeShare": 0.6, "spacing": 6.5,
        "sky": {"skyTop": "#8fb3d9", "skyBottom": "#eef4fa", "ambient": "#9aa6b4", "fog": True, "fogColor": "#e6eef6",
                "fogStart": 35, "fogEnd": 150},
        "sun": {"color": "#f4f8ff", "intensity": 0.9},
    },
    "jungle": {
        "ground": "#3d7a2e", "ramp": "#4c8a38", "wall": "#5d6b4a", "field": "#2f6a25", "pitFloor": "#2b2418",
        "hazard": "#3a6b4a", "hazardName": "Swamp", "hurdle": "#ff9800", "hurdlePost": "#4e342e", "arch": "#8d6e63",
        "tree": "RunTree", "crowns": ["#1f5a1c", "#2e7d32", "#1b4d20"], "rocks": ["#5f6b55", "#70786a"],
        "treeShare": 0.75, "spacing": 5.0,
        "sky": {"skyTop": "#4a9a8c", "skyBottom": "#c9e8c8", "ambient": "#5f7a66", "fog": True, "fogColor": "#a9c9a4",
                "fogStart": 30, "fogEnd": 130},
        "sun": {"color": "#f6ffe0", "intensity": 0.9},
    },
    "volcano": {
        "ground": "#3b3535", "ramp": "#4a4040", "wall": "#5a2a20", "field": "#2a2424", "pitFloor": "#1a0f0c",
        "hazard": "#ff5a1f", "hazardName": "Lava", "hurdle": "#ffc107", "hurdlePost": "#212121",
        "arch": "#b71c1c", "tree": "RunTree", "crowns": ["#3a2a22", "#4a3028"], "rocks": ["#2b2222", "#3d2f2a", "#5a3a2a"],
        "treeShare": 0.15, "spacing": 6.0,
        "sky": {"skyTop": "#3a1a1a", "skyBottom": "#b5482a", "ambient": "#6a4a44", "fog": True, "fogColor": "#6a2a1a",
                "fogStart": 30, "fogEnd": 140},
        "sun": {"color": "#ffb08a", "intensity": 0.8},
    },
}

# Each leg: (heading, pieces, features). Pieces run one after the other from s = 0:
# ("flat", length, height), ("ramp", length, from, to), ("gap", length).
# Features: ("start", s), ("hurdle", s) = the hurdle's near face, ("checkpoint", s), ("finish", s).
LEVELS = [
    {
        "name": "Meadow Dash", "theme": "meadow", "width": 8, "levelTime": 23,
        "objective": "Run through the meadow to the finish arch in 23 seconds.\n"
                     "Jump the four hurdles and cross the hill.",
        "legs": [
            (0, [("flat", 52, 0), ("ramp", 7, 0, 1.5), ("flat", 12, 1.5), ("ramp", 7, 1.5, 0), ("flat", 62, 0)],
             [("start", 3), ("hurdle", 18), ("checkpoint", 30), ("hurdle", 44), ("checkpoint", 86), ("hurdle", 100),
              ("hurdle", 116), ("finish", 132)]),
        ],
    },
    {
        "name": "Red Canyon", "theme": "canyon", "width": 7, "levelTime": 24,
        "objective": "Cross the canyon in 24 seconds.\n"
                     "Leap the two river gaps, climb the ledge and jump the five hurdles.",
        "legs": [
            (0, [("flat", 34, 0), ("gap", 3), ("flat", 23, 0), ("ramp", 8, 0, 2), ("flat", 18, 2), ("flat", 32, 0),
                 ("gap", 3.5), ("flat", 34.5, 0)],
             [("start", 3), ("hurdle", 16), ("checkpoint", 27), ("hurdle", 48), ("hurdle", 76), ("checkpoint", 92),
              ("hurdle", 104), ("hurdle", 134), ("finish", 146)]),
        ],
    },
    {
        "name": "Frozen Pass", "theme": "snow", "width": 7, "levelTime": 34,
        "objective": "Race over the frozen pass in 34 seconds.\n"
                     "Eight hurdles, some in pairs, three icy gaps and a high ridge.",
        "legs": [
            (0, [("flat", 40, 0), ("gap", 3.5), ("flat", 26.5, 0), ("ramp", 8, 0, 1.8), ("flat", 14, 1.8), ("gap", 3.5),
                 ("flat", 12.5, 1.8), ("ramp", 8, 1.8, 0), ("flat", 40, 0), ("gap", 4), ("flat", 84, 0)],
             [("start", 3), ("hurdle", 15), ("hurdle", 24), ("checkpoint", 34), ("hurdle", 55), ("checkpoint", 122),
              ("hurdle", 134), ("hurdle", 143), ("checkpoint", 168), ("hurdle", 182), ("hurdle", 200), ("hurdle", 209),
              ("finish", 232)]),
        ],
    },
    {
        "name": "Jungle Bend", "theme": "jungle", "width": 6, "levelTime": 34,
        "objective": "Find the way through the jungle in 34 seconds.\n"
                     "The trail bends right: steer round the corner and leap the three swamps.",
        "legs": [
            (0, [("flat", 34, 0), ("gap", 4), ("flat", 22, 0), ("ramp", 8, 0, 1.6), ("flat", 14, 1.6), ("ramp", 8, 1.6, 0),
                 ("flat", 14, 0)],
             [("start", 3), ("hurdle", 16), ("checkpoint", 26), ("hurdle", 50), ("hurdle", 75)]),
            (90, [("flat", 32, 0), ("gap", 4), ("flat", 32, 0), ("ramp", 8, 0, 2), ("flat", 12, 2), ("gap", 4), ("flat", 8, 2),
                  ("flat", 30, 0)],
             [("checkpoint", 8), ("hurdle", 22), ("hurdle", 48), ("hurdle", 57), ("checkpoint", 104), ("hurdle", 114),
              ("finish", 126)]),
        ],
    },
    {
        "name": "Volcano Run", "theme": "volcano", "width": 6, "levelTime": 39,
        "objective": "Escape the volcano in 39 seconds.\n"
                     "Two bends, four lava gaps and eleven hurdles: no time to waste.",
        "legs": [
            (0, [("flat", 32, 0), ("gap", 4), ("flat", 26, 0), ("ramp", 8, 0, 1.8), ("flat", 14, 1.8), ("gap", 4.5),
                 ("flat", 7.5, 1.8), ("ramp", 8, 1.8, 0), ("flat", 8, 0)],
             [("start", 3), ("hurdle", 14), ("hurdle", 23), ("checkpoint", 42), ("hurdle", 54), ("hurdle", 77)]),
            (90, [("flat", 36, 0), ("gap", 4.5), ("flat", 23.5, 0)],
             [("checkpoint", 6), ("hurdle", 18), ("hurdle", 27), ("hurdle", 52)]),
            (0, [("flat", 14, 0), ("ramp", 8, 0, 2.2), ("flat", 12, 2.2), ("flat", 22, 0), ("gap", 4.5), ("flat", 43.5, 0)],
             [("checkpoint", 6), ("hurdle", 28), ("hurdle", 46), ("hurdle", 72), ("hurdle", 80), ("finish", 96)]),
        ],
    },
]

# The orbit camera starts behind the cat, high enough to see over a side wall when the course turns.
CAMERA_DISTANCE = 8.0
CAMERA_PITCH = 24.0

CAT_ORDER = ("BigCatTiger", "BigCatSnowLeopard", "BigCatPanther", "BigCatLion")
CAT_NAMES = ("Tiger", "SnowLeopard", "Panther", "Lion")


def countdown(seconds):
    whole = int(round(seconds * 1000)) // 1000
    return "%02d : %02d " % (whole // 60 % 60, whole % 60)


def make_legs(level):
    return [Leg(h, pieces, features) for h, pieces, features in level["legs"]]


def hud(level):
    return [
        obj("DragPanel", components=[full_rect(), comp("Image", color="#00000000"), comp("EventTrigger")]),
        # The HUD keeps to the top left corner, clear of the middle where the course ahead shows.
        obj("Hud", components=[full_rect()], children=[
            obj("TimerPlate", components=[rect(anchor_min=(0, 1), pivot=(0, 0.5), pos=(24, -50), size=(220, 70)),
                                          comp("Image", color="#0b1222b0", raycastTarget=False)]),
            obj("Timer", components=[rect(anchor_min=(0, 1), pivot=(0, 0.5), pos=(24, -50), size=(220, 70)),
                                     comp("Text", text=countdown(level["levelTime"]), fontSize=46, color="#ffffff",
                                          alignment="MiddleCenter", bold=True)]),
            obj("Lifes", components=[rect(anchor_min=(0, 1), pivot=(0, 0.5), pos=(30, -118), size=(300, 56)),
                                     comp("Text", text="Lifes: 3", fontSize=38, color="#ffd84a", alignment="MiddleLeft",
                                          bold=True)]),
            obj("LevelName", components=[rect(anchor_min=(0, 1), pivot=(0, 0.5), pos=(30, -162), size=(500, 36)),
                                         comp("Text", text="LEVEL %d  %s" % (level["n"], level["name"].upper()), fontSize=24,
                                              color="#ffffff", alignment="MiddleLeft")]),
        ]),
        obj("Controls", template="RunControls"),
        obj("ObjectiveDialog", template="RunObjectiveDialog", children=[
            obj("Message", components=[rect(pos=(0, 20), size=(680, 200)),
                                       comp("Text", text=level["objective"], fontSize=32, color="#ffffff",
                                            alignment="MiddleCenter")]),
        ]),
        obj("PauseDialog", template="RunPauseDialog"),
        obj("CompleteDialog", template="RunCompleteDialog"),
        obj("FailedDialog", template="RunFailedDialog"),
        obj("TimeUpDialog", template="RunTimeUpDialog"),
        obj("Loading", template="RunLoading"),
    ]


# The new player's flow (tests/scenarios/flow_new_player.scn) sees Level 1 take over 8 frames after
# its button, 48 objects built a frame: this many objects (as counted here) keep a margin for it.
LEVEL1_MOST_OBJECTS = 360


def level_props(level, legs):
    """Moving props beside the course: none has a collider and none stands on the track. Level 1
    goes without the cart, the walkers and the second fan, to load in the frames its flow allows."""
    first, last = legs[0], legs[-1]
    w = level["width"]
    outside = w / 2 + WALL_THICK
    start_s = next(f[1] for f in first.features if f[0] == "start")
    finish_s = next(f[1] for f in last.features if f[0] == "finish")
    # Path guides along the tops of the walls at the start, scrolling the way to go.
    out = [props.path_arrow("StartGuide" + label, first.at(start_s + 6, side * (w / 2 + WALL_THICK / 2), WALL_RISE + 0.02),
                            heading=first.heading, length=8, width=0.4, path="/Props/StartGuide" + label)
           for side, label in ((-1, "Left"), (1, "Right"))]
    out += [
        props.sign("LevelSign", first.at(start_s + 10, -(outside + 3), 0), "LEVEL %d" % level["n"]),
        props.fan("FanRight", last.at(finish_s - 6, outside + 2.5, 0), heading=last.heading + 180, color="#f5b041"),
        props.flag("FlagLeft", last.at(finish_s, -(outside + 1.2), 0)),
        props.flag("FlagRight", last.at(finish_s, outside + 1.2, 0), color="#e74c3c"),
        props.windmill("Windmill", first.at(first.length * 0.5, outside + 12, 0), heading=first.heading - 90),
    ]
    if level["n"] == 1:
        return out
    out += [
        props.fan("FanLeft", last.at(finish_s - 6, -(outside + 2.5), 0), heading=last.heading + 180),
        props.cart("Cart", first.at(first.length * 0.3, -(outside + 6), 0), heading=first.heading, path="/Props/Cart"),
        props.walker("Walkers", [first.at(s, x, 0) for s, x in ((20, outside + 5), (30, outside + 9), (40, outside + 5),
                                                                 (30, outside + 3))], path="/Props/Walkers"),
    ]
    # On the far wall of every bend, a guide scrolling the way the course turns.
    for i in range(len(legs) - 1):
        leg, nxt = legs[i], legs[i + 1]
        out.append(props.path_arrow("BendGuide%d" % (i + 1), leg.at(leg.length + w - 0.03, 0, leg.end_height() + 1.0),
                                    heading=nxt.heading, length=w * 0.8, width=0.6, tilt=90,
                                    path="/Props/BendGuide%d" % (i + 1)))
    return out


def count_objects(objects):
    """Objects a scene builds, template children included."""
    def one(o):
        n = 1 + sum(one(k) for k in o.get("children", []))
        if "template" in o and o["template"] in templates.ALL:
            n += sum(one(k) for k in templates.ALL[o["template"]][0]().get("children", []))
        return n
    return sum(one(o) for o in objects)


def level_scene(level):
    theme = THEMES[level["theme"]]
    legs = make_legs(level)
    b = build_course(legs, theme, level["width"], seed=level["n"] * 7919)
    first = legs[0]
    start_s = next(f[1] for f in first.features if f[0] == "start")
    start = first.at(start_s, 0, first.height(start_s))
    manager = comp(
        "GameManager",
        players=["/Players/" + n for n in CAT_NAMES],
        mainCamera="/MainCamera",
        pausePanel="/Canvas/PauseDialog",
        levelCompleteDialog="/Canvas/CompleteDialog",
        levelFailedDialog="/Canvas/FailedDialog",
        TimesupDialouge="/Canvas/TimeUpDialog",
        ObjectiveDlg="/Canvas/ObjectiveDialog",
        Partical="RunCheckpointBurst",
        loading="/Canvas/Loading",
        gamePlayControls="/Canvas/Controls",
        gamePlayAudioSource="/Music",
        effectAudioSource="/Effects",
        levelCompleteClip="levelcomplete",
        levelFailedClip="levelfailed",
        roarClip="roar",
        checkPointClip="checkpoint",
        timeText="/Canvas/Hud/Timer",
        levelCompleteEarnigText="/Canvas/CompleteDialog/Reward",
        totalLifesText="/Canvas/Hud/Lifes",
        levelTime=level["levelTime"],
    )
    camera_pos = first.at(start_s - CAMERA_DISTANCE * math.cos(math.radians(CAMERA_PITCH)), 0,
                          CAMERA_DISTANCE * math.sin(math.radians(CAMERA_PITCH)))
    objects = [
        obj("GameManager", components=[manager, comp("test"), comp("BackKey", buttons=[
            "/Canvas/PauseDialog/ResumeButton", "/Canvas/ObjectiveDialog/OkButton", "/Canvas/Controls/PauseButton"])]),
        obj("Music", components=[comp("AudioSource", clip="runmusic", playOnAwake=True, loop=True, volume=0.7)]),
        obj("Effects", components=[comp("AudioSource", playOnAwake=False, loop=False, volume=1.0)]),
        obj("buttonclick", components=[comp("AudioSource", clip="buttonclick", playOnAwake=False, loop=False, volume=1.0)]),
        obj("Sky", components=[comp("Environment", **theme["sky"])]),
        obj("Sun", rotation=(50, first.heading - 35, 0), components=[comp("Light", **theme["sun"])]),
        obj("MainCamera", tag="MainCamera", position=camera_pos, rotation=(CAMERA_PITCH, first.heading, 0), components=[
            comp("Camera", fieldOfView=60, nearClipPlane=0.3, farClipPlane=400),
            comp("MouseOrbitScript", eventTrigger="/Canvas/DragPanel", distance=CAMERA_DISTANCE, lerpSpeed=15),
        ]),
        obj("Players", children=[
            obj(name, template=t, position=start, rotation=(0, first.heading, 0)) for name, t in zip(CAT_NAMES, CAT_ORDER)
        ]),
        obj("Course", children=b.course),
        obj("Hazards", children=b.hazards),
        obj("Scenery", children=b.scenery),
        obj("Props", children=level_props(level, legs)),
        obj("Canvas", template="RunCanvas", children=hud(level)),
    ]
    if level["n"] == 1:
        assert count_objects(objects) <= LEVEL1_MOST_OBJECTS, count_objects(objects)
    comment = ("Level %d, %s: written by tools/levels/make_levels.py (edit the course there).\n"
               "See docs/levels.md for the layout." % (level["n"], level["name"]))
    return scene_text("Level%d" % level["n"], objects, comment)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def write_scenes():
    for name, (make, comment) in templates.ALL.items():
        write(os.path.join(ROOT, "scenes", "templates", name + ".json"), object_text(make(), comment))
    for i, level in enumerate(LEVELS):
        level["n"] = i + 1
        write(os.path.join(ROOT, "scenes", "Level%d.json" % level["n"]), level_scene(level))


# ---- the finish runs ----

def finish_events(level):
    """The moments the runner acts, in course order: (leg, the capsule centre's distance along it,
    "jump" or "turn", what is jumped or the turn's side: 1 right, -1 left)."""
    legs = make_legs(level)
    events = []
    for i, leg in enumerate(legs):
        s = 0.0
        for p in leg.pieces:
            if p[0] == "gap":
                events.append((i, s - 1.0, "jump", "gap of %g m" % p[1]))
            s += p[1]
        for f in leg.features:
            if f[0] == "hurdle":
                events.append((i, f[1] - 3.0, "jump", "hurdle at %g m" % f[1]))
        if i + 1 < len(legs):
            turn = 1 if (legs[i + 1].heading - leg.heading) % 360 == 90 else -1
            events.append((i, leg.length + level["width"] / 2 - TURN_RADIUS, "turn", turn))
    events.sort(key=lambda e: (e[0], e[1]))
    return legs, events


# The on-screen stick as the player holds it: its centre in screen pixels (1280x720, y down) and
# the pointer offset of a full deflection. The stick writes the touch axes every frame, so the runs
# steer through it rather than through the axes themselves.
STICK = "/Canvas/Controls/Joystick"
STICK_X, STICK_Y, STICK_RANGE = 200, 530, 80


def header(level):
    n = level["n"]
    return [
        "store set SelectedBus int 1",
        "store set CurrentLevel int %d" % n,
        "store set totalLevels int %d" % n,
        "scene Level%d" % n,
        "frames 1",
        "click /Canvas/ObjectiveDialog/OkButton",
        "pointer down %s %d %d" % (STICK, STICK_X, STICK_Y - STICK_RANGE),
        "button down Sprint",
    ]


def run_game(game, lines):
    with tempfile.NamedTemporaryFile("w", suffix=".scn", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        path = f.name
    try:
        out = subprocess.run([game, "--scenario", path], capture_output=True, text=True, timeout=600)
    finally:
        os.unlink(path)
    return out.stdout + out.stderr


POS = re.compile(r"^position @CharacterControllerScript = (\S+),(\S+),(\S+)$", re.M)


def progress(leg, p):
    d = leg.direction()
    return (p[0] - leg.origin[0]) * d[0] + (p[2] - leg.origin[1]) * d[1]


def tune(game, level):
    legs, events = finish_events(level)
    lay_out(legs, level["width"])
    lines = header(level)
    script = list(lines)
    for leg_index, target, action, detail in events:
        probe = lines + ["frames 1", "print position @CharacterControllerScript"] * 1500
        out = run_game(game, probe)
        found = None
        for k, m in enumerate(POS.finditer(out)):
            p = tuple(float(m.group(i)) for i in (1, 2, 3))
            if progress(legs[leg_index], p) >= target:
                found = k
                break
        if found is None:
            partial = os.path.join(tempfile.gettempdir(), "level%d_partial.scn" % level["n"])
            write(partial, "\n".join(lines) + "\n")
            raise SystemExit("level %d: the runner never reached %s (the run so far: %s)" % (level["n"], detail, partial))
        wait = ["frames %d" % found] if found else []
        if action == "jump":
            act = ["button down Jump", "frames 3", "button up Jump"]
            script += ["", "# jump: %s" % detail] + wait + act
        else:
            aside = STICK_X + detail * STICK_RANGE
            act = ["pointer down %s %d %d" % (STICK, aside, STICK_Y - STICK_RANGE), "frames 60",
                   "pointer drag %s %d %d" % (STICK, STICK_X, STICK_Y - STICK_RANGE),
                   "pointer down /Canvas/DragPanel 640 360", "pointer drag /Canvas/DragPanel 660 360",
                   "device-axis \"Mouse X\" %d" % detail, "frames 18", "device-axis \"Mouse X\" 0",
                   "pointer up /Canvas/DragPanel 660 360"]
            script += ["", "# the course turns %s: the stick to the side turns the cat 90 degrees in a second," % ("right" if detail > 0 else "left"),
                       "# then a drag on the screen swings the camera round behind it (5 degrees a frame)"] + wait + act
        lines = lines + wait + act
    # Run on to the finish.
    probe = lines + ["frames 1", "print field GameManager.isGameOver"] * 900
    out = run_game(game, probe)
    over = re.findall(r"^field GameManager.isGameOver = (\S+)$", out, re.M)
    if "true" not in over:
        raise SystemExit("level %d: the runner never finished\n%s" % (level["n"], out[-3000:]))
    to_finish = over.index("true") + 1
    measure = run_game(game, lines + ["frames %d" % to_finish, "print field GameManager.levelTime",
                                      "print field GameManager.totalLifes"])
    left = float(re.search(r"^field GameManager.levelTime = (\S+)$", measure, re.M).group(1))
    lifes = re.search(r"^field GameManager.totalLifes = (\S+)$", measure, re.M).group(1)
    used = level["levelTime"] - left
    n = level["n"]
    script += ["", "# on to the finish", "frames %d" % (to_finish + 30)]
    script += [
        "",
        "expect field GameManager.isGameOver == true",
        "expect field GameManager.totalLifes == 3",
        "expect store totalLevels == %d" % (n + 1),
        "expect store UserCash == 500",
        "expect active GameManager.levelCompleteDialog == true",
        "expect text /Canvas/CompleteDialog/Reward == \"500\"",
        "expect field GameManager.levelTime > 3",
    ]
    if len(legs) > 1:
        script.append("expect euler /MainCamera ~ %g,%g,0 within 0.5" % (CAMERA_PITCH, legs[-1].heading % 360))
    checkpoints = sum(1 for leg in legs for f in leg.features if f[0] == "checkpoint")
    script += ["expect self-active /Course/Checkpoint%d == false" % (k + 1) for k in range(checkpoints)]
    head = [
        "# Level %d (%s) run from the start to the finish arch on the physics alone: stick forward," % (n, level["name"]),
        "# sprint held, a jump before every hurdle and gap%s." % (" and the stick to the side in the bends" if len(legs) > 1 else ""),
        "# The waits come from tools/levels/make_levels.py --tune; the run takes %.1f s of the %g s limit." % (used, level["levelTime"]),
    ]
    write(os.path.join(ROOT, "tests", "scenarios", "level%d_finish.scn" % n), "\n".join(head + script) + "\n")
    print("Level%d: finished in %.2f s of %g (%.2f s left), lives %s" % (n, used, level["levelTime"], left, lifes))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tune", metavar="GAME", help="time the finish scenarios on this game executable")
    ap.add_argument("--level", type=int, help="only this level (with --tune)")
    args = ap.parse_args()
    write_scenes()
    if args.tune:
        for level in LEVELS:
            if args.level and level["n"] != args.level:
                continue
            tune(os.path.abspath(args.tune), level)


if __name__ == "__main__":
    main()
