#!/usr/bin/env python3
"""Writes the low-poly meshes of the characters (assets/meshes/*.obj) and the drawn poses of
the animator states (assets/meshes/BodyPoses.json).

The skeleton is read from the human body templates (assets/templates/HumanMale.json and
HumanFemale.json): every part is laid out around their anchors, and each group of faces is
named after the skeleton bone it follows ("g Spine", "g LeftHand", ...), its vertices in that
bone's own space. A group named "Object" follows no bone and stays in its object's own
space (weapons, shields, the hips under the body). A group name may end in ":N" to take the renderer's
material slot N (eyes, a shield's rim). Run it again after moving an anchor:

    python3 scripts/make_body_meshes.py

The output is the same for the same templates, byte for byte.
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEMPLATES = os.path.join(ROOT, "assets", "templates")
MESHES = os.path.join(ROOT, "assets", "meshes")

# The animator's bone names and the anchors that stand for them.
BONES = {"Head": "Spine/Neck/HeadBone", "Spine": "Spine", "LeftHand": "Spine/Hand.L",
         "RightHand": "Spine/Hand.R", "LeftFoot": "Foot.L", "RightFoot": "Foot.R"}


def skeleton(template):
    """Rest positions of the bones, in the space of the template's "Body" object."""
    with open(os.path.join(TEMPLATES, template + ".json")) as f:
        root = json.load(f)["objects"][0]
    body = next(c for c in root["children"] if c["name"] == "Body")

    def find(node, path, at):
        if not path:
            return at
        child = next(c for c in node.get("children", []) if c["name"] == path[0])
        p = child.get("position", [0, 0, 0])
        return find(child, path[1:], (at[0] + p[0], at[1] + p[1], at[2] + p[2]))

    return {bone: find(body, anchor.split("/"), (0.0, 0.0, 0.0)) for bone, anchor in BONES.items()}


# --- shapes: lists of triangles, each three (position, normal) pairs, in body space ---

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    length = math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)
    return (a[0] / length, a[1] / length, a[2] / length) if length > 1e-9 else (0.0, 1.0, 0.0)


def quad(a, b, c, d, n):
    return [((a, n), (b, n), (c, n)), ((a, n), (c, n), (d, n))]


def box(center, size):
    cx, cy, cz = center
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    tris = []
    for axis in range(3):
        for sign in (-1, 1):
            n = [0.0, 0.0, 0.0]
            n[axis] = float(sign)
            u = [0.0, 0.0, 0.0]
            v = [0.0, 0.0, 0.0]
            u[(axis + 1) % 3] = 1.0
            v[(axis + 2) % 3] = 1.0
            half = (hx, hy, hz)
            c = (cx + n[0] * half[0], cy + n[1] * half[1], cz + n[2] * half[2])
            du = tuple(u[i] * half[i] for i in range(3))
            dv = tuple(v[i] * half[i] for i in range(3))
            tris += quad(sub(sub(c, du), dv), add(sub(c, dv), du), add(add(c, du), dv),
                         add(sub(c, du), dv), tuple(n))
    return tris


def limb(a, b, radius_a, radius_b=None, sides=6):
    """A closed tube from a to b, `sides` faces around."""
    radius_b = radius_a if radius_b is None else radius_b
    axis = norm(sub(b, a))
    helper = (0.0, 0.0, 1.0) if abs(axis[2]) < 0.9 else (1.0, 0.0, 0.0)
    u = norm(cross(axis, helper))
    v = cross(axis, u)
    ring = []
    for k in range(sides):
        t = 2 * math.pi * (k + 0.5) / sides
        ring.append(add(mul(u, math.cos(t)), mul(v, math.sin(t))))
    tris = []
    for k in range(sides):
        r0, r1 = ring[k], ring[(k + 1) % sides]
        n = norm(add(r0, r1))
        p0, p1 = add(a, mul(r0, radius_a)), add(a, mul(r1, radius_a))
        q0, q1 = add(b, mul(r0, radius_b)), add(b, mul(r1, radius_b))
        tris += quad(p0, p1, q1, q0, n)
        tris.append(((a, mul(axis, -1)), (p1, mul(axis, -1)), (p0, mul(axis, -1))))
        tris.append(((b, axis), (q0, axis), (q1, axis)))
    return tris


