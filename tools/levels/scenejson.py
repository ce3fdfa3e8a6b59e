"""Small helpers that build scene objects and write them as readable scene JSON."""

import json
import math


def r(v, digits=3):
    """A number rounded for the file: whole numbers written without decimals."""
    v = round(float(v), digits)
    if v == int(v):
        return int(v)
    return v


def vec(*xs):
    return [r(x) for x in xs]


def comp(type_name, **fields):
    # "type" names the component in a scene file, so a field of that name cannot be written.
    assert "type" not in fields, type_name
    c = {"type": type_name}
    c.update(fields)
    return c


def obj(name, *, template=None, tag=None, layer=None, active=None, position=None, rotation=None, scale=None,
        components=None, children=None):
    o = {}
    if template:
        o["template"] = template
    o["name"] = name
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = vec(*position)
    if rotation is not None and any(abs(a) > 1e-9 for a in rotation):
        o["rotation"] = vec(*rotation)
    if scale is not None:
        o["scale"] = vec(*scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(kind, color, size, **extra):
    return comp("MeshRenderer", mesh=kind, color=color, size=vec(*size), **extra)


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    anchor_max = anchor_max or anchor_min
    return comp("RectTransform", anchorMin=vec(*anchor_min), anchorMax=vec(*anchor_max), pivot=vec(*pivot),
                anchoredPosition=vec(*pos), sizeDelta=vec(*size))


def full_rect():
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])


def call(method, target="/GameManager", component="GameManager", arg=None):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def ring_points(radius, count):
    """(x, y, roll) of `count` pieces on a vertical circle, the first at the top."""
    out = []
    for i in range(count):
        a = 2.0 * math.pi * i / count
        out.append((radius * math.sin(a), radius * math.cos(a), -math.degrees(a)))
    return out


def _inline(v):
    return json.dumps(v, separators=(", ", ": "))


def _object_lines(o, indent):
    pad = " " * indent
    head = {k: v for k, v in o.items() if k not in ("components", "children")}
    comps = o.get("components", [])
    kids = o.get("children", [])
    head_text = _inline(head)[1:-1]
    if not comps and not kids:
        return [pad + "{ " + head_text + " }"]
    lines = [pad + "{ " + head_text + ","]
    blocks = []
    if comps:
        block = [pad + '  "components": [']
        block += [pad + "    " + _inline(c) + ("," if i + 1 < len(comps) else "") for i, c in enumerate(comps)]
        block.append(pad + "  ]")
        blocks.append(block)
    if kids:
        block = [pad + '  "children": [']
        for i, k in enumerate(kids):
            sub = _object_lines(k, indent + 4)
            if i + 1 < len(kids):
                sub[-1] += ","
            block += sub
        block.append(pad + "  ]")
        blocks.append(block)
    for i, block in enumerate(blocks):
        if i + 1 < len(blocks):
            block[-1] += ","
        lines += block
    lines.append(pad + "}")
    return lines


def object_text(o, comment=None):
    lines = []
    if comment:
        lines += ["// " + c for c in comment.splitlines()]
    lines += _object_lines(o, 0)
    return "\n".join(lines) + "\n"


def scene_text(name, objects, comment=None):
    lines = []
    if comment:
        lines += ["// " + c for c in comment.splitlines()]
    lines += ["{", '  "name": ' + json.dumps(name) + ",", '  "objects": [']
    for i, o in enumerate(objects):
        sub = _object_lines(o, 4)
        if i + 1 < len(objects):
            sub[-1] += ","
        lines += sub
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"
