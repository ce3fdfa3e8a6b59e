"""The repeated pieces of the run levels, written to scenes/templates/."""

from scenejson import comp, obj, mesh, rect, full_rect, call, ring_points, vec

# Capsule fitted to the big-cat models: feet at the object's position.
CAT_RADIUS = 0.45
CAT_HEIGHT = 1.4

RING_RADIUS = 2.4


def big_cat():
    return obj("BigCat", tag="Player", active=False, components=[
        comp("CharacterController", radius=CAT_RADIUS, height=CAT_HEIGHT, center=[0, CAT_HEIGHT / 2, 0],
             stepOffset=0.3, slopeLimit=45),
        comp("Animator"),
        comp("CharacterControllerScript", eyes="Eyes"),
        comp("PlayerController"),
        comp("PoseRig"),
    ], children=[
        obj("Eyes", position=(0, 0.95, 0.8), rotation=(55, 0, 0)),
    ])


def _box(name, color, size, position=(0, 0, 0), rotation=None, kind="box"):
    """One piece of a model: a primitive in its model object's space."""
    part = {"name": name, "mesh": kind, "color": color, "size": vec(*size), "position": vec(*position)}
    if rotation is not None and any(abs(a) > 1e-9 for a in rotation):
        part["rotation"] = vec(*rotation)
    return part


def _model(name, parts, position=(0, 0, 0), rotation=None):
    return obj(name, position=position, rotation=rotation, components=[comp("ModelRenderer", parts=parts)])


def _cat_body(coat, belly, paws, head_color=None, leg_height=0.55, tail=None, ear_color=None, eye="#f4d03f",
              marks=None):
    """A low-poly cat facing +z with its feet at y 0. The pose layer turns the four legs about their
    hips, the tail about its root and the head about the neck, so each is a pivot with its pieces
    under it. `marks` adds pattern pieces: {"Body": [...], "Head": [...], "Tail": [...], "Leg": [...]}."""
    head_color = head_color or coat
    ear_color = ear_color or head_color
    marks = marks or {}
    top = leg_height
    body = [
        _box("Body", coat, (0.7, 0.6, 1.5), (0, top + 0.3, 0)),
        _box("Chest", coat, (0.64, 0.56, 0.3), (0, top + 0.32, 0.78)),
        _box("Haunch", coat, (0.66, 0.56, 0.34), (0, top + 0.3, -0.72)),
        _box("Belly", belly, (0.58, 0.1, 1.3), (0, top + 0.02, 0)),
        _box("Neck", coat, (0.46, 0.4, 0.4), (0, top + 0.45, 0.78), (-30, 0, 0)),
    ] + marks.get("Body", [])
    pieces = [_model("Body", body)]
    head = [
        _box("Skull", head_color, (0.54, 0.46, 0.5), (0, 0.06, 0.2)),
        _box("Cheeks", belly, (0.5, 0.16, 0.2), (0, -0.1, 0.36)),
        _box("Muzzle", belly, (0.32, 0.2, 0.2), (0, -0.04, 0.5)),
        _box("Nose", "#2b1d18", (0.12, 0.08, 0.05), (0, 0.04, 0.61)),
        _box("Mouth", "#2b1d18", (0.16, 0.02, 0.02), (0, -0.1, 0.6)),
        _box("EyeLeft", eye, (0.1, 0.07, 0.02), (-0.13, 0.14, 0.45)),
        _box("EyeRight", eye, (0.1, 0.07, 0.02), (0.13, 0.14, 0.45)),
        _box("PupilLeft", "#111111", (0.03, 0.07, 0.02), (-0.13, 0.14, 0.46)),
        _box("PupilRight", "#111111", (0.03, 0.07, 0.02), (0.13, 0.14, 0.46)),
        _box("EarLeft", ear_color, (0.14, 0.15, 0.07), (-0.19, 0.34, 0.08), (0, 0, 12)),
        _box("EarRight", ear_color, (0.14, 0.15, 0.07), (0.19, 0.34, 0.08), (0, 0, -12)),
        _box("EarInnerLeft", "#e8a0a0", (0.08, 0.09, 0.02), (-0.19, 0.33, 0.12), (0, 0, 12)),
        _box("EarInnerRight", "#e8a0a0", (0.08, 0.09, 0.02), (0.19, 0.33, 0.12), (0, 0, -12)),
    ] + marks.get("Head", [])
    pieces.append(_model("Head", head, position=(0, top + 0.5, 0.78)))
    for name, x, z in (("LegFrontLeft", -0.22, 0.56), ("LegFrontRight", 0.22, 0.56),
                       ("LegBackLeft", -0.22, -0.56), ("LegBackRight", 0.22, -0.56)):
        leg = [
            _box("Limb", coat, (0.2, leg_height, 0.22), (0, -leg_height / 2, 0)),
            _box("Paw", paws, (0.23, 0.09, 0.28), (0, -leg_height + 0.045, 0.03)),
        ] + marks.get("Leg", [])
        pieces.append(_model(name, leg, position=(x, top + 0.02, z)))
    tail = tail or {}
    length = tail.get("length", 0.95)
    thick = tail.get("thickness", 0.11)
    tail_pieces = [
        _box("TailBase", tail.get("color", coat), (thick, thick, length * 0.55), (0, 0, -length * 0.27)),
        _box("TailTip", tail.get("tip", tail.get("color", coat)), (thick * 0.9, thick * 0.9, length * 0.47),
             (0, 0, -length * 0.76)),
    ] + marks.get("Tail", [])
    pieces.append(_model("Tail", tail_pieces, position=(0, top + 0.48, -0.86), rotation=(-25, 0, 0)))
    return pieces