def ball(center, radii, around=8, rings=6):
    """A low-poly ellipsoid."""
    def point(i, j):
        theta = math.pi * i / rings
        phi = 2 * math.pi * j / around
        d = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
        return add(center, (d[0] * radii[0], d[1] * radii[1], d[2] * radii[2])), d

    tris = []
    for i in range(rings):
        for j in range(around):
            (a, na), (b, nb) = point(i, j), point(i + 1, j)
            (c, nc), (d, nd) = point(i + 1, j + 1), point(i, j + 1)
            if i > 0:
                tris.append(((a, na), (b, nb), (d, nd)))
            if i < rings - 1:
                tris.append(((b, nb), (c, nc), (d, nd)))
    return tris


def disc(center, radius, thickness, sides=12):
    """A flat round plate in x-y, facing +z and -z."""
    a = (center[0], center[1], center[2] - thickness / 2)
    b = (center[0], center[1], center[2] + thickness / 2)
    tris = []
    for k in range(sides):
        t0, t1 = 2 * math.pi * k / sides, 2 * math.pi * (k + 1) / sides
        r0 = (math.cos(t0) * radius, math.sin(t0) * radius, 0.0)
        r1 = (math.cos(t1) * radius, math.sin(t1) * radius, 0.0)
        n = norm(add(r0, r1))
        tris += quad(add(a, r0), add(a, r1), add(b, r1), add(b, r0), n)
        tris.append(((a, (0, 0, -1)), (add(a, r1), (0, 0, -1)), (add(a, r0), (0, 0, -1))))
        tris.append(((b, (0, 0, 1)), (add(b, r0), (0, 0, 1)), (add(b, r1), (0, 0, 1))))
    return tris


def shrink(tris, factor=0.96):
    """The same shape a little smaller about its own centre: drawn inside what it repeats."""
    points = [p for t in tris for p, _ in t]
    c = tuple(sum(p[i] for p in points) / len(points) for i in range(3))
    return [tuple((add(c, mul(sub(p, c), factor)), n) for p, n in t) for t in tris]


def mirror(tris):
    """The same shape on the other side (x -> -x)."""
    flip = lambda p: (-p[0], p[1], p[2])
    return [tuple((flip(p), flip(n)) for p, n in reversed(t)) for t in tris]


# --- files ---

def fmt(x):
    text = "%.4f" % x
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def write_obj(name, comment, groups, bones):
    """groups: [(group name, triangles in body space)]; a bone group is moved into its bone."""
    positions, normals, lines = {}, {}, []

    def index(table, value):
        key = tuple(fmt(c) for c in value)
        if key not in table:
            table[key] = len(table) + 1
        return table[key]

    for group, tris in groups:
        bone = group.split(":")[0]
        origin = bones.get(bone, (0.0, 0.0, 0.0))
        lines.append("g " + (group if bone else "Object" + group))
        for tri in tris:
            corners = []
            for p, n in tri:
                corners.append("%d//%d" % (index(positions, sub(p, origin)), index(normals, n)))
            lines.append("f " + " ".join(corners))
    with open(os.path.join(MESHES, name + ".obj"), "w") as f:
        f.write("# " + comment + " Written by scripts/make_body_meshes.py.\n")
        for key in positions:
            f.write("v " + " ".join(key) + "\n")
        for key in normals:
            f.write("vn " + " ".join(key) + "\n")
        f.write("\n".join(lines) + "\n")


# --- the human body, sized by its anchors (y up, +z forward, +x the character's right) ---

