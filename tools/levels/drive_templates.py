"""The repeated pieces of the driving levels, written to scenes/templates/: the lives panel, the HUD
with its controls and dialogs, and the four cars."""

from scenejson import comp, obj, rect, full_rect, call

INPUT = "/VehicleManager"          # the object carrying the vehicle input every car is driven by
HUD = "."                          # the HUD's components sit on the template's root


def hud_call(method, component="GameplayScript", arg=None):
    return call(method, target=HUD, component=component, arg=arg)


def input_call(method, arg=None):
    return call(method, target=INPUT, component="VehicleStandardInput", arg=arg)


def _text(name, text, pos, size, font, color="#ffffff", bold=False, anchor=(0.5, 0.5), align="MiddleCenter",
          pivot=(0.5, 0.5)):
    return obj(name, components=[
        rect(anchor_min=anchor, pivot=pivot, pos=pos, size=size),
        comp("Text", text=text, fontSize=font, color=color, alignment=align, bold=bold),
    ])


def _caption(text, font=28):
    return obj("Label", components=[full_rect(), comp("Text", text=text, fontSize=font, color="#ffffff",
                                                      alignment="MiddleCenter", bold=True)])


def lifes():
    return obj("Lifes", components=[
        rect(anchor_min=(0, 1), pivot=(0, 1), pos=(24, -24), size=(250, 64)),
        comp("Image", color="#0b1222b0", raycastTarget=False),
    ], children=[
        obj("LifeText", components=[
            rect(anchor_min=(0, 0), anchor_max=(1, 1), pos=(26, 0), size=(-26, 0)),
            comp("Text", text="Life:   2", fontSize=36, color="#ffd84a", alignment="MiddleLeft", bold=True),
        ]),
        obj("Heart", components=[rect(anchor_min=(0, 0.5), pos=(22, 0), size=(30, 30)),
                                 comp("Image", sprite="life", color="#ff4d5e", raycastTarget=False)]),
    ])


def _hold(name, caption, pos, size, color, anchor, down, up, font=28, sprite=None):
    image = comp("Image", color=color) if sprite is None else comp("Image", color=color, sprite=sprite)
    return obj(name, active=False, components=[
        rect(anchor_min=anchor, pos=pos, size=size),
        image,
        comp("EventTrigger", entries=[dict(kind="PointerDown", **down), dict(kind="PointerUp", **up)]),
    ], children=[_caption(caption, font)])


def _steer(name, caption, x, value, other):
    """A steering button; let go while `other` is held, the steering follows `other`."""
    return obj(name, active=False, components=[
        rect(anchor_min=(0, 0), pos=(x, 150), size=(150, 150)),
        comp("Image", color="#1b2a44c8"),
        comp("SteerButton", value=value, InputController=INPUT, other="Hud/Controls/" + other),
    ], children=[_caption(caption, 64)])


def _press(name, caption, pos, size, color, anchor, on_click, font=26, children=()):
    return obj(name, active=False, components=[
        rect(anchor_min=anchor, pos=pos, size=size),
        comp("Image", color=color),
        comp("Button", onClick=on_click),
    ], children=[_caption(caption, font)] + list(children))


def _wheel():
    spokes = [
        obj("Spoke%d" % (i + 1), rotation=(0, 0, a), components=[
            rect(size=(210, 16)), comp("Image", color="#1b2a44", raycastTarget=False)])
        for i, a in enumerate((0, 90))
    ]
    return obj("SteeringWheel", active=False, components=[
        rect(anchor_min=(0, 0), pos=(190, 180), size=(250, 250)),
        comp("Image", sprite="wheel-ring", color="#e8eef8"),
        comp("SteeringWheel", UI_Element="Hud/Controls/SteeringWheel", InputController=INPUT),
    ], children=spokes + [
        obj("Hub", components=[rect(size=(70, 70)), comp("Image", sprite="circle", color="#f28c28", raycastTarget=False)]),
        obj("Top", components=[rect(pos=(0, 112), size=(22, 26)), comp("Image", color="#f28c28", raycastTarget=False)]),
    ])