def tiger():
    coat, dark, white = "#e8862a", "#2a1a10", "#f2ead8"
    marks = {
        # Rings all round the body, on the head, the legs and the tail.
        "Body": [_box("Stripe%d" % (i + 1), dark, (0.72, 0.62, 0.07), (0, 0.85, z))
                 for i, z in enumerate((-0.6, -0.3, 0.0, 0.3, 0.6))]
        + [_box("HaunchStripe", dark, (0.68, 0.58, 0.07), (0, 0.85, -0.78))],
        "Head": [_box("HeadStripe%d" % (i + 1), dark, (0.05, 0.02, 0.3), (x, 0.3, 0.2)) for i, x in enumerate((-0.12, 0.0, 0.12))]
        + [_box("CheekStripe%d" % (i + 1), dark, (0.02, 0.04, 0.14), (x, 0.02, 0.3)) for i, x in enumerate((-0.28, 0.28))],
        "Leg": [_box("LegStripe%d" % (i + 1), dark, (0.22, 0.05, 0.24), (0, y, 0)) for i, y in enumerate((-0.18, -0.32))],
        "Tail": [_box("TailStripe%d" % (i + 1), dark, (0.13, 0.13, 0.06), (0, 0, z))
                 for i, z in enumerate((-0.3, -0.55, -0.8))],
    }
    pieces = _cat_body(coat, white, white, tail={"tip": dark}, marks=marks)
    return obj("Tiger", template="BigCat", children=pieces)


def snow_leopard():
    coat, spot, white = "#d9dcdf", "#4f5358", "#f5f6f7"
    body_spots = [(-0.36, 0.92, -0.5), (-0.36, 0.75, -0.1), (-0.36, 0.95, 0.3), (-0.36, 0.78, 0.62),
                  (0.36, 0.85, -0.35), (0.36, 0.95, 0.1), (0.36, 0.74, 0.5), (0.36, 0.9, -0.7),
                  (-0.15, 1.16, -0.3), (0.18, 1.16, 0.25), (0.0, 1.16, -0.6), (-0.1, 1.16, 0.55)]
    marks = {
        "Body": [_box("Spot%d" % (i + 1), spot, (0.1, 0.1, 0.1), p) for i, p in enumerate(body_spots)],
        "Head": [_box("HeadSpot%d" % (i + 1), spot, (0.06, 0.02, 0.06), p)
                 for i, p in enumerate(((-0.14, 0.3, 0.12), (0.12, 0.3, 0.26), (0.0, 0.3, 0.02)))],
        "Leg": [_box("LegSpot", spot, (0.05, 0.06, 0.06), (-0.1, -0.22, 0.05))],
        "Tail": [_box("TailRing%d" % (i + 1), spot, (0.19, 0.19, 0.06), (0, 0, z)) for i, z in enumerate((-0.45, -0.8, -1.05))],
    }
    pieces = _cat_body(coat, white, white, eye="#8fd3e8", tail={"thickness": 0.17, "length": 1.2}, marks=marks)
    return obj("SnowLeopard", template="BigCat", children=pieces)