def human(b, female):
    w = 0.9 if female else 1.0  # breadth
    hand_r, foot_r, head = b["RightHand"], b["RightFoot"], b["Head"]
    spine = b["Spine"]
    shoulder = (0.2 * w, spine[1] + 0.24, 0.0)
    hip = (0.1 * w, 0.88, 0.0)
    p = {}
    p["head"] = ball((0, head[1] + 0.04, 0.0), (0.11 * w, 0.13, 0.12))
    p["eyes"] = box((0.045, head[1] + 0.06, 0.105), (0.03, 0.02, 0.02))
    p["eyes"] += mirror(p["eyes"])
    p["nose"] = box((0, head[1] + 0.02, 0.12), (0.03, 0.05, 0.03))
    p["neck"] = limb((0, spine[1] + 0.22, 0), (0, head[1] - 0.06, 0), 0.05 * w)
    p["chest"] = box((0, spine[1] + 0.08, 0), (0.42 * w, 0.36, 0.24))
    p["belly"] = box((0, spine[1] - 0.2, 0), (0.36 * w, 0.22, 0.2))
    p["arm_r"] = limb(shoulder, hand_r, 0.055 * w, 0.045 * w)
    p["hand_r"] = box(hand_r, (0.08, 0.1, 0.09))
    p["hips"] = box((0, 0.9, 0), (0.34 * w, 0.16, 0.2))
    p["leg_r"] = limb(hip, (foot_r[0], foot_r[1] + 0.02, 0), 0.075 * w, 0.055 * w)
    p["foot_r"] = box((foot_r[0], 0.04, 0.05), (0.1, 0.08, 0.24))
    return p, shoulder, hip


