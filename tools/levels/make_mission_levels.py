#!/usr/bin/env python3
"""Writes the mission levels: scenes/Level11.json to Level15.json (hotel valet missions 11 to 13,
traffic-fine missions 14 and 15), on the drive-level generator's road and cars, and with --tune GAME
their finish scenarios tests/scenarios/levelN_finish.scn, played on the real game.

    python3 tools/levels/make_mission_levels.py                                 # the scenes
    python3 tools/levels/make_mission_levels.py --tune build/release/bin/game   # and the finish runs
"""

import argparse
import math
import os
import random
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import drive_templates  # noqa: E402
from drive_course import Road  # noqa: E402
from make_drive_levels import CAR_NAMES, CAR_ORDER, CAR_SETBACK, flash_bomb, level_services, write  # noqa: E402
from scenejson import call, comp, full_rect, mesh, obj, rect, scene_text  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

TOWN = {
    "road": "#3d4148", "plaza": "#6b6f78", "kerb": "#f2f2f2", "ramp": "#f2a33a", "arch": "#f28c28",
    "ground": "#7a9a5a", "walk": "#b9b3a6",
    "buildings": ["#c9a27e", "#a9b7c6", "#d8c9a3", "#b07f6a", "#8fa3a0", "#d0d4d8"],
    "sky": {"skyTop": "#4a8ad8", "skyBottom": "#e3f0ff", "ambient": "#80868f", "fog": True, "fogColor": "#e3f0ff",
            "fogStart": 140, "fogEnd": 560},
    "sun": {"color": "#fff2d8", "intensity": 1.1},
}

# A course as in the drive levels: ("plaza", length, width), ("straight", length), ("curve", radius,
# degrees), ("mark", label). The valet levels mark "bay" (the hotel's entrance bay, on the centre
# line) and "final" (the final bay); the fine levels mark "stop" (where to pull over by the police
# car). Traffic drives the far lane of the named stretches; barriers stand at the kerbs.
LEVELS = {
    11: {
        "name": "Hotel Arrival", "kind": "valet", "width": 14, "levelTime": 150,
        "objective": "Drive to the Grand Hotel and stop in the yellow bay at its door.\n"
                     "Hand your key to the valet: he parks the car in the lot.",
        "course": [("plaza", 30, 30), ("mark", "start"), ("straight", 90), ("plaza", 60, 40)],
        "bay": 14, "final": 44, "valetSide": -9, "traffic": [("start", 20, 80)], "barriers": [("start", 40), ("start", 70)],
        "parked": 6,
    },
    12: {
        "name": "Hotel Corner", "kind": "valet", "width": 14, "levelTime": 130,
        "objective": "Drive round the corner to the Corner Hotel and stop in the yellow bay.\n"
                     "Hand your key to the valet: he parks the car further on.",
        "course": [("plaza", 30, 30), ("mark", "start"), ("straight", 60), ("curve", 40, 90), ("straight", 40),
                   ("plaza", 70, 40)],
        "bay": 14, "final": 56, "valetSide": -9, "traffic": [("start", 15, 55)],
        "barriers": [("start", 30), ("start", 50)], "parked": 8,
    },
    13: {
        "name": "Hotel Boulevard", "kind": "valet", "width": 13, "levelTime": 120,
        "objective": "Wind down the boulevard to the Royal Hotel and stop in the yellow bay.\n"
                     "Hand your key to the valet: he parks the car at the far end.",
        "course": [("plaza", 30, 30), ("mark", "start"), ("straight", 50), ("curve", 40, -70), ("straight", 30),
                   ("curve", 40, 70), ("straight", 40), ("plaza", 80, 40)],
        "bay": 14, "final": 66, "valetSide": -10, "traffic": [("start", 10, 45), ("start", 30, 48)],
        "barriers": [("start", 20), ("start", 35), ("start", 45)], "parked": 10,
    },
    14: {
        "name": "Pulled Over", "kind": "fine", "width": 14, "levelTime": 120,
        "objective": "The police want a word. Drive under the bridge and stop by the police car,\n"
                     "get out and walk to the officer.",
        "course": [("plaza", 30, 30), ("mark", "start"), ("straight", 50), ("mark", "bridge"), ("straight", 40),
                   ("plaza", 50, 36)],
        "stop": 16, "officerSide": 7, "traffic": [("start", 10, 85)], "barriers": [("start", 70)], "parked": 6,
        "dance": True,
    },
    15: {
        "name": "Checkpoint Bend", "kind": "fine", "width": 13, "levelTime": 100,
        "objective": "A police checkpoint round the bend: drive under the bridge, stop by the\n"
                     "police car, get out and walk to the officer.",
        "course": [("plaza", 30, 30), ("mark", "start"), ("straight", 40), ("mark", "bridge"), ("straight", 30),
                   ("curve", 40, 80), ("straight", 40), ("plaza", 50, 36)],
        "stop": 16, "officerSide": 7, "traffic": [("start", 8, 65), ("start", 20, 68)],
        "barriers": [("start", 55), ("start", 60)], "parked": 8, "dance": False,
    },
}