def panther():
    coat = "#1b1b20"
    marks = {"Body": [_box("Sheen", "#3a3a48", (0.4, 0.02, 1.2), (0, 1.21, 0))]}
    pieces = _cat_body(coat, "#2a2a31", "#2a2a31", leg_height=0.6, tail={"length": 1.05, "thickness": 0.1},
                       ear_color="#26262e", marks=marks)
    return obj("Panther", template="BigCat", children=pieces)


def lion():
    coat, mane = "#c99b4a", "#7a4a1c"
    marks = {
        "Head": [_box("Mane", mane, (0.82, 0.8, 0.42), (0, 0.0, 0.02)),
                 _box("ManeTop", mane, (0.6, 0.16, 0.3), (0, 0.38, 0.1))],
        "Tail": [_box("TailTuft", mane, (0.24, 0.24, 0.24), (0, 0, -0.98), kind="sphere")],
    }
    pieces = _cat_body(coat, "#e3c58a", "#e3c58a", marks=marks)
    return obj("Lion", template="BigCat", children=pieces)


def hurdle():
    return obj("RunHurdle", tag="Hurdle", components=[
        comp("BoxCollider", isTrigger=True, size=[8, 0.9, 0.5], center=[0, -0.35, 0]),
        mesh("box", "#e53935", (8, 0.18, 0.18), striped=True, textureScale=[8, 1]),
    ])


def checkpoint():
    pieces = []
    for i, (x, y, roll) in enumerate(ring_points(RING_RADIUS, 16)):
        pieces.append(obj("Ring%d" % (i + 1), position=(x, RING_RADIUS + y, 0), rotation=(0, 0, roll),
                          components=[mesh("box", "#5ff2ff", (0.98, 0.22, 0.22))]))
    pieces.append(obj("Pad", position=(0, 0.015, 0), components=[mesh("box", "#2fd3e8", (4.4, 0.03, 0.9))]))
    return obj("RunCheckpoint", tag="checkpoint", components=[
        comp("BoxCollider", isTrigger=True, size=[8, 3, 1], center=[0, 1.5, 0]),
    ], children=pieces)


def checkpoint_burst():
    return obj("RunCheckpointBurst", components=[
        comp("ParticleSystem", count=48, color="#ffd84a", size=0.3, lifetime=1.2, speed=5, gravity=4, duration=1.5,
             looping=False, playOnAwake=True),
    ])


def finish():
    return obj("RunFinish", tag="stuntfinalposition", components=[
        comp("BoxCollider", isTrigger=True, size=[8, 3.5, 1.5], center=[0, 1.75, 0]),
    ], children=[
        obj("Line", position=(0, 0.015, 0), components=[
            mesh("box", "#111111", (6, 0.03, 1.2), striped=True, textureScale=[12, 2])]),
        obj("Banner", position=(0, 5.2, -0.45), components=[
            comp("TextMesh", text="FINISH", color="#ffffff", characterSize=1.1, bold=True)]),
    ])


def ground():
    return obj("RunGround", layer=2, components=[
        comp("BoxCollider", size=[8, 4, 10]),
        mesh("box", "#5fa845", (8, 4, 10), castShadows=False),
    ])