def write_human(b, female, suffix):
    p, shoulder, hip = human(b, female)
    hand_r, foot_r, head = b["RightHand"], b["RightFoot"], b["Head"]
    spine = b["Spine"]
    w = 0.9 if female else 1.0
    both = lambda tris: (tris, mirror(tris))

    arm_r, arm_l = both(p["arm_r"])
    limbs_r, limbs_l = both(p["arm_r"] + p["hand_r"])
    legs_r, legs_l = both(p["leg_r"] + p["foot_r"])
    # The model's own mesh is the whole bare body: a body without its default wear (an NPC
    # dressed only in what it carries) still stands whole, and wear covers it.
    write_obj("Body" + suffix, "The whole bare body, its eyes in the second material.",
              [("Head", p["head"] + p["nose"]), ("Head:1", p["eyes"]),
               ("Spine", p["neck"] + p["chest"] + p["belly"] + p["hips"]), ("RightHand", limbs_r),
               ("LeftHand", limbs_l), ("RightFoot", legs_r),
               ("LeftFoot", legs_l)], b)
    write_obj("Head" + suffix, "The head, its eyes in the second material.",
              [("Head", p["head"] + p["nose"]), ("Head:1", p["eyes"])], b)
    # The bare pieces repeat the body a little inside it, so the body's own skin shows.
    write_obj("Neck" + suffix, "The bare neck.", [("Spine", shrink(p["neck"]))], b)
    arm_r, arm_l = both(shrink(p["arm_r"]))
    write_obj("BareTorso" + suffix, "Chest, belly and arms, bare.",
              [("Spine", shrink(p["chest"] + p["belly"])), ("RightHand", arm_r),
               ("LeftHand", arm_l)], b)
    leg_r, leg_l = both(shrink(p["leg_r"] + p["foot_r"]))
    write_obj("BareLegs" + suffix, "Hips and legs, bare.",
              [("Spine", shrink(p["hips"])), ("RightFoot", leg_r), ("LeftFoot", leg_l)], b)
    hands_r, hands_l = both(shrink(p["hand_r"]))
    write_obj("BareHands" + suffix, "The hands, bare.", [("RightHand", hands_r), ("LeftHand", hands_l)], b)

    # Wear: a size larger than what it covers.
    mail = box((0, spine[1] + 0.08, 0), (0.46 * w, 0.4, 0.28)) + \
        box((0, spine[1] - 0.24, 0), (0.42 * w, 0.36, 0.25))
    sleeve_r, sleeve_l = both(limb(shoulder, add(shoulder, mul(sub(hand_r, shoulder), 0.6)),
                                   0.07 * w, 0.06 * w))
    write_obj("ChainHauberk" + suffix, "A mail shirt to the thighs, with half sleeves.",
              [("Spine", mail), ("RightHand", sleeve_r), ("LeftHand", sleeve_l)], b)
    pant_r, pant_l = both(limb(hip, (foot_r[0], 0.25, 0), 0.085 * w, 0.07 * w) +
                          box((foot_r[0], 0.12, 0.03), (0.13, 0.24, 0.2)))
    write_obj("LeatherLeggings" + suffix, "Leather breeches and boots.",
              [("Spine", box((0, 0.92, 0), (0.37 * w, 0.2, 0.23))), ("RightFoot", pant_r),
               ("LeftFoot", pant_l)], b)
    helm = ball((0, head[1] + 0.08, 0), (0.14 * w, 0.13, 0.145), around=8, rings=4)
    helm += box((0, head[1] + 0.02, 0.12), (0.03, 0.12, 0.03))
    write_obj("IronHelm" + suffix, "A round iron helm with a nose guard.", [("Head", helm)], b)
    glove_r, glove_l = both(box(hand_r, (0.11, 0.13, 0.12)) +
                            limb(add(hand_r, mul(sub(shoulder, hand_r), 0.05)),
                                 add(hand_r, mul(sub(shoulder, hand_r), 0.35)), 0.06, 0.065))
    write_obj("Gauntlets" + suffix, "Iron gauntlets with cuffs.",
              [("RightHand", glove_r), ("LeftHand", glove_l)], b)
    cloak = box((0, spine[1] - 0.3, -0.17), (0.5 * w, 0.9, 0.03))
    cloak += box((0, spine[1] + 0.24, -0.05), (0.48 * w, 0.06, 0.26))
    write_obj("TravellerCloak" + suffix, "A cloak from the shoulders to the knees.",
              [("Spine", cloak)], b)

    if female:
        hair = ball((0, head[1] + 0.08, -0.02), (0.125, 0.12, 0.135), around=8, rings=4)
        long_hair = hair + box((0, head[1] - 0.12, -0.1), (0.22, 0.34, 0.06))
        write_obj("HairLongFemale", "Long hair over the back.", [("Head", long_hair)], b)
        braid = hair + limb((0, head[1] - 0.02, -0.13), (0, head[1] - 0.4, -0.15), 0.035)
        write_obj("HairBraidFemale", "Hair in one braid.", [("Head", braid)], b)
        circlet = limb((0, head[1] + 0.1, 0), (0, head[1] + 0.13, 0), 0.125, sides=10)
        write_obj("CircletFemale", "A thin circlet.", [("Head", circlet)], b)
    else:
        hair = ball((0, head[1] + 0.1, -0.01), (0.118, 0.09, 0.128), around=8, rings=3)
        write_obj("HairShortMale", "Short hair.", [("Head", hair)], b)
        beard = box((0, head[1] - 0.07, 0.08), (0.16, 0.09, 0.07))
        write_obj("BeardMale", "A short beard.", [("Head", beard)], b)
        patch = box((0.045, head[1] + 0.06, 0.115), (0.05, 0.04, 0.015))
        patch += box((0, head[1] + 0.09, 0.0), (0.235, 0.015, 0.25))
        write_obj("EyePatchMale", "An eye patch and its band.", [("Head", patch)], b)


# --- creatures: whole bodies in one mesh, as their templates carry no wear ---

