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
        _hold(left, "<", (110, 150), (150, 150), "#1b2a44c8", (0, 0),
              input_call("SetSteerInput", -1.0), input_call("SetSteerInput", 0.0), font=64),
        _hold("RightButton", ">", (290, 150), (150, 150), "#1b2a44c8", (0, 0),
              input_call("SetSteerInput", 1.0), input_call("SetSteerInput", 0.0), font=64),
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
        _hint("DriftButtonoff", "DRIFT ON / OFF", (-470, 300), (240, 60), (134, 0), -90, (1, 0)),
        _hint("timebar", "TIME LEFT", (0, -140), (220, 56), (0, 52), 0, (0.5, 1)),
        _hint("Meter", "YOUR SPEED", (330, -200), (220, 56), (-134, 0), 90, (0, 1)),
    ]
    meter = obj("SpeedMeter", components=[rect(anchor_min=(0, 1), pos=(130, -150), size=(170, 170)),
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
    nitro_bar = obj("NitroBar", components=[rect(anchor_min=(0, 1), pivot=(0, 0.5), pos=(24, -280), size=(260, 26)),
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


ALL = {
    "Lifes": (lifes, "The lives panel of a driving level: the HUD copies it under its panel at the start of a level.\n"
                     "Its first child carries the label (\"Life:   2\")."),
    "DriveHud": (hud, "The interface of a driving level: the HUD (GameplayScript) with the driving controls of the\n"
                      "three schemes, nitro bar, speedometer, the intro's hints, and the objective, pause, complete,\n"
                      "fail and revive dialogs with their screens' components. The controls drive the vehicle input\n"
                      "on /VehicleManager; the camera button cycles /MainCamera's views; revive's Yes calls\n"
                      "/FallDetector. The scene names it \"DriveHud\" and sets LevelTime and lastCheckPointPosition,\n"
                      "and adds a DriveObjectiveDialog as its last child (ObjectiveDialogScript1.ObjectiveDialog)."),
    "DriveObjectiveDialog": (objective_dialog, "The objective shown when a driving level opens, for the last child of\n"
                                               "the DriveHud; levels add its \"Message\" to the card. OK starts play."),
}
