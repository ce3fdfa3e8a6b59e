#!/usr/bin/env python3
"""Writes the driving levels: scenes/Level6.json and the driving templates (the lives panel, the
HUD, the objective dialog and the cars).

    python3 tools/levels/make_drive_levels.py
"""

import os
import sys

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
        "name": "Harbour Run", "theme": "harbour", "width": 12, "levelTime": 75,
        "objective": "Drive the harbour road to the finish arch in 75 seconds.\n"
                     "Two bends and a bridge ramp; the road has no rails: stay on it!",
        "course": [
            ("plaza", 30, 30), ("mark", "start"), ("straight", 70), ("curve", 45, 90), ("straight", 20),
            ("ramp", 12, 2.0), ("straight", 26), ("ramp", 12, -2.0), ("straight", 24), ("curve", 45, -90),
            ("straight", 50), ("finish", 0), ("plaza", 50, 50),
        ],
    },
}

# Where the four cars stand on the start plaza, across it, in the order of the shop's characters.
CAR_SLOTS = (-9.0, -3.0, 3.0, 9.0)
CAR_SETBACK = 10.0     # metres before the end of the start plaza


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
    theme = THEMES[level["theme"]]
    road, extra = build(level)
    sx, sy, sz, heading, _ = road.marks["start"]
    respawn = (sx, sy + 0.6, sz + 6.0)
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
    objects = [
        obj("VehicleManager", components=[comp("VehicleStandardInput", cameraminval=4.5, cameramaxval=6.5)]),
        obj("GPSound", components=[comp("AudioSource", clip="drivemusic", playOnAwake=True, loop=True, volume=0.7)]),
        obj("LevelFailsound", components=[comp("AudioSource", clip="levelfailed", playOnAwake=False)]),
        obj("LevelCompleteSound", components=[comp("AudioSource", clip="levelcomplete", playOnAwake=False)]),
        obj("NitroSound", components=[comp("AudioSource", clip="nitro", playOnAwake=False, loop=True)]),
        obj("buttonclick", components=[comp("AudioSource", clip="buttonclick", playOnAwake=False)]),
        obj("Sky", components=[comp("Environment", **theme["sky"])]),
        obj("Sun", rotation=(50, heading - 35, 0), components=[comp("Light", **theme["sun"])]),
        obj("MainCamera", tag="MainCamera", position=(sx, sy + 4, sz - 12), rotation=(12, heading, 0), components=[
            comp("Camera", fieldOfView=60, nearClipPlane=0.3, farClipPlane=900),
        ]),
        obj("FlashBomb", position=(sx, sy + 1, sz), components=[
            comp("ParticleSystem", count=60, color="#fff3a0", size=0.4, lifetime=0.8, speed=8, duration=0.8,
                 playOnAwake=False)]),
        obj("Course", children=road.pieces + extra),
        road.fall_detector(),
        obj("Scenery", children=road.scenery(seed=n * 7919)),
        hud,
    ]
    comment = ("Level %d, %s: written by tools/levels/make_drive_levels.py (edit the course there).\n"
               "See docs/drivelevels.md for the layout." % (n, level["name"]))
    return scene_text("Level%d" % n, objects, comment)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    for name, (make, comment) in drive_templates.ALL.items():
        write(os.path.join(ROOT, "scenes", "templates", name + ".json"), object_text(make(), comment))
    for n, level in LEVELS.items():
        write(os.path.join(ROOT, "scenes", "Level%d.json" % n), level_scene(n, level))


if __name__ == "__main__":
    main()