def surface():
    return obj("RunSurface", components=[
        comp("MeshCollider", vertices=[[-0.5, 0, -0.5], [0.5, 0, -0.5], [0.5, 0, 0.5], [-0.5, 0, 0.5]], indices=[0, 2, 1, 0, 3, 2]),
    ])


def wall():
    return obj("RunWall", layer=2, components=[
        comp("BoxCollider", size=[0.6, 6, 10]),
        mesh("box", "#8a6a44", (0.6, 6, 10)),
    ])


def ramp():
    return obj("RunRamp", components=[
        comp("MeshCollider", mesh="ramp"),
        mesh("ramp", "#6cbf50", (1, 1, 1)),
    ])


def pit_hazard():
    return obj("RunPitHazard", tag="Hurdle", components=[
        comp("BoxCollider", isTrigger=True, size=[8, 1, 4]),
        mesh("box", "#2e86c8", (8, 1, 4)),
    ])


def tree():
    return obj("RunTree", components=[mesh("sphere", "#3f8f3a", (3, 3, 3))], children=[
        obj("Trunk", position=(0, -2.3, 0), components=[mesh("cylinder", "#6b4a2b", (0.45, 3, 0.45))]),
    ])


def pine():
    return obj("RunPine", components=[mesh("sphere", "#2f5f3a", (2.8, 2.2, 2.8))], children=[
        obj("Middle", position=(0, 1.5, 0), components=[mesh("sphere", "#2f5f3a", (2.0, 1.8, 2.0))]),
        obj("Top", position=(0, 2.8, 0), components=[mesh("sphere", "#2f5f3a", (1.1, 1.4, 1.1))]),
        obj("Trunk", position=(0, -1.9, 0), components=[mesh("cylinder", "#5a3d24", (0.4, 2.2, 0.4))]),
    ])


def rock():
    return obj("RunRock", components=[mesh("sphere", "#8b8b86", (1.6, 1.0, 1.3))])


def canvas():
    return obj("RunCanvas", components=[
        full_rect(),
        comp("Canvas", referenceResolution=[1280, 720], scaleMode="ScaleWithScreenSize",
             screenMatchMode="MatchWidthOrHeight", matchWidthOrHeight=0.5),
    ])


def label():
    return obj("RunLabel", components=[
        full_rect(),
        comp("Text", text="", fontSize=36, color="#ffffff", alignment="MiddleCenter", bold=True),
    ])


def button():
    return obj("RunButton", components=[
        rect(size=(230, 80)),
        comp("Image", color="#f28c28"),
        comp("Button"),
    ])


def _text(name, text, pos, size, font, color="#ffffff", bold=False, anchor=(0.5, 0.5), align="MiddleCenter"):
    return obj(name, components=[
        rect(anchor_min=anchor, pos=pos, size=size),
        comp("Text", text=text, fontSize=font, color=color, alignment=align, bold=bold),
    ])


def _dialog_button(name, caption, method, x, y, color="#f28c28"):
    return obj(name, template="RunButton", components=[
        rect(pos=(x, y), size=(230, 80)),
        comp("Image", color=color),
        comp("Button", onClick=[call(method)]),
    ], children=[obj("Label", template="RunLabel", components=[comp("Text", text=caption)])])


def dialog():
    return obj("RunDialog", components=[
        full_rect(),
        comp("Image", color="#000000a6"),
    ], children=[
        obj("Card", components=[rect(size=(760, 460)), comp("Image", color="#1b2a44")], children=[
            obj("Band", components=[rect(anchor_min=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), pos=(0, -8), size=(0, 12)),
                                    comp("Image", color="#f5a623", raycastTarget=False)]),
        ]),
    ])


def objective_dialog():
    return obj("RunObjectiveDialog", template="RunDialog", children=[
        _text("Title", "OBJECTIVE", (0, 160), (700, 70), 52, color="#f5c542", bold=True),
        _dialog_button("OkButton", "OK", "OkButtonClicked", 0, -150, color="#3fae49"),
    ])