def write_creatures(b):
    spine, head = b["Spine"], b["Head"]
    hand_r, foot_r = b["RightHand"], b["RightFoot"]
    shoulder = (0.2, spine[1] + 0.24, 0.0)
    hip = (0.1, 0.88, 0.0)
    arm_r = limb(shoulder, hand_r, 0.03) + box(hand_r, (0.06, 0.1, 0.07))
    leg_r = limb(hip, (foot_r[0], foot_r[1], 0), 0.035) + box((foot_r[0], 0.03, 0.05), (0.08, 0.06, 0.2))
    ribs = []
    for k in range(4):
        ribs += box((0, spine[1] + 0.2 - k * 0.09, 0.0), (0.34 - k * 0.03, 0.035, 0.2))
    bones = [("Spine", ribs + limb((0, 0.95, -0.05), (0, head[1] - 0.05, -0.05), 0.03)),
             ("Head", ball((0, head[1] + 0.04, 0), (0.1, 0.12, 0.11))),
             ("Head:1", box((0.04, head[1] + 0.05, 0.095), (0.035, 0.035, 0.02)) +
              mirror(box((0.04, head[1] + 0.05, 0.095), (0.035, 0.035, 0.02)))),
             ("", box((0, 0.9, 0), (0.26, 0.08, 0.14))),
             ("RightHand", arm_r), ("LeftHand", mirror(arm_r)),
             ("RightFoot", leg_r), ("LeftFoot", mirror(leg_r))]
    write_obj("SkeletonBody", "A skeleton: ribs, spine, skull and bare bones.", bones, b)

    def armoured(scale, helm_top):
        w = scale
        s = (0.22 * w, spine[1] + 0.26, 0.0)
        arm = limb(s, hand_r, 0.075 * w, 0.065 * w) + box(hand_r, (0.12, 0.14, 0.13))
        pauldron = ball(s, (0.12 * w, 0.08, 0.12 * w), around=6, rings=3)
        leg = limb((0.11 * w, 0.9, 0), (foot_r[0], foot_r[1] + 0.02, 0), 0.09 * w, 0.075 * w) + \
            box((foot_r[0], 0.05, 0.05), (0.13, 0.1, 0.27))
        return [("Spine", box((0, spine[1] + 0.08, 0), (0.5 * w, 0.42, 0.3)) +
                 box((0, spine[1] - 0.22, 0), (0.44 * w, 0.26, 0.26)) + pauldron + mirror(pauldron)),
                ("Head", ball((0, head[1] + 0.05, 0), (0.14, 0.15 + helm_top, 0.15), around=6, rings=4)),
                ("Head:1", box((0, head[1] + 0.06, 0.14), (0.16, 0.025, 0.02))),
                ("", box((0, 0.92, 0), (0.4 * w, 0.2, 0.25))),
                ("RightHand", arm), ("LeftHand", mirror(arm)),
                ("RightFoot", leg), ("LeftFoot", mirror(leg))]

    write_obj("KnightBody", "A knight in plate: breastplate, pauldrons, greaves, a closed helm.",
              armoured(1.05, 0.0), b)
    warden = armoured(1.2, 0.08)
    warden.append(("Spine", box((0, spine[1] - 0.45, -0.12), (0.6, 1.0, 0.04))))
    write_obj("WardenBody", "The grave warden: broad, armoured, a tall helm and a torn mantle.",
              warden, b)
    sleeve_r = limb(shoulder, hand_r, 0.07, 0.08)
    hand = box(hand_r, (0.07, 0.09, 0.08))
    # Slot 0 is the bare skin (hands, a face deep in the hood), which an appearance tints.
    robe = [("Spine:2", box((0, spine[1] + 0.06, 0), (0.4, 0.4, 0.24)) +
             limb((0, spine[1] - 0.12, 0), (0, 0.12, 0), 0.2, 0.34, sides=8)),
            ("Head:2", ball((0, head[1] + 0.05, -0.02), (0.14, 0.16, 0.15), around=8, rings=4)),
            ("Head:1", box((0, head[1] + 0.02, 0.1), (0.14, 0.12, 0.04))),
            ("Head", box((0, head[1] - 0.01, 0.115), (0.08, 0.08, 0.03))),
            ("RightHand:2", sleeve_r), ("LeftHand:2", mirror(sleeve_r)),
            ("RightHand", hand), ("LeftHand", mirror(hand)),
            ("RightFoot:2", box((foot_r[0], 0.04, 0.07), (0.1, 0.08, 0.2))),
            ("LeftFoot:2", box((-foot_r[0], 0.04, 0.07), (0.1, 0.08, 0.2)))]
    write_obj("CultistBody", "A hooded cultist in a long robe (third material), the hood's "
              "shadow in the second.", robe, b)


# --- held things: in their own space, the grip at the origin and the blade along +y ---