UI = "/MissionHud"
CAR_SLOTS = (-9.0, -3.0, 3.0, 9.0)   # across the start plaza, wide apart: a door's volume reaches no other car
DOOR_SIDE = -1.9        # the door volume's centre, right of the car's centre (negative: left)
SEAT_SIDE = -3.2        # where the walking player steps out


def build(level):
    road = Road(TOWN, level["width"])
    for piece in level["course"]:
        kind = piece[0]
        if kind == "plaza":
            road.plaza(piece[1], piece[2])
        elif kind == "straight":
            road.straight(piece[1])
        elif kind == "curve":
            road.curve(piece[1], piece[2])
        elif kind == "mark":
            road.mark(piece[1])
        else:
            raise ValueError("unknown course piece %r" % (kind,))
    # The last plaza's start: the hotel's forecourt or the checkpoint.
    road.marks["end"] = (road.x, road.h, road.z, road.heading, road.s)
    return road


def along(road, ahead, side=0.0):
    """A point `ahead` metres into the last plaza and `side` metres right of its centre line."""
    x, _, z, heading, _ = road.marks["end"]
    length = road.pieces[-1]["components"][0]["size"][2]
    a = math.radians(heading)
    back = length - ahead
    return (x - math.sin(a) * back + math.cos(a) * side, z - math.cos(a) * back - math.sin(a) * side)


def plaza_s(road, ahead):
    """The centre line's metre `ahead` metres into the last plaza."""
    return road.marks["end"][4] - road.pieces[-1]["components"][0]["size"][2] + ahead


def end_heading(road):
    return road.marks["end"][3]


# ---- figures ----

def figure(path, shirt, trousers="#2a2f3a", skin="#e0b08a", hat=None, limbs=True, dance=False):
    """A small person at `path`: body, head, and legs and arms on hip and shoulder joints that swing."""
    name = path.split("/")[-1]
    parts = [
        obj("Body", position=(0, 1.15, 0), components=[mesh("box", shirt, (0.46, 0.6, 0.26))]),
        obj("Head", position=(0, 1.62, 0), components=[mesh("sphere", skin, (0.3, 0.32, 0.3))]),
    ]
    if hat:
        parts.append(obj("Hat", position=(0, 1.8, 0), components=[mesh("cylinder", hat, (0.34, 0.1, 0.34))]))
    joints = []
    for side, x in (("Left", -0.12), ("Right", 0.12)):
        joints.append(obj(side + "Leg", position=(x, 0.85, 0), children=[
            obj("Leg", position=(0, -0.42, 0), components=[mesh("box", trousers, (0.17, 0.84, 0.2))])]))
    for side, x in (("Left", -0.31), ("Right", 0.31)):
        joints.append(obj(side + "Arm", position=(x, 1.4, 0), children=[
            obj("Arm", position=(0, -0.3, 0), components=[mesh("box", shirt, (0.12, 0.6, 0.14))]),
            obj("Hand", position=(0, -0.63, 0), components=[mesh("sphere", skin, (0.12, 0.12, 0.12))])]))
    swing = [comp("LimbSwing", leftLeg=path + "/LeftLeg", rightLeg=path + "/RightLeg", leftArm=path + "/LeftArm",
                  rightArm=path + "/RightArm", dance=dance)] if limbs else []
    return obj(name, components=swing, children=parts + joints)


def walker(name, tag, shirt, position, heading, active, hat=None):
    """A walking player: the capsule, the walking character (joystick keys), its animator, the
    camera's point and its figure "Model" with the child "Harry"."""
    return obj(name, tag=tag, active=active, position=position, rotation=(0, heading, 0), components=[
        comp("CharacterController", center=[0, 0.9, 0], radius=0.35, height=1.8),
        comp("WalkingCharacter", walkSpeed=3.5),
        comp("Animator"),
    ], children=[
        obj("Com", position=(0, 1.6, 0)),
        obj("Model", children=[figure("/%s/Model/Harry" % name, shirt, hat=hat)]),
    ])