def _hint(name, text, pos, size, arrow_pos, arrow_roll, anchor):
    return obj(name, components=[rect(anchor_min=anchor, pos=pos, size=size)], children=[
        obj("Plate", components=[full_rect(), comp("Image", color="#0b1222c8", raycastTarget=False)]),
        obj("Caption", components=[full_rect(), comp("Text", text=text, fontSize=24, color="#ffd84a",
                                                     alignment="MiddleCenter", bold=True)]),
        obj("Arrow", rotation=(0, 0, arrow_roll), components=[
            rect(pos=arrow_pos, size=(56, 56)), comp("Image", sprite="arrow", color="#ffd84a", raycastTarget=False)]),
    ])


def _dialog(name, title, title_color, active, card_children, size=(760, 460)):
    """A dimmer with a card; the card's children come in the order given (the revive dialog counts them)."""
    return obj(name, active=active, components=[full_rect(), comp("Image", color="#000000a6")], children=[
        obj("Card", components=[rect(size=size), comp("Image", color="#1b2a44")], children=[
            _text("Title", title, (0, size[1] / 2 - 70), (size[0] - 60, 80), 52, color=title_color, bold=True),
        ] + card_children),
    ])


def _dialog_button(name, caption, calls, x, y, color="#f28c28", size=(230, 80)):
    return obj(name, components=[rect(pos=(x, y), size=size), comp("Image", color=color), comp("Button", onClick=calls)],
               children=[_caption(caption, 32)])


def _scheme_option(name, caption, method, tick, x):
    return obj(name, components=[rect(pos=(x, -40), size=(200, 110)), comp("Image", color="#2a3a5e"),
                                 comp("Button", onClick=[call(method, target=HUD, component="PauseMenuScript")])],
               children=[
                   _caption(caption, 26),
                   obj(tick, active=False, components=[rect(anchor_min=(1, 1), pos=(-14, -14), size=(36, 36)),
                                                       comp("Image", sprite="circle", color="#3fae49",
                                                            raycastTarget=False)]),
               ])


