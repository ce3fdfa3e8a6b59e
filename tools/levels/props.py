"""Moving props for the scenes: each returns one scene object that keeps itself moving with the
game's motion behaviours (see docs/behaviours.md). None has a collider, so props can stand anywhere
beside a course without changing how it plays."""

from scenejson import comp, obj, mesh


def fan(name, position, heading=0.0, color="#d8dde3", radius=1.2, pole=3.0):
    """A pole with a four-bladed fan on top; the rotor spins about its forward axis (rotarRotation,
    1280 deg/s). Three objects."""
    return obj(name, position=(position[0], position[1] + pole / 2, position[2]), rotation=(0, heading, 0),
               components=[mesh("cylinder", "#7b8088", (0.16, pole, 0.16))], children=[
        obj("Rotor", position=(0, pole / 2, 0.15), components=[comp("rotarRotation"), mesh("box", color, (0.22, 2 * radius, 0.04))],
            children=[obj("Cross", components=[mesh("box", color, (2 * radius, 0.22, 0.04))])]),
    ])


def windmill(name, position, heading=0.0, tower="#e9e2d0", sails="#b03a2e", height=6.0):
    """A windmill whose sails turn slowly about their own forward axis (rotate). Three objects."""
    return obj(name, position=(position[0], position[1] + height / 2, position[2]), rotation=(0, heading, 0),
               components=[mesh("cylinder", tower, (1.6, height, 1.6))], children=[
        obj("Sails", position=(0, height / 2 + 0.4, 0.9), components=[comp("rotate", axis=[0, 0, 90]),
                                                                      mesh("box", sails, (0.6, 6.0, 0.05))],
            children=[obj("Cross", components=[mesh("box", sails, (6.0, 0.6, 0.05))])]),
    ])


def flag(name, position, color="#f4d03f", pole=4.0, speed=40.0):
    """A pennant on a swivel that turns about the world's up axis (RotationScript). Three objects."""
    return obj(name, position=(position[0], position[1] + pole / 2, position[2]),
               components=[mesh("cylinder", "#d0d3d8", (0.1, pole, 0.1))], children=[
        obj("Swivel", position=(0, pole / 2 - 0.4, 0), components=[comp("RotationScript", speed=speed, RotateFactor=[0, 1, 0])],
            children=[obj("Cloth", position=(0.6, 0, 0), components=[mesh("box", color, (1.2, 0.7, 0.04))])]),
    ])


def sign(name, position, text, color="#1d2b4a", height=2.6):
    """A sign board on a post that turns on itself at 30 deg/s (BusRotation); its text faces the
    camera. Three objects."""
    return obj(name, position=(position[0], position[1] + height / 2, position[2]),
               components=[mesh("cylinder", "#8d6e63", (0.14, height, 0.14))], children=[
        obj("Board", position=(0, height / 2 + 0.5, 0), components=[comp("BusRotation"), mesh("box", color, (2.6, 1.0, 0.08))],
            children=[obj("Text", position=(0, 0, 0.06), components=[
                comp("TextMesh", text=text, color="#ffffff", characterSize=0.35, bold=True, faceCamera=True)])]),
    ])


def path_arrow(name, position, heading=0.0, length=4.0, width=0.8, color="#ffd84a", tilt=0.0, path=None):
    """A path guide: a striped strip whose stripes scroll along its length (Arrow); `heading` points
    the way it scrolls. `path` is the object's path in the scene (default: a root object)."""
    return obj(name, position=position, rotation=(tilt, heading - 90.0, 0), components=[
        mesh("box", color, (length, 0.02, width), striped=True, textureScale=[length, 1]),
        comp("Arrow", quad=path or "/" + name),
    ])


def cart(name, position, heading=0.0, body="#c0392b", path=None):
    """A cart whose four wheels roll on the spot (wheelrotation). `path` is the object's path in the
    scene (default: a root object)."""
    path = path or "/" + name
    wheels = []
    for wname, x, z in (("WheelFR", 0.6, 0.7), ("WheelFL", -0.6, 0.7), ("WheelRR", 0.6, -0.7), ("WheelRL", -0.6, -0.7)):
        wheels.append(obj(wname, position=(x, 0.35, z), children=[
            obj("Tyre", rotation=(0, 0, 90), components=[mesh("cylinder", "#222222", (0.7, 0.2, 0.7))]),
            obj("Spoke", components=[mesh("box", "#bbbbbb", (0.22, 0.6, 0.1))])]))
    return obj(name, position=position, rotation=(0, heading, 0), components=[
        comp("wheelrotation", wheelFR=path + "/WheelFR", wheelFL=path + "/WheelFL",
             wheelRR=path + "/WheelRR", wheelRL=path + "/WheelRL"),
    ], children=[obj("Body", position=(0, 0.8, 0), components=[mesh("box", body, (1.0, 0.6, 1.8))])] + wheels)


def walker(name, points, speed=2, color="#8e44ad", path=None):
    """A figure that walks between the marker posts at `points` (waypoint). `path` is the object's
    path in the scene (default: a root object)."""
    path = path or "/" + name
    markers = [obj("Point%d" % (i + 1), position=p, components=[mesh("cylinder", "#ecf0f1", (0.3, 0.05, 0.3))])
               for i, p in enumerate(points)]
    return obj(name, children=markers + [
        obj("Walker", position=points[0], components=[
            comp("waypoint", waypoints=["%s/Point%d" % (path, i + 1) for i in range(len(points))], speed=speed)],
            children=[obj("Body", position=(0, 0.6, 0), components=[mesh("capsule", color, (0.5, 1.2, 0.5))]),
                      obj("Nose", position=(0, 1.0, 0.25), components=[mesh("box", "#f5f5f5", (0.12, 0.12, 0.12))])]),
    ])