# ---- interface ----

def _button(name, caption, calls, pos, size, color, anchor=(0.5, 0.5), active=True):
    return obj(name, active=active, components=[rect(anchor_min=anchor, pos=pos, size=size), comp("Image", color=color),
                                                comp("Button", onClick=calls)],
               children=[obj("Label", components=[full_rect(), comp("Text", text=caption, fontSize=30, color="#ffffff",
                                                                     alignment="MiddleCenter", bold=True)])])


def _message_dialog(name, title, message, buttons):
    return obj(name, active=False, components=[full_rect(), comp("Image", color="#00000080")], children=[
        obj("Card", components=[rect(size=(720, 380)), comp("Image", color="#1b2a44")], children=[
            obj("Title", components=[rect(pos=(0, 130), size=(660, 70)),
                                     comp("Text", text=title, fontSize=46, color="#f5c542", alignment="MiddleCenter",
                                          bold=True)]),
            obj("Message", components=[rect(pos=(0, 30), size=(660, 120)),
                                       comp("Text", text=message, fontSize=28, color="#ffffff",
                                            alignment="MiddleCenter")]),
        ] + buttons),
    ])


def _fill(name):
    return obj(name, components=[rect(anchor_min=(0.5, 0.5), pos=(0, 150), size=(150, 150)),
                                 comp("Image", sprite="circle", color="#ffd84a", fillMethod="Radial", fillAmount=0,
                                      enabled=False, raycastTarget=False)])


def mission_hud(level):
    exit_active = level["kind"] == "fine"
    items = [
        obj("Joystick", active=False, components=[
            rect(anchor_min=(0, 0), pos=(230, 230), size=(260, 260)),
            comp("Image", sprite="circle", color="#0b122280"),
            comp("OnScreenJoystick", movementRange=110, knob=UI + "/Joystick/Knob"),
        ], children=[obj("Knob", components=[rect(size=(110, 110)),
                                             comp("Image", sprite="circle", color="#e8eef8c0", raycastTarget=False)])]),
        # Every car's door offers the way in; the press goes to all four (each hands over the chosen car).
        _button("EnterButton", "GET IN", [call("EnterButtonClicked", target="/Cars/%s/Door" % n,
                                               component="PlayerSitInCar") for n in CAR_NAMES],
                (-140, 240), (200, 90), "#3fae49d0", anchor=(1, 0), active=False),
        _button("ExitButton", "GET OUT", [call("ExitCarClicked", target="/ExitCar", component="ExitCarScript")],
                (-250, -60), (170, 80), "#c0392bd0", anchor=(1, 1), active=exit_active),
    ]
    if level["kind"] == "valet":
        items += [
            _fill("HotelFill"), _fill("FinalFill"),
            _message_dialog("HotelObjective", "PARKED", "Get out and hand your key to the valet\nat the hotel door.", [
                _button("OkButton", "OK", [call("OKhotelparkingobjectivedialougeclicked", target="/HotelBay",
                                                component="HotelParkingScript")], (0, -120), (220, 80), "#3fae49")]),
            _message_dialog("ValetDialog", "VALET", "\"Good evening! May I park your car?\"", [
                _button("OkButton", "OK", [call("parkingboyokbuttonclicked", target="/ValetZone",
                                                component="ParkingboyScript")], (0, -120), (220, 80), "#3fae49")]),
        ]
    else:
        items += [
            _message_dialog("ChallanDialog", "TRAFFIC FINE", "\"You were speeding. That is a fine of 500.\"", [
                _button("OkButton", "OK", [call("OkButtonclicked", target="/ExitCar", component="ExitCarScript")],
                        (0, -120), (220, 80), "#3fae49")]),
            _message_dialog("DanceDialog", "CHEER UP?", "The officer likes to dance. Dance with him?", [
                _button("YesButton", "YES", [call("DanceDialogYesButtonClicked", target="/ExitCar",
                                                  component="ExitCarScript")], (130, -120), (200, 80), "#3fae49"),
                _button("NoButton", "NO", [call("DanceDialogNoButtonClicked", target="/ExitCar",
                                                component="ExitCarScript")], (-130, -120), (200, 80), "#c0392b")]),
        ]
    return obj("MissionHud", components=[
        full_rect(),
        comp("Canvas", referenceResolution=[1280, 720], scaleMode="ScaleWithScreenSize",
             screenMatchMode="MatchWidthOrHeight", matchWidthOrHeight=0.5),
    ], children=items)