def hud():
    left = "LeftButton"
    controls = [
        _steer(left, "<", 110, -1.0, "RightButton"),
        _steer("RightButton", ">", 290, 1.0, left),
        _wheel(),
        _hold("RaceButton", "RACE", (-110, 150), (150, 190), "#3fae49d0", (1, 0),
              input_call("SetRaceInput", 1.0), input_call("SetRaceInput", 0.0)),
        _hold("BrakeButton", "BRAKE", (-280, 130), (150, 150), "#c0392bd0", (1, 0),
              input_call("brakedown"), input_call("brakeup")),
        _hold("NitroButton", "NITRO", (-110, 340), (140, 140), "#1e88e5d0", (1, 0),
              hud_call("NitroButtonClickedDown"), hud_call("NitroButtonClickedUp"), font=26, sprite="circle"),
        _press("DriftButton", "DRIFT", (-280, 320), (130, 100), "#8e24aad0", (1, 0), [input_call("DriftButtonClicked")],
               children=[obj("DriftOn", active=False, components=[
                   rect(anchor_min=(0.5, 0), pos=(0, 12), size=(80, 10)),
                   comp("Image", color="#ffd84a", raycastTarget=False)])]),
        _press("ResetButton", "RESET", (-420, 110), (120, 80), "#546e7ad0", (1, 0), [input_call("ResetCar")]),
        _press("CameraButton", "VIEW", (-90, -180), (120, 80), "#1b2a44d0", (1, 1),
               [call("CameraButtonClicked", target="/MainCamera", component="VehicleCameraController")]),
        _press("PauseButton", "II", (-70, -60), (90, 90), "#1b2a44d0", (1, 1), [hud_call("pausebuttonclicked")],
               font=36),
    ]
    buttons = ["Hud/Controls/" + c["name"] for c in controls]
    pause = _dialog("PauseDialog", "PAUSED", "#f5c542", False, [
        _dialog_button("ResumeButton", "RESUME", [call("ResumeButtonClicked", target=HUD, component="PauseMenuScript")],
                       0, 110, color="#3fae49"),
        _text("SchemeCaption", "STEERING", (0, 40), (600, 40), 26, color="#b8c4dc"),
        _scheme_option("ButtonsOption", "BUTTONS", "ButtonsOptionClicked", "ButtonsTick", -220),
        _scheme_option("SteeringOption", "WHEEL", "SteeringOptionClicked", "SteeringTick", 0),
        _scheme_option("TiltOption", "TILT", "TiltOptionClicked", "TiltTick", 220),
        _dialog_button("RestartButton", "RESTART", [call("RestartButtonClicked", target=HUD, component="PauseMenuScript")],
                       -130, -170),
        _dialog_button("HomeButton", "HOME", [call("HomeButtonClicked", target=HUD, component="PauseMenuScript")],
                       130, -170),
    ], size=(760, 520))
    complete = _dialog("CompleteDialog", "LEVEL COMPLETE", "#f5c542", False, [
        _text("RewardCaption", "REWARD", (0, 80), (500, 50), 32, color="#b8c4dc"),
        _text("Reward", "0", (0, 20), (500, 80), 64, color="#7ee081", bold=True),
        _dialog_button("NextButton", "NEXT", [call("NextButtonClicked", target=HUD, component="GameCompleteScript")],
                       130, -130, color="#3fae49"),
        _dialog_button("HomeButton", "HOME", [call("HomeButtonClicked", target=HUD, component="GameCompleteScript")],
                       -130, -130),
    ])
    fail = _dialog("FailDialog", "LEVEL FAILED", "#ff6b5b", False, [
        _text("Message", "Off the road once too often, or out of time.", (0, 40), (700, 80), 30),
        _dialog_button("RestartButton", "RESTART",
                       [call("RestartButtonClicked", target=HUD, component="GameFailScript")], -130, -120),
        _dialog_button("HomeButton", "HOME", [call("HomeButtonClicked", target=HUD, component="GameFailScript")],
                       130, -120),
    ])
    revive = _dialog("ReviveDialog", "REVIVE?", "#f5c542", False, [
        _dialog_button("NoButton", "NO", [], -130, -120, color="#c0392b"),
        _dialog_button("YesButton", "YES", [call("DoRevive", target="/FallDetector", component="StuntFailScript")],
                       130, -120, color="#3fae49"),
        _text("Message", "No lives left. Drive on from the last safe place?", (0, 40), (700, 80), 30),
    ])
    hints = [
        _hint("nitrobutton", "NITRO: HOLD TO BOOST", (-330, 420), (300, 60), (160, -2), -90, (1, 0)),
        _hint("DriftButtonoff", "DRIFT ON / OFF", (-470, 300), (240, 60), (134, 0), 0, (1, 0)),
        _hint("timebar", "TIME LEFT", (0, -140), (220, 56), (0, 52), 90, (0.5, 1)),
        _hint("Meter", "YOUR SPEED", (330, -195), (220, 56), (-134, 0), 180, (0, 1)),
    ]
    meter = obj("SpeedMeter", components=[rect(anchor_min=(0, 1), pos=(130, -195), size=(170, 170)),
                                          comp("Image", sprite="circle", color="#0b1222c0", raycastTarget=False),
                                          comp("SpeedMeter", busSpeedText="Hud/SpeedMeter/Speed",
                                               needle="Hud/SpeedMeter/NeedlePivot/Needle")],
                children=[
                    obj("NeedlePivot", rotation=(0, 0, 80), components=[rect(size=(0, 0))], children=[
                        obj("Needle", components=[rect(pivot=(0.5, 0.0), size=(8, 70)),
                                                  comp("Image", color="#ff5a1f", raycastTarget=False)])]),
                    obj("Speed", components=[rect(pos=(0, -44), size=(120, 40)),
                                             comp("Text", text="0", fontSize=32, color="#ffffff",
                                                  alignment="MiddleCenter", bold=True)]),
                ])
    nitro_bar = obj("NitroBar", components=[rect(anchor_min=(0, 1), pivot=(0, 0.5), pos=(24, -330), size=(260, 26)),
                                            comp("Image", color="#2a3a5e", raycastTarget=False)],
                    children=[
                        obj("Fill", components=[full_rect(), comp("Image", color="#1e88e5", raycastTarget=False)]),
                        obj("Flame", components=[rect(anchor_min=(1, 0.5), pos=(18, 0), size=(28, 36)),
                                                 comp("Image", color="#ff8a1f", raycastTarget=False, enabled=False),
                                                 comp("FlameAnimation", Flame="Hud/NitroBar/Flame", flame1="flame1",
                                                      flame2="flame2", flame3="flame3", flame4="flame4")]),
                        _text("Caption", "NITRO", (0, 28), (260, 30), 22, color="#b8c4dc", anchor=(0, 0.5),
                              pivot=(0, 0.5), align="MiddleLeft"),
                    ])
    hud_panel = obj("Hud", components=[full_rect()], children=[
        obj("TimePlate", components=[rect(anchor_min=(0.5, 1), pos=(0, -50), size=(240, 76)),
                                     comp("Image", color="#0b1222b0", raycastTarget=False)]),
        _text("TimeText", "0 : 00", (0, -50), (240, 76), 50, bold=True, anchor=(0.5, 1)),
        meter,
        nitro_bar,
        obj("Controls", components=[full_rect()], children=controls),
        _text("LevelEnd", "", (0, 120), (900, 100), 64, color="#ffd84a", bold=True),
        obj("NativeAd"),
    ] + hints + [pause, complete, fail, revive, obj("Loading", template="RunLoading")])
    return obj("DriveHud", components=[
        full_rect(),
        comp("Canvas", referenceResolution=[1280, 720], scaleMode="ScaleWithScreenSize",
             screenMatchMode="MatchWidthOrHeight", matchWidthOrHeight=0.5),
        comp("GameplayScript", GameButtons=buttons, TimeText="Hud/TimeText", GameCompleteDialog="Hud/CompleteDialog",
             GameFailDialog="Hud/FailDialog", RewardText="Hud/CompleteDialog/Card/Reward",
             pausedialouge="Hud/PauseDialog", resetbutton="Hud/Controls/ResetButton", reviveDialog="Hud/ReviveDialog",
             nativeAdinactive="Hud/NativeAd"),
        comp("ObjectiveDialogScript1"),
        comp("PauseMenuScript", PauseDialog="Hud/PauseDialog", buttonsTick="Hud/PauseDialog/Card/ButtonsOption/ButtonsTick",
             steeringTick="Hud/PauseDialog/Card/SteeringOption/SteeringTick",
             TiltTick="Hud/PauseDialog/Card/TiltOption/TiltTick", LeftButton="Hud/Controls/" + left,
             RightButton="Hud/Controls/RightButton", Steering="Hud/Controls/SteeringWheel", loading="Hud/Loading",
             slider="Hud/Loading/Slider"),
        comp("GameCompleteScript", loading="Hud/Loading", slider="Hud/Loading/Slider"),
        comp("GameFailScript", loading="Hud/Loading", slider="Hud/Loading/Slider"),
    ], children=[hud_panel])


