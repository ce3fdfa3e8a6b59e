#!/usr/bin/env python3
"""Writes scenes/Playground.json: a yard outside the level flow where the keyboard character walks
among walls, low ceilings, pillars and ramps under the third-person camera, with every motion
behaviour on show.

    python3 tools/levels/make_playground.py
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import props  # noqa: E402
from scenejson import comp, obj, mesh, rect, full_rect, scene_text  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# The character's layer: the camera's wall tests look at layer 0 only, so they never meet it.
PLAYER_LAYER = 8
# The start: the character stands 1.6 in front of the start wall, so the camera (2.5 behind the
# pivot when nothing is in the way) is pulled in by it.
START_WALL_GAP = 1.6
# Capsule and body: impulses of 100 per frame (walk) against a heavy, strongly damped body.
RADIUS = 0.35
HEIGHT = 1.8
MASS = 600
DRAG = 0.995

WALL = "#b0724a"
STONE = "#9aa3ad"
ROOF = "#5d6d7e"
RAMP = "#d4ac0d"


def solid(name, position, size, color, rotation=(0, 0, 0), mesh_kind="box"):
    return obj(name, position=position, rotation=rotation, components=[
        comp("BoxCollider", size=list(size)), mesh(mesh_kind, color, size)])


def ramp(name, position, size, heading):
    """A wedge rising along its heading: `size` is width, rise and length."""
    return obj(name, position=position, rotation=(0, heading, 0), scale=size, components=[
        comp("MeshCollider", mesh="ramp"), mesh("ramp", RAMP, (1, 1, 1))])


def figure():
    """The keyboard character: a figure of boxes facing +z with its feet at y 0."""
    skin, shirt, trousers = "#f0c8a0", "#2e86c1", "#34495e"
    return [
        obj("Figure", children=[
            obj("Hips", position=(0, 0.95, 0), components=[mesh("box", trousers, (0.42, 0.2, 0.24))]),
            obj("Torso", position=(0, 1.3, 0), components=[mesh("box", shirt, (0.48, 0.55, 0.26))]),
            obj("Head", position=(0, 1.72, 0), components=[mesh("box", skin, (0.28, 0.28, 0.28))]),
            obj("Nose", position=(0, 1.72, 0.16), components=[mesh("box", "#d35400", (0.06, 0.06, 0.06))]),
            obj("ArmLeft", position=(-0.32, 1.52, 0), children=[
                obj("Sleeve", position=(0, -0.28, 0), components=[mesh("box", shirt, (0.13, 0.56, 0.14))])]),
            obj("ArmRight", position=(0.32, 1.52, 0), children=[
                obj("Sleeve", position=(0, -0.28, 0), components=[mesh("box", shirt, (0.13, 0.56, 0.14))])]),
            obj("LegLeft", position=(-0.12, 0.88, 0), children=[
                obj("Shin", position=(0, -0.44, 0), components=[mesh("box", trousers, (0.16, 0.88, 0.18))])]),
            obj("LegRight", position=(0.12, 0.88, 0), children=[
                obj("Shin", position=(0, -0.44, 0), components=[mesh("box", trousers, (0.16, 0.88, 0.18))])]),
        ]),
    ]


def player():
    return obj("Player", tag="Player", layer=PLAYER_LAYER, components=[
        comp("CapsuleCollider", radius=RADIUS, height=HEIGHT, center=[0, HEIGHT / 2, 0]),
        comp("Rigidbody", mass=MASS, drag=DRAG, angularDrag=0.05, useGravity=True, freezeRotation=True),
        comp("Animator"),
        comp("Controller"),
    ], children=figure())


def yard():
    """The ground, the fence round it and the obstacles."""
    out = [solid("Ground", (0, -0.5, 10), (40, 1, 44), "#7fb069")]
    for name, pos, size in (("FenceNorth", (0, 1.5, 32), (40, 3, 0.6)), ("FenceSouth", (0, 1.5, -12), (40, 3, 0.6)),
                            ("FenceWest", (-20, 1.5, 10), (0.6, 3, 44)), ("FenceEast", (20, 1.5, 10), (0.6, 3, 44))):
        out.append(solid(name, pos, size, STONE))
    # The start bay: a wall right behind the character and one to each side.
    out.append(solid("StartWall", (0, 1.5, -START_WALL_GAP - 0.3), (6, 3, 0.6), WALL))
    out.append(solid("StartSideLeft", (-3.3, 1.5, 0.5), (0.6, 3, 4.6), WALL))
    out.append(solid("StartSideRight", (3.3, 1.5, 0.5), (0.6, 3, 4.6), WALL))
    # A low passage: a roof 2.3 up on four pillars, the camera has to duck under it.
    out.append(obj("LowPassage", position=(0, 0, 12), children=[
        solid("Roof", (0, 2.45, 0), (5, 0.3, 6), ROOF),
        solid("PillarFrontLeft", (-2.2, 1.15, -2.7), (0.5, 2.3, 0.5), STONE),
        solid("PillarFrontRight", (2.2, 1.15, -2.7), (0.5, 2.3, 0.5), STONE),
        solid("PillarBackLeft", (-2.2, 1.15, 2.7), (0.5, 2.3, 0.5), STONE),
        solid("PillarBackRight", (2.2, 1.15, 2.7), (0.5, 2.3, 0.5), STONE),
    ]))
    # A row of round pillars to weave through.
    out.append(obj("Pillars", children=[
        obj("Pillar%d" % (i + 1), position=(-10 + (i % 2) * 2.5, 1.5, 2 + i * 4), components=[
            comp("CapsuleCollider", radius=0.5, height=3, center=[0, 0, 0]), mesh("cylinder", STONE, (1, 3, 1))])
        for i in range(5)]))
    # Ramps up to a platform and down again.
    out.append(obj("Ramps", children=[
        ramp("RampUp", (10, 0.6, 3), (4, 1.2, 6), 0),
        solid("Platform", (10, 0.6, 9), (4, 1.2, 6), "#c9a227"),
        ramp("RampDown", (10, 0.6, 15), (4, 1.2, 6), 180),
    ]))
    # A corridor between two walls, narrower than the camera's distance.
    out.append(obj("Corridor", position=(-4, 0, 24), children=[
        solid("WallLeft", (-1.4, 1.5, 0), (0.4, 3, 10), WALL),
        solid("WallRight", (1.4, 1.5, 0), (0.4, 3, 10), WALL),
    ]))
    return out


def showcase():
    """The motion behaviours, set out along the fences."""
    return obj("Showcase", children=[
        props.fan("Fan", (-16, 0, 28), heading=180),
        props.windmill("Windmill", (16, 0, 28), heading=180),
        props.flag("FlagLeft", (-16, 0, -8)),
        props.flag("FlagRight", (16, 0, -8), color="#e74c3c"),
        props.sign("WelcomeSign", (6, 0, -6), "PLAYGROUND"),
        props.cart("Cart", (-14, 0, 16), heading=90, path="/Showcase/Cart"),
        props.path_arrow("GuideToPassage", (0, 0.02, 5.5), heading=0, length=5, path="/Showcase/GuideToPassage"),
        props.walker("Walkers", [(12, 0, -6), (17, 0, -2), (14, 0, 4), (6, 0, 2)], path="/Showcase/Walkers"),
        obj("PushBlock", position=(-16, 0.5, -4), components=[comp("movecube"), mesh("box", "#16a085", (1, 1, 1))]),
    ])


def canvas():
    label = comp("Text", text="W walk   R run   arrows or A D turn   Space stop   F screenshot",
                 fontSize=24, color="#ffffff", alignment="MiddleCenter", bold=True)
    return obj("Canvas", template="RunCanvas", children=[
        obj("Hint", components=[rect(anchor_min=(0.5, 1), pos=(0, -34), size=(1200, 44)),
                                comp("Image", color="#0b1222a0", raycastTarget=False)]),
        obj("HintText", components=[rect(anchor_min=(0.5, 1), pos=(0, -34), size=(1200, 44)), label]),
        obj("PushButton", components=[
            rect(anchor_min=(0, 0), pos=(120, 90), size=(180, 90)),
            comp("Image", color="#16a085d0"),
            comp("EventTrigger", entries=[
                {"kind": "PointerDown", "target": "/Showcase/PushBlock", "component": "movecube", "method": "forwarddownclick"},
                {"kind": "PointerUp", "target": "/Showcase/PushBlock", "component": "movecube", "method": "forwardupclick"},
            ]),
        ], children=[obj("Label", template="RunLabel", components=[comp("Text", text="PUSH", fontSize=30)])]),
        obj("ShareButton", components=[
            rect(anchor_min=(0, 0), pos=(320, 90), size=(180, 90)),
            comp("Image", color="#2e86c1d0"),
            comp("Button", onClick=[{"target": "/Sharing", "component": "ShareAndRate",
                                     "method": "OnAndroidTextSharingClick"}]),
        ], children=[obj("Label", template="RunLabel", components=[comp("Text", text="SHARE", fontSize=30)])]),
    ])


def playground_scene():
    objects = [
        obj("Sky", components=[comp("Environment", skyTop="#4a90d9", skyBottom="#d6eaf8", ambient="#7a8290", fog=True,
                                    fogColor="#d6eaf8", fogStart=40, fogEnd=160)]),
        obj("Sun", rotation=(50, -30, 0), components=[comp("Light", color="#fff4dc", intensity=1.1)]),
        obj("MainCamera", tag="MainCamera", position=(0, 1.8, -2.5), components=[
            comp("Camera", fieldOfView=60, nearClipPlane=0.3, farClipPlane=300),
            comp("ThirdPersonCamera", target="/Player", lockCamera=True, cullingLayer=1, defaultDistance=2.5, height=1.8,
                 cullingHeight=2.6, cullingMinDist=0.1, clipPlaneMargin=0.1),
        ]),
        player(),
        obj("Screenshots", components=[comp("ScreenShotScript", resolutionX=2)]),
        obj("Sharing", components=[comp("ShareAndRate")]),
        obj("buttonclick", components=[comp("AudioSource", clip="buttonclick", playOnAwake=False, loop=False, volume=1.0)]),
        obj("Yard", children=yard()),
        showcase(),
        canvas(),
    ]
    comment = ("The playground: the keyboard character, the third-person camera and the motion behaviours.\n"
               "Written by tools/levels/make_playground.py (edit the yard there); see docs/behaviours.md.")
    return scene_text("Playground", objects, comment)


def main():
    with open(os.path.join(ROOT, "scenes", "Playground.json"), "w") as f:
        f.write(playground_scene())


if __name__ == "__main__":
    main()