# ---- the town ----

def ground(road):
    return obj("Ground", position=(0, -0.52, 0), components=[comp("BoxCollider", size=[2400, 1, 2400]),
                                                             mesh("box", TOWN["ground"], (2400, 1, 2400))])


def buildings(road, level, seed):
    """Blocks of houses along both sides of the road, clear of the road and the last plaza."""
    rnd = random.Random(seed)
    out = []
    half = level["width"] / 2
    line = road.line
    end_s = road.marks["end"][4]
    step = 16
    for i in range(0, int(end_s) - 10, step):
        x0, z0 = line[i]
        x1, z1 = line[min(len(line) - 1, i + 1)]
        h = math.degrees(math.atan2(x1 - x0, z1 - z0))
        a = math.radians(h)
        for side in (-1, 1):
            if i < 40:
                continue
            depth = rnd.uniform(8, 12)
            off = side * (half + 4 + depth / 2)
            height = rnd.uniform(6, 16)
            cx, cz = x0 + math.cos(a) * off, z0 - math.sin(a) * off
            if min(math.hypot(cx - px, cz - pz) for px, pz in line[::4]) < half + 3 + depth / 2 - 0.5:
                continue
            out.append(obj(road.name("House"), position=(cx, height / 2, cz), rotation=(0, h, 0), components=[
                comp("BoxCollider", size=[depth, height, step - 3]),
                mesh("box", rnd.choice(TOWN["buildings"]), (depth, height, step - 3))], children=[
                obj("Roof", position=(0, height / 2 + 0.2, 0), components=[mesh("box", "#5a4a42", (depth + 0.4, 0.4,
                                                                                                   step - 2.6))])]))
    return out


def parked_cars(road, level, seed):
    """Parked cars at the kerbs: solid boxes that do not move."""
    rnd = random.Random(seed + 1)
    out = []
    half = level["width"] / 2
    for k in range(level["parked"]):
        s = 25 + k * 9 + rnd.uniform(-2, 2)
        if s > road.marks["end"][4] - 8:
            break
        i = int(s)
        x0, z0 = road.line[i]
        x1, z1 = road.line[i + 1]
        h = math.degrees(math.atan2(x1 - x0, z1 - z0))
        a = math.radians(h)
        side = -1 if k % 2 else 1
        off = side * (half + 1.4)
        out.append(obj(road.name("Parked"), position=(x0 + math.cos(a) * off, 0.75, z0 - math.sin(a) * off),
                       rotation=(0, h, 0), components=[comp("BoxCollider", size=[1.8, 1.5, 4.2]),
                                                       mesh("box", rnd.choice(TOWN["buildings"]), (1.8, 1.0, 4.2))],
                       children=[obj("Top", position=(0, 0.6, -0.3), components=[mesh("box", "#2b3a4a", (1.6, 0.5, 2.2))])]))
    return out


def traffic(road, level):
    """Traffic cars driving the far lane of the street there and back; colliders armed at 1 s."""
    cars, colliders = [], []
    half = level["width"] / 2
    for k, (mark, s0, s1) in enumerate(level["traffic"]):
        base = road.marks[mark][4]
        pts = []
        for s in (s0, s1):
            i = int(base + s)
            x0, z0 = road.line[i]
            x1, z1 = road.line[i + 1]
            a = math.atan2(x1 - x0, z1 - z0)
            off = half - 2.2
            pts.append((x0 + math.cos(a) * off, z0 - math.sin(a) * off))
        name = "Traffic%d" % (k + 1)
        path = "/Traffic/" + name
        colliders.append(path)
        cars.append(obj(name, position=(pts[1][0], 0.8, pts[1][1]), components=[
            comp("Rigidbody", mass=1500, isKinematic=True),
            comp("BoxCollider", size=[1.9, 1.6, 4.4], enabled=False),
            comp("TrafficCar", waypoints=[path + "Goal", path + "Home"], speed=5 + k),
        ], children=[
            obj("Hull", components=[mesh("box", ["#d94a3a", "#3a7ad9", "#e0c040"][k % 3], (1.9, 1.0, 4.4))]),
            obj("Top", position=(0, 0.7, -0.3), components=[mesh("box", "#20262e", (1.7, 0.5, 2.4))]),
        ]))
        cars.append(obj(name + "Goal", position=(pts[0][0], 0.8, pts[0][1])))
        cars.append(obj(name + "Home", position=(pts[1][0], 0.8, pts[1][1])))
    return obj("Traffic", components=[comp("EnableTrafficColliders", trafficCars=colliders)], children=cars)