def objective_dialog():
    return _dialog("DriveObjectiveDialog", "OBJECTIVE", "#f5c542", True, [
        _dialog_button("OkButton", "OK", [call("OkButtonClicked", target="/DriveHud", component="ObjectiveDialogScript1")],
                       0, -150, color="#3fae49"),
    ])


# The four cars, one per character of the shop, in the cat's colours. Each is the same car under
# the paint: a 1000 kg body on four wheels whose collider "Chassis" (tag "sitcar") is what the
# fall detector catches and whose "Cabin" (tag "Player") is what the finish line sees.
CARS = {
    "DriveCarTiger": dict(paint="#e8862a", trim="#2a1a10", roof="#e8862a", glass="#2b3a4a", lights="#fff6c8",
                          stripes="tiger", wheel="#1c1c1c", rim="#f2ead8"),
    "DriveCarSnowLeopard": dict(paint="#d9dcdf", trim="#4f5358", roof="#f5f6f7", glass="#33414f", lights="#e8f4ff",
                                stripes="spots", wheel="#222222", rim="#4f5358", spoiler=True),
    "DriveCarPanther": dict(paint="#1b1b20", trim="#3a3a48", roof="#1b1b20", glass="#101418", lights="#f4d03f",
                            stripes="sheen", wheel="#111111", rim="#f4d03f", low=True),
    "DriveCarLion": dict(paint="#c99b4a", trim="#7a4a1c", roof="#e3c58a", glass="#2b3a4a", lights="#fff2c0",
                         stripes="mane", wheel="#2a2218", rim="#7a4a1c", tall=True),
}