def write_weapons():
    def blade(length, width, guard=0.18):
        return [("", box((0, 0.1 + length / 2, 0), (width, length, 0.02)) +
                 box((0, 0.1 + length + 0.03, 0), (width * 0.5, 0.06, 0.015)) +
                 box((0, 0.1, 0), (guard, 0.03, 0.04))),
                (":1", box((0, 0.0, 0), (0.035, 0.2, 0.035)))]

    write_obj("IronSword", "A one-handed sword; the grip in the second material.", blade(0.8, 0.06), {})
    write_obj("Claymore", "A two-handed sword.", blade(1.2, 0.09, 0.3), {})
    write_obj("DuelRapier", "A rapier with a wide guard.", blade(0.9, 0.025, 0.12), {})
    write_obj("TwinBlades", "One of a pair of short blades.", blade(0.5, 0.05, 0.1), {})
    axe = [("", box((0.08, 0.62, 0), (0.18, 0.16, 0.02))),
           (":1", limb((0, -0.05, 0), (0, 0.7, 0), 0.02))]
    write_obj("BanditAxe", "A hatchet on a wooden haft.", axe, {})
    staff = [(":1", limb((0, -0.2, 0), (0, 1.6, 0), 0.025)),
             ("", ball((0, 1.65, 0), (0.06, 0.06, 0.06)))]
    write_obj("AshStaff", "An ash staff with a stone head.", staff, {})
    bow = []
    for k in range(6):
        a = (0.0, 0.1 + k * 0.2, 0.12 * math.sin(math.pi * k / 6))
        c = (0.0, 0.1 + (k + 1) * 0.2, 0.12 * math.sin(math.pi * (k + 1) / 6))
        bow += limb(a, c, 0.018)
    write_obj("HuntingBow", "A hunting bow, its string in the second material.",
              [(":1", bow), ("", limb((0, 0.1, -0.005), (0, 1.3, -0.005), 0.004, sides=4))], {})
    shield = [("", disc((0, 0, 0), 0.3, 0.03) + ball((0, 0, 0.03), (0.07, 0.07, 0.04))),
              (":1", disc((0, 0, -0.005), 0.32, 0.02, sides=16))]
    write_obj("RoundShield", "A round shield with a boss; the rim in the second material.", shield, {})


# --- drawn poses: how the body bends in each animator state ---
#
# For each state name, the bones that move: a pivot in the bone's own space and keys
# [normalised time, rotation x, y, z in degrees, offset x, y, z]; "Root" is the animator's
# own object. "scale" names a float parameter that scales the whole pose (the stride grows
# with the speed). Only the drawing follows these: the anchors, and what hangs on them for
# the game (weapon sweeps, hit boxes), stay where the game puts them.

def keys(*rows):
    return [list(r) + [0.0] * (7 - len(r)) for r in rows]


def pivots(b):
    hand_r, foot_r, spine = b["RightHand"], b["RightFoot"], b["Spine"]
    shoulder_r = sub((0.2, spine[1] + 0.24, 0.0), hand_r)
    hip_r = sub((0.1, 0.88, 0.0), foot_r)
    return {"RightHand": list(shoulder_r), "LeftHand": [-shoulder_r[0], shoulder_r[1], shoulder_r[2]],
            "RightFoot": list(hip_r), "LeftFoot": [-hip_r[0], hip_r[1], hip_r[2]],
            "Spine": [0.0, -0.3, 0.0], "Head": [0.0, -0.1, 0.0], "Root": [0.0, 0.0, 0.0]}