def barriers(road, level):
    """Striped barriers at the kerbs: knocked over once by a car that hits them."""
    out = []
    half = level["width"] / 2
    for k, (mark, s) in enumerate(level["barriers"]):
        i = int(road.marks[mark][4] + s)
        x0, z0 = road.line[i]
        x1, z1 = road.line[i + 1]
        h = math.degrees(math.atan2(x1 - x0, z1 - z0))
        a = math.radians(h)
        off = (1 if k % 2 else -1) * (half - 0.8)
        out.append(obj("Barrier%d" % (k + 1), tag="barrier", position=(x0 + math.cos(a) * off, 0.5,
                                                                      z0 - math.sin(a) * off),
                       rotation=(0, h + 90, 0), components=[
                           comp("Rigidbody", mass=15, isKinematic=True),
                           comp("BoxCollider", size=[0.3, 1.0, 2.4]),
                           mesh("box", "#f28c28", (0.3, 1.0, 2.4), striped=True, textureScale=[1, 4])]))
    return out


def guide(name, points, active, color="#ffd84a"):
    """A path guide: glowing chevrons on the ground from point to point."""
    marks = []
    for k in range(len(points) - 1):
        (x0, z0), (x1, z1) = points[k], points[k + 1]
        d = math.hypot(x1 - x0, z1 - z0)
        h = math.degrees(math.atan2(x1 - x0, z1 - z0))
        n = max(1, int(d / 5))
        for j in range(n):
            t = (j + 0.5) / n
            marks.append(obj("Chevron%d" % (len(marks) + 1), position=(x0 + (x1 - x0) * t, 0.04, z0 + (z1 - z0) * t),
                             rotation=(0, h, 0), components=[mesh("box", color, (1.4, 0.03, 0.5))]))
    return obj(name, active=active, children=marks)


def centre_points(road, s0, s1, step=10):
    return [road.line[int(s)] for s in range(int(s0), int(s1), step)] + [road.line[int(s1)]]


# ---- the level ----

def car_objects(road, sy, heading, tag_door=True):
    cars = []
    for i, (template, slot) in enumerate(zip(CAR_ORDER, CAR_SLOTS)):
        x, z = road.at_mark("start", -CAR_SETBACK, slot)
        coms = {"carCom%d" % (k + 1): "/Cars/%s/Com" % n for k, n in enumerate(CAR_NAMES)}
        cars.append(obj(CAR_NAMES[i], template=template, position=(x, sy + drive_templates.CAR_RIDE, z),
                        rotation=(0, heading, 0), components=[comp("BreakBarriersScript")], children=[
                            obj("Com", position=(0, 0.6, 0)),
                            obj("Seat", position=(SEAT_SIDE, -0.6, 0)),
                            obj("Door", position=(DOOR_SIDE, 0.3, 0), components=[
                                comp("BoxCollider", isTrigger=True, size=[1.4, 1.6, 3.0]),
                                comp("PlayerSitInCar", player="/Guest", enterCarButton=UI + "/EnterButton",
                                     joystick=UI + "/Joystick", exitButton=UI + "/ExitButton", **coms)]),
                        ]))
    return cars


def exit_car(level, valet):
    fields = {"playerPos%d" % (k + 1): "/Cars/%s/Seat" % n for k, n in enumerate(CAR_NAMES)}
    fields.update({"carKinematic%d" % (k + 1): "/Cars/%s" % n for k, n in enumerate(CAR_NAMES)})
    fields.update(player="/Guest", joystick=UI + "/Joystick", playerCom="/Guest/Com", exitCarButton=UI + "/ExitButton",
                  PlayerAnimator="/Guest/Model", MyJoystick=UI + "/Joystick", GPsound="/GPSound",
                  speedmeter="/DriveHud/Hud/SpeedMeter")
    if not valet:
        fields.update(FakePoliceMan="/FakePoliceMan", Dancesound="/Dancesound", DanceDialog=UI + "/DanceDialog")
    return obj("ExitCar", components=[comp("ExitCarScript", **fields)])