CAR_RIDE = 0.68        # the body's centre above the road at rest


def _piece(name, pos, size, color, rotation=None, kind="box"):
    return obj(name, position=pos, rotation=rotation, components=[comp("MeshRenderer", mesh=kind, color=color,
                                                                        size=list(size))])


def _wheel_pair(look):
    wheels = []
    for name, x, z, front in (("WheelFL", -0.8, 1.35, True), ("WheelFR", 0.8, 1.35, True),
                              ("WheelRL", -0.8, -1.35, False), ("WheelRR", 0.8, -1.35, False)):
        wheel = comp("VehicleWheel", steered=True, frictionSlip=2.0) if front else \
            comp("VehicleWheel", handbraked=True, frictionSlip=1.8)
        side = -1 if x < 0 else 1
        wheels.append(obj(name, position=(x, -0.1, z), rotation=(0, 0, 90), components=[
            wheel, comp("MeshRenderer", mesh="cylinder", color=look["wheel"], size=[0.66, 0.26, 0.66])],
            children=[
                # The rim and one spoke across it, on the outer face: they show the wheel rolling.
                _piece("Rim", (0, -0.135 * side, 0), (0.36, 0.02, 0.36), look["rim"], kind="cylinder"),
                _piece("Spoke", (0, -0.15 * side, 0), (0.5, 0.02, 0.08), look["trim"]),
            ]))
    return wheels