def pose_table(b):
    piv = pivots(b)

    def bone(name, *rows, pivot=None):
        return name, {"pivot": [round(v, 4) for v in (pivot or piv[name])], "keys": keys(*rows)}

    def state(*bones, scale=None):
        entry = {"bones": dict(bones)}
        if scale:
            entry["scale"] = scale
        return entry

    stride = state(bone("RightFoot", (0, -30), (0.5, 30), (1, -30)),
                   bone("LeftFoot", (0, 30), (0.5, -30), (1, 30)),
                   bone("RightHand", (0, 25), (0.5, -25), (1, 25)),
                   bone("LeftHand", (0, -25), (0.5, 25), (1, -25)),
                   bone("Spine", (0, 8), (1, 8)), scale="VELOCITY_MOVEMENT")
    overhead = state(bone("RightHand", (0, 0), (0.3, -150), (0.55, 20), (1, 0)),
                     bone("Spine", (0, 0), (0.3, -8), (0.55, 18), (1, 0)))
    sweep = state(bone("RightHand", (0, 0), (0.3, -70, -80), (0.6, -70, 70), (1, 0)),
                  bone("Spine", (0, 0), (0.3, 0, -25), (0.6, 0, 30), (1, 0)))
    thrust = state(bone("RightHand", (0, 0), (0.3, -40, 0, 0, 0, 0, -0.15), (0.55, -90, 0, 0, 0, 0.1, 0.35), (1, 0)),
                   bone("Spine", (0, 0), (0.55, 25), (1, 0)),
                   bone("RightFoot", (0, 0), (0.55, 25), (1, 0)),
                   bone("LeftFoot", (0, 0), (0.55, -35), (1, 0)))
    roll = state(bone("Root", (0, 0), (0.1, 30, 0, 0, 0, -0.3), (0.7, 360, 0, 0, 0, -0.35), (1, 360),
                      pivot=[0.0, 0.9, 0.0]),
                 bone("RightFoot", (0, 0), (0.2, -80), (0.7, -80), (1, 0)),
                 bone("LeftFoot", (0, 0), (0.2, -80), (0.7, -80), (1, 0)),
                 bone("Spine", (0, 0), (0.2, 40), (0.7, 40), (1, 0)))
    lean_back = state(bone("Root", (0, 0), (0.3, -14, 0, 0, 0, 0, -0.1), (1, 0)),
                      bone("RightHand", (0, 0), (0.3, -50), (1, 0)),
                      bone("LeftHand", (0, 0), (0.3, -50), (1, 0)))
    stagger = state(bone("Spine", (0, -25, 10), (0.5, -32, -10), (1, -25, 10)),
                    bone("Head", (0, -20), (1, -20)),
                    bone("RightHand", (0, -70, 0, 30), (0.5, -90, 0, 40), (1, -70, 0, 30)),
                    bone("LeftHand", (0, -70, 0, -30), (0.5, -90, 0, -40), (1, -70, 0, -30)),
                    bone("RightFoot", (0, 20), (1, 20)))
    stagger_forward = state(bone("Spine", (0, 35), (0.5, 45), (1, 35)),
                            bone("Head", (0, 20), (1, 20)),
                            bone("RightHand", (0, 40), (1, 40)),
                            bone("LeftHand", (0, 40), (1, 40)),
                            bone("LeftFoot", (0, -25), (1, -25)))
    death = state(bone("Root", (0, 0), (0.6, 90, 0, 0, 0, 0.14), (1, 90, 0, 0, 0, 0.14)),
                  bone("RightHand", (0, 0), (0.6, -160, 0, 20), (1, -160, 0, 20)),
                  bone("LeftHand", (0, 0), (0.6, -150, 0, -30), (1, -150, 0, -30)),
                  bone("Head", (0, 0), (0.6, -20, 30), (1, -20, 30)))
    block = state(bone("LeftHand", (0, -80, 60, 0, 0.2, 0.05, 0.15), (1, -80, 60, 0, 0.2, 0.05, 0.15)))
    parry = state(bone("LeftHand", (0, 0), (0.25, -90, 40, 0, 0.15, 0.1, 0.1), (0.6, -90, 40, 0, 0.15, 0.1, 0.1), (1, 0)),
                  bone("Spine", (0, 0), (0.25, -10), (1, 0)))
    heal = state(bone("RightHand", (0, 0), (0.3, -130, 0, -30), (0.8, -130, 0, -30), (1, 0)),
                 bone("Head", (0, 0), (0.3, 15), (0.8, 15), (1, 0)))
    cast = state(bone("RightHand", (0, -80), (0.5, -90), (1, -80)),
                 bone("LeftHand", (0, -80), (0.5, -90), (1, -80)),
                 bone("Spine", (0, 10), (1, 10)))
    release = state(bone("RightHand", (0, -90), (0.3, -100, 0, 0, 0, 0, 0.2), (1, 0)),
                    bone("LeftHand", (0, -90), (0.3, -100, 0, 0, 0, 0, 0.2), (1, 0)),
                    bone("Spine", (0, 10), (0.3, 20), (1, 0)))
    sealed = state(bone("RightHand", (0, 0), (0.4, -170), (0.8, -170), (1, 0)),
                   bone("Head", (0, 0), (0.4, -20), (0.8, -20), (1, 0)))
    fall = state(bone("RightHand", (0, -120, 0, 20), (1, -120, 0, 20)),
                 bone("LeftHand", (0, -120, 0, -20), (1, -120, 0, -20)),
                 bone("RightFoot", (0, -30), (1, -30)))
    land = state(bone("Root", (0, 0, 0, 0, 0, -0.25), (1, 0)),
                 bone("Spine", (0, 30), (1, 0)),
                 bone("RightFoot", (0, -40), (1, 0)),
                 bone("LeftFoot", (0, -40), (1, 0)))
    step = lambda angle, side: state(
        bone("Root", (0, 0), (0.35, angle, 0, side, 0, -0.15), (1, 0), pivot=[0.0, 0.0, 0.0]),
        bone("Spine", (0, 0), (0.35, 20), (1, 0)),
        bone("RightFoot", (0, 0), (0.35, -40), (1, 0)),
        bone("LeftFoot", (0, 0), (0.35, 30), (1, 0)),
        bone("RightHand", (0, 0), (0.35, -50, 0, 30), (1, 0)),
        bone("LeftHand", (0, 0), (0.35, -50, 0, -30), (1, 0)))
    aim = state(bone("LeftHand", (0, -90, 0, 0, 0.1, 0.1, 0.2), (1, -90, 0, 0, 0.1, 0.1, 0.2)),
                bone("RightHand", (0, -80, 0, 0, -0.1, 0.1, 0.05), (1, -80, 0, 0, -0.1, 0.1, 0.05)))
    equip = state(bone("RightHand", (0, 0), (0.5, -160, 0, -20), (1, 0)))
    idle = state(bone("Spine", (0, 0), (0.5, 3), (1, 0)),
                 bone("RightHand", (0, 0), (0.5, -4), (1, 0)),
                 bone("LeftHand", (0, 0), (0.5, -4), (1, 0)))
    table = {"Idle": idle, "Locomotion": stride,
             "Attack 0": overhead, "Attack 1": sweep, "Attack 2": thrust,
             "Sprint Attack": thrust, "Dodge Attack": sweep, "Parry": parry, "Healing": heal,
             "Roll": roll, "Back Step": lean_back, "Step Forward": step(25, 0),
             "Step Left": step(0, 25), "Step Right": step(0, -25),
             "Falling": fall, "Landing": land, "Hard Landing": land,
             "Disbalance": stagger, "Disbalance Forward": stagger_forward, "Wall Break": stagger,
             "Restore Balance": state(bone("Spine", (0, -25), (1, 0))),
             "Death": death, "Ressurection": state(bone("Root", (0, 90, 0, 0, 0, 0.14), (1, 0))),
             "Shield Hold": block, "Bow Aim": aim, "Bow Shot": aim, "Equip Weapon": equip}
    for spell in ("Mage_Forward_Walk", "Mage_Self_Walk", "Sit", "Stomp", "DualSword_One",
                  "DualSword_Two", "LowSwordSlash", "LargeSwordSlash", "BigSwordSlash", "Bow",
                  "DaggerStabling", "ShieldBash", "LargeGreatSwordSlash", "BigGreatSwordSlash"):
        table["Cast " + spell] = cast
        table["Release " + spell] = release
    for k in range(4):
        table["Sealed %d" % k] = sealed
    return table


def write_poses(b):
    with open(os.path.join(MESHES, "BodyPoses.json"), "w") as f:
        json.dump({"states": pose_table(b)}, f, indent=1, sort_keys=True)
        f.write("\n")


def main():
    os.makedirs(MESHES, exist_ok=True)
    write_human(skeleton("HumanMale"), False, "Male")
    write_human(skeleton("HumanFemale"), True, "Female")
    write_creatures(skeleton("HumanMale"))
    write_weapons()
    write_poses(skeleton("HumanMale"))


if __name__ == "__main__":
    main()