def pause_dialog():
    return obj("RunPauseDialog", template="RunDialog", active=False, children=[
        _text("Title", "PAUSED", (0, 150), (700, 80), 60, color="#f5c542", bold=True),
        _dialog_button("ResumeButton", "RESUME", "Resume", 0, 30, color="#3fae49"),
        _dialog_button("RestartButton", "RESTART", "RestartButton", -130, -110),
        _dialog_button("HomeButton", "HOME", "HomeButton", 130, -110),
    ])


def complete_dialog():
    return obj("RunCompleteDialog", template="RunDialog", active=False, children=[
        _text("Title", "LEVEL COMPLETE", (0, 160), (740, 80), 56, color="#f5c542", bold=True),
        _text("RewardCaption", "REWARD", (0, 80), (500, 50), 32, color="#b8c4dc"),
        _text("Reward", "0", (0, 20), (500, 80), 64, color="#7ee081", bold=True),
        _dialog_button("NextButton", "NEXT", "Next", 0, -80, color="#3fae49"),
        _dialog_button("RestartButton", "RESTART", "RestartButton", -130, -170),
        _dialog_button("HomeButton", "HOME", "HomeButton", 130, -170),
    ])


def failed_dialog():
    return obj("RunFailedDialog", template="RunDialog", active=False, children=[
        _text("Title", "LEVEL FAILED", (0, 150), (740, 80), 56, color="#ff6b5b", bold=True),
        _text("Message", "No lives left. Try the course again!", (0, 40), (700, 80), 32),
        _dialog_button("RestartButton", "RESTART", "RestartButton", -130, -120),
        _dialog_button("HomeButton", "HOME", "HomeButton", 130, -120),
    ])


def timeup_dialog():
    return obj("RunTimeUpDialog", template="RunDialog", active=False, children=[
        _text("Title", "TIME UP", (0, 150), (740, 80), 60, color="#ff6b5b", bold=True),
        _text("Message", "The clock ran out before the finish.", (0, 40), (700, 80), 32),
        _dialog_button("RestartButton", "RESTART", "RestartButton", -130, -120),
        _dialog_button("HomeButton", "HOME", "HomeButton", 130, -120),
    ])


def loading():
    return obj("RunLoading", active=False, components=[full_rect(), comp("Image", color="#0b1222")], children=[
        _text("Title", "LOADING...", (0, 70), (800, 90), 56, color="#f5c542", bold=True),
        obj("Slider", components=[
            rect(pos=(0, -20), size=(800, 26)),
            comp("Image", color="#2a3a5e"),
            comp("Slider", minValue=0, maxValue=100, value=0, fillRect="Slider/Fill"),
        ], children=[
            obj("Fill", components=[rect(anchor_min=(0, 0), anchor_max=(0, 1), pivot=(0, 0.5), size=(0, 0)),
                                    comp("Image", color="#f28c28", raycastTarget=False)]),
        ]),
    ])


def _hold_button(name, caption, button_name, pos, size, color):
    return obj(name, components=[
        rect(anchor_min=(1, 0), pos=pos, size=size),
        comp("Image", color=color),
        comp("HoldButton", buttonName=button_name),
    ], children=[obj("Label", template="RunLabel", components=[comp("Text", text=caption, fontSize=30)])])


def _corner_button(name, caption, method, pos, size, color, anchor):
    return obj(name, components=[
        rect(anchor_min=anchor, pos=pos, size=size),
        comp("Image", color=color),
        comp("Button", onClick=[call(method)]),
    ], children=[obj("Label", template="RunLabel", components=[comp("Text", text=caption, fontSize=30)])])