def _look(look):
    paint, trim = look["paint"], look["trim"]
    low = look.get("low", False)
    tall = look.get("tall", False)
    cabin_h = 0.42 if low else (0.62 if tall else 0.5)
    cabin_y = 0.3 + cabin_h / 2
    pieces = [
        _piece("Hull", (0, 0, 0), (1.8, 0.6, 4.2), paint),
        _piece("Bonnet", (0, 0.31, 1.15), (1.7, 0.04, 1.6), paint),
        _piece("Roof", (0, cabin_y + cabin_h / 2 + 0.02, -0.3), (1.5, 0.05, 1.9), look["roof"]),
        _piece("Windscreen", (0, cabin_y, 0.72), (1.45, cabin_h * 0.9, 0.06), look["glass"], rotation=(-25, 0, 0)),
        _piece("RearWindow", (0, cabin_y, -1.32), (1.45, cabin_h * 0.85, 0.06), look["glass"], rotation=(20, 0, 0)),
        _piece("SideWindowLeft", (-0.81, cabin_y, -0.3), (0.04, cabin_h * 0.7, 1.7), look["glass"]),
        _piece("SideWindowRight", (0.81, cabin_y, -0.3), (0.04, cabin_h * 0.7, 1.7), look["glass"]),
        _piece("BumperFront", (0, -0.2, 2.12), (1.84, 0.22, 0.12), trim),
        _piece("BumperRear", (0, -0.2, -2.12), (1.84, 0.22, 0.12), trim),
        _piece("Grille", (0, 0.02, 2.11), (0.9, 0.2, 0.04), trim),
        _piece("HeadlightLeft", (-0.62, 0.08, 2.11), (0.36, 0.16, 0.04), look["lights"]),
        _piece("HeadlightRight", (0.62, 0.08, 2.11), (0.36, 0.16, 0.04), look["lights"]),
        _piece("TaillightLeft", (-0.66, 0.1, -2.11), (0.3, 0.14, 0.04), "#c0392b"),
        _piece("TaillightRight", (0.66, 0.1, -2.11), (0.3, 0.14, 0.04), "#c0392b"),
        _piece("MirrorLeft", (-0.98, 0.42, 0.55), (0.16, 0.1, 0.08), trim),
        _piece("MirrorRight", (0.98, 0.42, 0.55), (0.16, 0.1, 0.08), trim),
    ]
    kind = look["stripes"]
    if kind == "tiger":
        for i, z in enumerate((1.7, 1.2, 0.7, -1.6, -1.9)):
            pieces.append(_piece("Stripe%d" % (i + 1), (0, 0.32, z), (1.72, 0.03, 0.12), trim, rotation=(0, 8 * (-1) ** i, 0)))
        for i, z in enumerate((-0.9, -0.3, 0.3)):
            pieces.append(_piece("RoofStripe%d" % (i + 1), (0, cabin_y + cabin_h / 2 + 0.05, z), (1.52, 0.02, 0.1), trim))
    elif kind == "spots":
        spots = [(-0.5, 1.5), (0.3, 1.2), (-0.2, 0.8), (0.55, 1.75), (-0.4, -1.7), (0.35, -1.9)]
        for i, (x, z) in enumerate(spots):
            pieces.append(_piece("Spot%d" % (i + 1), (x, 0.33, z), (0.16, 0.02, 0.16), trim, kind="cylinder"))
        for i, z in enumerate((-1.4, -0.4, 0.6)):
            pieces.append(_piece("SideSpot%d" % (i + 1), (-0.91, 0.05, z), (0.02, 0.14, 0.14), trim))
            pieces.append(_piece("SideSpotR%d" % (i + 1), (0.91, -0.05, z + 0.3), (0.02, 0.14, 0.14), trim))
    elif kind == "sheen":
        pieces.append(_piece("Sheen", (0, 0.33, 1.15), (0.5, 0.02, 1.5), "#3a3a48"))
        pieces.append(_piece("Scoop", (0, 0.4, 1.2), (0.5, 0.12, 0.6), trim))
    elif kind == "mane":
        pieces.append(_piece("RoofRack", (0, cabin_y + cabin_h / 2 + 0.14, -0.3), (1.6, 0.16, 1.7), trim))
        pieces.append(_piece("BullBar", (0, 0.05, 2.24), (1.5, 0.5, 0.1), trim))
        pieces.append(_piece("SpareWheel", (0, 0.1, -2.25), (0.6, 0.2, 0.6), look["wheel"], rotation=(90, 0, 0),
                             kind="cylinder"))
    if look.get("spoiler"):
        pieces.append(_piece("Spoiler", (0, 0.62, -1.95), (1.7, 0.06, 0.35), trim))
        pieces.append(_piece("SpoilerPostLeft", (-0.6, 0.45, -1.95), (0.06, 0.3, 0.1), trim))
        pieces.append(_piece("SpoilerPostRight", (0.6, 0.45, -1.95), (0.06, 0.3, 0.1), trim))
    return pieces, cabin_y, cabin_h