def hand_over_view(road, level):
    x, z = along(road, level["bay"] - 5, level["valetSide"])
    return x, 2.2, z


def valet_objects(road, level):
    h = end_heading(road)
    bx, bz = along(road, level["bay"])
    fx, fz = along(road, level["final"])
    vx, vz = along(road, level["bay"] + 1, level["valetSide"])
    side = 1 if level["valetSide"] > 0 else -1
    hx, hz = along(road, level["bay"] + 2, level["valetSide"] + side * 9)
    start_s = road.marks["start"][4]
    cars = ["/Cars/%s" % n for n in CAR_NAMES]
    coms = ["/Cars/%s/Com" % n for n in CAR_NAMES]
    bay_mark = lambda name, color: obj(name, position=(0, -0.96, 0), components=[mesh("box", color, (3.4, 0.04, 6))])
    return [
        obj("Hotel", position=(hx, 9, hz), rotation=(0, h, 0), components=[
            comp("BoxCollider", size=[12, 18, 26]), mesh("box", "#e6d3b3", (12, 18, 26))], children=[
            obj("Sign", position=(-side * 6.05, 6.5, 0), rotation=(0, -side * 90, 0), components=[
                comp("TextMesh", text="GRAND HOTEL", color="#c9a227", characterSize=1.4, bold=True)]),
            obj("Canopy", position=(-side * 8, -6.2, 0), components=[mesh("box", "#8b1e2e", (4, 0.3, 8))]),
        ]),
        obj("HotelBay", position=(bx, 1.0, bz), rotation=(0, h, 0), components=[
            comp("BoxCollider", isTrigger=True, size=[3.4, 2, 6]),
            comp("HotelParkingScript", parkingimage=UI + "/HotelFill", car1=cars[0], car2=cars[1], car3=cars[2],
                 car4=cars[3], parkingimageobject="/HotelBay/Marker", exitcarbutton=UI + "/ExitButton",
                 hotelparkingpath="/HotelPath", hotelparkingobjectivedialouge=UI + "/HotelObjective",
                 parkingboypath="/ValetPath"),
        ], children=[bay_mark("Marker", "#ffd84a")]),
        guide("HotelPath", centre_points(road, start_s + 5, plaza_s(road, level["bay"] - 4)) + [(bx, bz)], True),
        guide("ValetPath", [along(road, level["bay"], side * 3.5), (vx, vz)], False, color="#5fd0ff"),
        guide("FinalPath", [(bx, bz), (fx, fz)], False, color="#7ee081"),
        obj("ValetZone", position=(vx, 1.0, vz), components=[
            comp("BoxCollider", isTrigger=True, size=[2.4, 2, 2.4], enabled=False),
            comp("ParkingboyScript", fakeparkingboy="/FakeValet", parkingboyoriginal="/Valet", myplayer="/Guest",
                 parkingboydialouge=UI + "/ValetDialog", parkingboycamerapivot="/Valet/Com",
                 parkingboypath="/ValetPath", finalparkingpath="/FinalPath", parkingboyoriginalcom="/Valet/Com",
                 arrow="/ValetArrow", parkingcharacters="/HandOver", parkingcamera="/HandOverCamera",
                 maincamerahandle="/MainCamera", businessmankey="/HandOver/GuestKey",
                 valletboykey="/HandOver/ValetKey"),
        ]),
        obj("FakeValet", position=(vx + side * 1.2, 0, vz), rotation=(0, h - side * 90, 0),
            children=[figure("/FakeValet/Figure", "#8b1e2e", trousers="#1b1b1b", hat="#8b1e2e", limbs=False)]),
        obj("ValetArrow", active=False, position=(vx + side * 1.2, 2.6, vz), rotation=(180, 0, 0), components=[
            mesh("ramp", "#ffd84a", (0.6, 0.8, 0.6))]),
        walker("Valet", None, "#8b1e2e", (vx + side * 1.2, 0, vz), h - side * 90, False, hat="#8b1e2e"),
        obj("HandOver", active=False, position=(vx, 0, vz), rotation=(0, h, 0), children=[
            obj("Guest", position=(-0.6, 0, 0), rotation=(0, 90, 0), children=[figure("/HandOver/Guest/Figure", "#2d5fa8", limbs=False)]),
            obj("ValetFigure", position=(0.6, 0, 0), rotation=(0, -90, 0),
                children=[figure("/HandOver/ValetFigure/Figure", "#8b1e2e", trousers="#1b1b1b", hat="#8b1e2e",
                                 limbs=False)]),
            obj("GuestKey", active=False, position=(-0.3, 1.0, 0.1), components=[mesh("box", "#f5c542", (0.1, 0.05, 0.2))]),
            obj("ValetKey", active=False, position=(0.3, 1.0, 0.1), components=[mesh("box", "#f5c542", (0.1, 0.05, 0.2))]),
        ]),
        obj("HandOverCamera", tag="MainCamera", active=False, position=hand_over_view(road, level),
            rotation=(12, h, 0), components=[comp("Camera", fieldOfView=45, nearClipPlane=0.3, farClipPlane=600)]),
        obj("FinalBay", position=(fx, 1.0, fz), rotation=(0, h, 0), components=[
            comp("BoxCollider", isTrigger=True, size=[3.4, 2, 6]),
            comp("Hotelfinallparking", parkingimage=UI + "/FinalFill", car1=cars[0], car2=cars[1], car3=cars[2],
                 car4=cars[3], car1com=coms[0], car2com=coms[1], car3com=coms[2], car4com=coms[3]),
        ], children=[bay_mark("Marker", "#7ee081"), obj("parking path")]),
    ]