def controls():
    return obj("RunControls", active=False, components=[full_rect()], children=[
        obj("Joystick", components=[
            rect(anchor_min=(0, 0), pos=(200, 190), size=(240, 240)),
            comp("Image", color="#1b2a4480"),
            comp("OnScreenJoystick", movementRange=80, knob="Joystick/Knob"),
        ], children=[
            obj("Knob", components=[rect(size=(100, 100)), comp("Image", color="#ffffffc8", raycastTarget=False)]),
        ]),
        _hold_button("JumpButton", "JUMP", "Jump", (-130, 140), (170, 170), "#3fae49c8"),
        _hold_button("SprintButton", "RUN", "Sprint", (-320, 100), (150, 150), "#f28c28c8"),
        _corner_button("RoarButton", "ROAR", "RoarButton", (-130, 330), (150, 110), "#c0392bc8", (1, 0)),
        _corner_button("PauseButton", "II", "PauseButtonFunction", (-70, -60), (90, 90), "#1b2a44d0", (1, 1)),
    ])


ALL = {
    "BigCat": (big_cat, "A run-level character: the capsule mover, the movement and trigger components and the\n"
                        "surface probe \"Eyes\" in front of the head. The four looks add their model pieces."),
    "BigCatTiger": (tiger, "Character 1: an orange tiger with dark stripes."),
    "BigCatSnowLeopard": (snow_leopard, "Character 2: a light grey snow leopard with dark spots and a thick tail."),
    "BigCatPanther": (panther, "Character 3: a black panther, long-legged, with yellow eyes."),
    "BigCatLion": (lion, "Character 4: a golden lion with a dark mane."),
    "RunHurdle": (hurdle, "A hurdle: a striped bar 0.8 m up; its trigger covers the ground to 0.9 m, 0.5 m deep.\n"
                          "Levels size the bar and the trigger to the course's width and add the posts."),
    "RunCheckpoint": (checkpoint, "A checkpoint: a glowing ring over the course and the trigger the runner passes through.\n"
                                  "Levels size the trigger to the course's width."),
    "RunCheckpointBurst": (checkpoint_burst, "The burst of sparks left at a reached checkpoint."),
    "RunFinish": (finish, "The finish: its trigger, the chequered line and the banner. Levels add the arch."),
    "RunGround": (ground, "A solid block of course ground; levels size it and lay a RunSurface on its top. The block is on\n"
                          "the layer rays ignore, so the runner's surface probe never meets its upright faces (the far\n"
                          "side of a gap, a ledge) and tips the animal over."),
    "RunSurface": (surface, "The top of a ground block as the runner's surface probe sees it: a flat quad one unit square,\n"
                            "with no upright faces; levels scale it to the block's top."),
    "RunWall": (wall, "A solid side wall, on the layer rays ignore; levels size it."),
    "RunRamp": (ramp, "A wedge rising towards +z, one unit each way; levels scale it to (width, rise, length)."),
    "RunPitHazard": (pit_hazard, "The water (or lava) at the bottom of a gap: touching it costs a life like a hurdle."),
    "RunTree": (tree, "A round tree; its crown is the root, so levels can recolour it."),
    "RunPine": (pine, "A pine of three stacked crowns."),
    "RunRock": (rock, "A boulder; levels recolour and scale it."),
    "RunCanvas": (canvas, "The root of a run level's interface, laid out on a 1280x720 reference."),
    "RunLabel": (label, "A caption filling its parent."),
    "RunButton": (button, "A dialog button plate; uses add a RunLabel child and their onClick calls."),
    "RunDialog": (dialog, "A dialog: dims and blocks the screen behind a card."),
    "RunObjectiveDialog": (objective_dialog, "The objective shown when a level opens; levels add the \"Message\".\n"
                                              "OK starts the level."),
    "RunPauseDialog": (pause_dialog, "The pause dialog: resume, restart, home."),
    "RunCompleteDialog": (complete_dialog, "The level-complete dialog: the reward (\"Reward\"), next, restart, home."),
    "RunFailedDialog": (failed_dialog, "The dialog shown when the last life is lost: restart, home."),
    "RunTimeUpDialog": (timeup_dialog, "The dialog shown when the countdown runs out: restart, home."),
    "RunLoading": (loading, "The loading screen shown before a run level changes scene."),
    "RunControls": (controls, "The on-screen play controls: joystick (\"Horizontal\"/\"Vertical\"), jump and sprint\n"
                              "(held buttons \"Jump\"/\"Sprint\"), roar and pause."),
}