def car(name):
    look = CARS[name]
    pieces, cabin_y, cabin_h = _look(look)
    flare = obj("BackLightFlare", position=(-0.66, 0.1, -2.16), children=[
        obj("Right", position=(1.32, 0, 0), components=[comp("LensFlare", color="#ff2a1a", brightness=0.8, enabled=False)]),
    ], components=[comp("LensFlare", color="#ff2a1a", brightness=0.8, enabled=False)])
    burners = [obj("Afterburner%d" % (i + 1), active=False, position=(x, -0.15, -2.25), components=[
        comp("ParticleSystem", count=12, color="#5fb8ff", size=0.22, lifetime=0.25, speed=3, duration=0.1, looping=True),
        comp("MeshRenderer", mesh="sphere", color="#7fd0ff", size=[0.22, 0.22, 0.5]),
    ]) for i, x in enumerate((-0.45, 0.45))]
    return obj(name, position=(0, CAR_RIDE, 0), components=[
        comp("Rigidbody", mass=1000, angularDrag=0.1, centerOfMass=[0, -0.25, 0]),
        comp("VehicleController"),
        comp("VehicleTelemetry"),
        comp("VehicleDamage"),
        comp("VehicleViewConfig", viewDistance=6.5, viewHeight=2.4, viewDamping=3, viewMinDistance=3, viewMinHeight=5),
        comp("VehicleNitro", startLook=60, EndLook=75, nitrobar="/DriveHud/Hud/NitroBar/Fill",
             Car1AfterBurner1="Afterburner1", Car1AfterBurner2="Afterburner2"),
        comp("VehicleSound", engineSound="EngineSound", skidSound="SkidSound"),
    ], children=[
        obj("Chassis", tag="sitcar", components=[comp("BoxCollider", size=[1.8, 0.6, 4.2])]),
        obj("Cabin", tag="Player", position=(0, cabin_y, -0.3), components=[
            comp("BoxCollider", size=[1.6, cabin_h, 2.2]),
            comp("MeshRenderer", mesh="box", color=look["roof"], size=[1.6, cabin_h, 2.0])]),
        obj("body", children=[flare] + pieces),
    ] + burners + _wheel_pair(look) + [
        obj("EngineSound", components=[comp("AudioSource", clip="engine", playOnAwake=True, loop=True, volume=0.3)]),
        obj("SkidSound", components=[comp("AudioSource", clip="skid", playOnAwake=False, loop=True, volume=0.6)]),
    ])


ALL = {
    "Lifes": (lifes, "The lives panel of a driving level: the HUD copies it under its panel at the start of a level.\n"
                     "Its first child carries the label (\"Life:   2\")."),
    "DriveHud": (hud, "The interface of a driving level: the HUD (GameplayScript) with the driving controls of the\n"
                      "three schemes, nitro bar, speedometer, the intro's hints, and the objective, pause, complete,\n"
                      "fail and revive dialogs with their screens' components. The controls drive the vehicle input\n"
                      "on /VehicleManager; the camera button cycles /MainCamera's views; revive's Yes calls\n"
                      "/FallDetector. The scene names it \"DriveHud\" and sets LevelTime and lastCheckPointPosition,\n"
                      "and adds a DriveObjectiveDialog as its last child (ObjectiveDialogScript1.ObjectiveDialog)."),
    "DriveCarTiger": (lambda: car("DriveCarTiger"), "Car of character 1: an orange sports car with dark tiger stripes."),
    "DriveCarSnowLeopard": (lambda: car("DriveCarSnowLeopard"), "Car of character 2: a light grey rally car with dark\n"
                                                                "spots and a roof spoiler."),
    "DriveCarPanther": (lambda: car("DriveCarPanther"), "Car of character 3: a low black muscle car with yellow lights."),
    "DriveCarLion": (lambda: car("DriveCarLion"), "Car of character 4: a tall golden off-roader with a dark roof rack\n"
                                                  "and bull bar."),
    "DriveObjectiveDialog": (objective_dialog, "The objective shown when a driving level opens, for the last child of\n"
                                               "the DriveHud; levels add its \"Message\" to the card. OK starts play."),
}