def fine_objects(road, level):
    h = end_heading(road)
    side = 1 if level["officerSide"] > 0 else -1
    px, pz = along(road, level["stop"] + 8, level["officerSide"] - side * 1.5)
    ox, oz = along(road, level["stop"] + 2, level["officerSide"])
    sx, sz = along(road, level["stop"])
    qx, qz = along(road, level["stop"] - 3, side * 3.5)
    bridge_s = road.marks["bridge"][4]
    bx, bz = road.line[int(bridge_s)]
    b2x, b2z = road.line[int(bridge_s + 1)]
    bh = math.degrees(math.atan2(b2x - bx, b2z - bz))
    lx, lz = road.line[int(bridge_s - 6)]
    hx, hz = road.line[int(bridge_s + 14)]
    w = level["width"]
    return [
        obj("Bridge", position=(bx, 6.5, bz), rotation=(0, bh, 0), components=[
            comp("BoxCollider", size=[w + 16, 1.2, 10]), mesh("box", "#8d939c", (w + 16, 1.2, 10))], children=[
            obj("PierLeft", position=(-w / 2 - 3, -3.6, 0), components=[comp("BoxCollider", size=[2, 6, 8]),
                                                                      mesh("box", "#7a8088", (2, 6, 8))]),
            obj("PierRight", position=(w / 2 + 3, -3.6, 0), components=[comp("BoxCollider", size=[2, 6, 8]),
                                                                      mesh("box", "#7a8088", (2, 6, 8))]),
        ]),
        # Under the bridge the camera comes down low behind the car; past it, back up.
        obj("LowView", position=(lx, 1.0, lz), rotation=(0, bh, 0), components=[
            comp("BoxCollider", isTrigger=True, size=[w, 2, 3]), comp("CameraAngleScript")]),
        obj("HighView", position=(hx, 1.0, hz), rotation=(0, bh, 0), components=[
            comp("BoxCollider", isTrigger=True, size=[w, 2, 3]), comp("OffRoundAngle")]),
        obj("StopMark", position=(sx, 0.03, sz), rotation=(0, h, 0), components=[mesh("box", "#ffffff", (3.4, 0.02, 6),
                                                                                       striped=True)]),
        obj("PoliceCar", position=(px, 0.8, pz), rotation=(0, h, 0), components=[
            comp("Rigidbody", mass=1500, isKinematic=True), comp("BoxCollider", size=[1.9, 1.6, 4.4]),
            comp("LensFlayerHandlerScript", car1BL="/PoliceCar/LightBar/Blue", car1RL="/PoliceCar/LightBar/Red"),
        ], children=[
            obj("Hull", components=[mesh("box", "#f4f4f4", (1.9, 1.0, 4.4))]),
            obj("Stripe", position=(0, 0, 0), components=[mesh("box", "#1e3a8a", (1.95, 0.3, 4.45))]),
            obj("Top", position=(0, 0.7, -0.3), components=[mesh("box", "#20262e", (1.7, 0.5, 2.4))]),
            obj("LightBar", position=(0, 1.05, -0.3), children=[
                obj("Blue", position=(-0.4, 0, 0), components=[mesh("box", "#2050ff", (0.6, 0.15, 0.3)),
                                                               comp("LensFlare", color="#2a6bff", brightness=1.2,
                                                                    enabled=False)]),
                obj("Red", position=(0.4, 0, 0), components=[mesh("box", "#ff2020", (0.6, 0.15, 0.3)),
                                                             comp("LensFlare", color="#ff2a1a", brightness=1.2,
                                                                  enabled=False)]),
            ]),
        ]),
        obj("Officer", position=(ox + side * 0.8, 0, oz), rotation=(0, h - side * 90, 0),
            children=[figure("/Officer/Figure", "#1e3a8a", trousers="#14213d", hat="#14213d", limbs=False)]),
        obj("OfficerZone", position=(ox, 1.0, oz), components=[
            comp("BoxCollider", isTrigger=True, size=[2.4, 2, 2.4]),
            comp("ChallanPositionScript", challandialouge=UI + "/ChallanDialog", passengercharacter="/Passenger",
                 parkingpath="/OfficerPath"),
        ]),
        guide("OfficerPath", [along(road, level["stop"], side * 3.5), (ox, oz)], True, color="#5fd0ff"),
        obj("Passenger", active=False, position=(qx, 0, qz), rotation=(0, h, 0), components=[comp("Animator", enabled=False)],
            children=[figure("/Passenger/Figure", "#7b3fa0")]),
        obj("FakePoliceMan", active=False, children=[figure("/FakePoliceMan/Figure", "#1e3a8a", trousers="#14213d",
                                                            hat="#14213d", dance=True)]),
        obj("Dancesound", components=[comp("AudioSource", clip="drivemusic", playOnAwake=True, loop=True, enabled=False)]),
    ]


def level_scene(n, level):
    road = build(level)
    valet = level["kind"] == "valet"
    sx, sy, sz, heading, _ = road.marks["start"]
    rx, rz = road.at_mark("start", 8.0, 0.0)
    hud = obj("DriveHud", template="DriveHud", components=[
        comp("GameplayScript", LevelTime=level["levelTime"], lastCheckPointPosition=[rx, sy + drive_templates.CAR_RIDE + 0.3, rz],
             flashBomb="/FlashBomb", nitrobuttonsound="/NitroSound"),
        comp("ObjectiveDialogScript1", ObjectiveDialog="/DriveHud/ObjectiveDialog"),
    ], children=[
        obj("ObjectiveDialog", template="DriveObjectiveDialog", children=[
            obj("Message", components=[rect(pos=(0, 20), size=(680, 200)),
                                       comp("Text", text=level["objective"], fontSize=30, color="#ffffff",
                                            alignment="MiddleCenter")]),
        ]),
    ])
    objects = level_services(TOWN, (sx, sy, sz), heading) + [
        obj("Cars", tag="Cars", children=car_objects(road, sy, heading)),
        obj("CarPointer", position=(sx, 3.3, sz), components=[comp("CarPointerScript")], children=[
            obj("Arrow", rotation=(0, 0, -90), components=[mesh("ramp", "#3fd07a", (0.8, 0.9, 0.8))])]),
        flash_bomb((sx, sy, sz)),
        ground(road),
        obj("Course", children=road.pieces),
        road.fall_detector(),
        obj("Town", children=buildings(road, level, n * 7919) + parked_cars(road, level, n * 7919)),
        traffic(road, level),
        obj("Barriers", children=barriers(road, level)),
        walker("Guest", "parkingboy" if valet else "challan", "#2d5fa8", (sx, 0, sz), heading, False),
        exit_car(level, valet),
    ] + (valet_objects(road, level) if valet else fine_objects(road, level)) + [mission_hud(level), hud]
    comment = ("Level %d, %s: written by tools/levels/make_mission_levels.py (edit the level there).\n"
               "See docs/levels.md for the mission levels." % (n, level["name"]))
    return scene_text("Level%d" % n, objects, comment)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tune", metavar="GAME", help="also play each level on this game binary and write its finish run")
    parser.add_argument("--level", type=int, action="append", help="only this level (repeatable)")
    args = parser.parse_args()
    chosen = args.level or sorted(LEVELS)
    for n in chosen:
        write(os.path.join(ROOT, "scenes", "Level%d.json" % n), level_scene(n, LEVELS[n]))
    if args.tune:
        import mission_driver
        for n in chosen:
            mission_driver.tune(os.path.abspath(args.tune), n, LEVELS[n])


if __name__ == "__main__":
    main()
