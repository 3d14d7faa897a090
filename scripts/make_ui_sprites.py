#!/usr/bin/env python3
"""Writes the interface's sample sprites as PNG files under assets/ui/sprites/ATLAS/NAME.png,
drawn from simple shapes and letters, and their table assets/ui/sprites/sprites.json.

The set: button faces with a border and their pressed and disabled looks, panels, slots and
frames, bar fills and frames, the stick and the action buttons, marks, and an icon for every
spell, item, hair, head object and location the data files under assets/data name (their
icon atlas and name). The table gives each sprite its size in pixels, its border (the edge
that keeps its width when the sprite is stretched: left, bottom, right, top) and its average
colour (alpha-weighted), which the label contrast check reads.

Only the standard library is used; the output is the same on every run.

    scripts/make_ui_sprites.py
"""

import json
import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DATA = ROOT / "assets" / "data"
SPRITES = ROOT / "assets" / "ui" / "sprites"
SUPERSAMPLE = 4  # shapes are drawn at four times the size, then averaged down: smooth edges

# The palette: dark faces that white text reads on, a bronze edge.
FACE = (0.13, 0.15, 0.19)
FACE_PRESSED = (0.09, 0.10, 0.13)
FACE_DISABLED = (0.22, 0.22, 0.23)
EDGE = (0.80, 0.63, 0.32)
EDGE_PRESSED = (1.00, 0.82, 0.42)
EDGE_DISABLED = (0.45, 0.45, 0.45)
PANEL = (0.08, 0.09, 0.12)
WHITE = (1.0, 1.0, 1.0)
INK = (1.0, 1.0, 1.0)

# 5 x 7 letters for icon marks, one string of five bits per row, top row first.
GLYPHS = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 11110 10001 10001 10001 11110",
    "C": "01111 10000 10000 10000 10000 10000 01111", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 11110 10000 10000 10000 11111", "F": "11111 10000 11110 10000 10000 10000 10000",
    "G": "01111 10000 10000 10011 10001 10001 01111", "H": "10001 10001 11111 10001 10001 10001 10001",
    "I": "11111 00100 00100 00100 00100 00100 11111", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 11100 10100 10010 10001 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 11001 10101 10011 10001 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 01010 00100 00100 00100 01010 10001",
    "Y": "10001 01010 00100 00100 00100 00100 00100", "Z": "11111 00010 00100 00100 01000 10000 11111",
    "+": "00000 00100 00100 11111 00100 00100 00000", "!": "00100 00100 00100 00100 00100 00000 00100",
}


class Canvas:
    """RGBA floats, drawn at SUPERSAMPLE times the final size; coordinates in final pixels,
    y down from the top."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.sw, self.sh = width * SUPERSAMPLE, height * SUPERSAMPLE
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.sw * self.sh)]

    def blend(self, i, color, alpha):
        if alpha <= 0:
            return
        d = self.px[i]
        a = alpha + d[3] * (1 - alpha)
        for c in range(3):
            d[c] = (color[c] * alpha + d[c] * d[3] * (1 - alpha)) / a if a > 0 else 0
        d[3] = a

    def shape(self, inside, color, alpha=1.0, box=None):
        """Fills the points where inside(x, y) holds (final-pixel coordinates)."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        s = SUPERSAMPLE
        for sy in range(max(0, int(y0 * s)), min(self.sh, int(math.ceil(y1 * s)))):
            y = (sy + 0.5) / s
            row = sy * self.sw
            for sx in range(max(0, int(x0 * s)), min(self.sw, int(math.ceil(x1 * s)))):
                if inside((sx + 0.5) / s, y):
                    self.blend(row + sx, color, alpha)

    def rounded(self, x0, y0, x1, y1, r, color, alpha=1.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, color, alpha, (x0, y0, x1, y1))

    def erase(self, x0, y0, x1, y1):
        s = SUPERSAMPLE
        for sy in range(int(y0 * s), int(y1 * s)):
            for sx in range(int(x0 * s), int(x1 * s)):
                self.px[sy * self.sw + sx] = [0.0, 0.0, 0.0, 0.0]

    def circle(self, cx, cy, r, color, alpha=1.0):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color, alpha,
                   (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width, color, alpha=1.0):
        self.shape(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r,
                   color, alpha, (cx - r, cy - r, cx + r, cy + r))

    def polygon(self, points, color, alpha=1.0):
        def inside(x, y):
            hit = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape(inside, color, alpha, (min(xs), min(ys), max(xs), max(ys)))

    def segment(self, ax, ay, bx, by, width, color, alpha=1.0):
        def inside(x, y):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
        pad = width
        self.shape(inside, color, alpha,
                   (min(ax, bx) - pad, min(ay, by) - pad, max(ax, bx) + pad, max(ay, by) + pad))

    def text(self, letters, cx, cy, cell, color):
        """Block letters centred at (cx, cy), each cell x cell pixels per glyph dot."""
        width = len(letters) * 6 * cell - cell
        x = cx - width / 2
        for ch in letters:
            rows = GLYPHS.get(ch.upper(), GLYPHS["!"]).split()
            for r, bits in enumerate(rows):
                for c, bit in enumerate(bits):
                    if bit == "1":
                        px, py = x + c * cell, cy - 3.5 * cell + r * cell
                        self.shape(lambda a, b: True, color, 1.0, (px, py, px + cell, py + cell))
            x += 6 * cell

    def pixels(self):
        """Final RGBA bytes, rows from the top, each pixel the mean of its samples."""
        out = bytearray()
        s = SUPERSAMPLE
        n = s * s
        for y in range(self.h):
            for x in range(self.w):
                r = g = b = a = 0.0
                for sy in range(y * s, y * s + s):
                    for sx in range(x * s, x * s + s):
                        p = self.px[sy * self.sw + sx]
                        r += p[0] * p[3]
                        g += p[1] * p[3]
                        b += p[2] * p[3]
                        a += p[3]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                out += bytes(round(min(1.0, max(0.0, v)) * 255) for v in (r, g, b, a / n))
        return bytes(out)


def png(width, height, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def average(width, height, rgba):
    """Alpha-weighted mean colour and mean alpha, 0..1, rounded so the table is stable."""
    r = g = b = a = 0
    for i in range(0, len(rgba), 4):
        w = rgba[i + 3]
        r += rgba[i] * w
        g += rgba[i + 1] * w
        b += rgba[i + 2] * w
        a += w
    if a == 0:
        return [0.0, 0.0, 0.0, 0.0]
    return [round(r / a / 255, 4), round(g / a / 255, 4), round(b / a / 255, 4),
            round(a / (width * height) / 255, 4)]


# Sprites of the Common atlas. Each maker returns (canvas, border).

def face(face_color, edge_color, size=48, border=14, edge=4, radius=10):
    c = Canvas(size, size)
    c.rounded(0, 0, size, size, radius, edge_color)
    c.rounded(edge, edge, size - edge, size - edge, radius - edge, face_color)
    return c, [border] * 4


def panel():
    c = Canvas(64, 64)
    c.rounded(0, 0, 64, 64, 14, EDGE)
    c.rounded(3, 3, 61, 61, 11, PANEL)
    return c, [20, 20, 20, 20]


def slot():
    c = Canvas(64, 64)
    c.rounded(0, 0, 64, 64, 8, (0.42, 0.36, 0.26))
    c.rounded(4, 4, 60, 60, 5, (0.06, 0.07, 0.09))
    return c, [12, 12, 12, 12]


def frame():
    """An edge with nothing inside: what it frames shows through."""
    c = Canvas(64, 64)
    c.rounded(0, 0, 64, 64, 8, EDGE)
    c.erase(4, 4, 60, 60)
    return c, [12, 12, 12, 12]


def plain(color, alpha=1.0, size=8):
    c = Canvas(size, size)
    c.shape(lambda x, y: True, color, alpha)
    return c, [0, 0, 0, 0]


def bar_fill():
    """White so that the bar's colour tints it; a lighter band on top reads as a bevel."""
    c = Canvas(16, 16)
    c.shape(lambda x, y: True, (0.86, 0.86, 0.86))
    c.shape(lambda x, y: y < 6, WHITE, 1.0, (0, 0, 16, 6))
    return c, [0, 0, 0, 0]


def bar_frame():
    c = Canvas(32, 32)
    c.rounded(0, 0, 32, 32, 6, (0.05, 0.05, 0.07))
    c.rounded(2, 2, 30, 30, 4, (0.18, 0.18, 0.22))
    return c, [8, 8, 8, 8]


def stick():
    c = Canvas(128, 128)
    c.circle(64, 64, 63, (0.1, 0.1, 0.12), 0.55)
    c.ring(64, 64, 63, 5, WHITE)
    return c, [0, 0, 0, 0]


def knob():
    c = Canvas(96, 96)
    c.circle(48, 48, 47, (0.85, 0.85, 0.88))
    c.ring(48, 48, 47, 5, (0.35, 0.35, 0.4))
    return c, [0, 0, 0, 0]


def round_button(letter, accent):
    c = Canvas(128, 128)
    c.circle(64, 64, 63, (0.06, 0.07, 0.09), 0.8)
    c.ring(64, 64, 63, 6, accent)
    c.text(letter, 64, 64, 9, WHITE)
    return c, [0, 0, 0, 0]


def sprint_mark():
    c = Canvas(48, 48)
    c.polygon([(8, 40), (24, 8), (40, 40), (24, 30)], WHITE)
    return c, [0, 0, 0, 0]


def lock_mark(color):
    c = Canvas(96, 96)
    c.ring(48, 48, 44, 6, color)
    for x0, y0, x1, y1 in ((48, 0, 48, 18), (48, 78, 48, 96), (0, 48, 18, 48), (78, 48, 96, 48)):
        c.segment(x0, y0, x1, y1, 6, color)
    return c, [0, 0, 0, 0]


def check():
    c = Canvas(64, 64)
    c.rounded(0, 0, 64, 64, 8, (0.06, 0.07, 0.09))
    c.segment(14, 34, 27, 48, 9, (0.45, 0.9, 0.45))
    c.segment(27, 48, 52, 16, 9, (0.45, 0.9, 0.45))
    return c, [0, 0, 0, 0]


def badge(letter, color):
    c = Canvas(48, 48)
    c.circle(24, 24, 23, color)
    c.ring(24, 24, 23, 3, (0.06, 0.07, 0.09))
    c.text(letter, 24, 24, 4, (0.06, 0.07, 0.09))
    return c, [0, 0, 0, 0]


def dot(color):
    c = Canvas(32, 32)
    c.circle(16, 16, 14, color)
    c.ring(16, 16, 14, 3, (0.06, 0.07, 0.09))
    return c, [0, 0, 0, 0]


def swatch():
    """White inside a dark edge: the colour it is tinted with is the colour it shows."""
    c = Canvas(48, 48)
    c.rounded(0, 0, 48, 48, 8, (0.06, 0.07, 0.09))
    c.rounded(4, 4, 44, 44, 5, WHITE)
    return c, [12, 12, 12, 12]


def field():
    """A text field: a near-black well in a thin edge, so that any light text reads on it."""
    c = Canvas(48, 48)
    c.rounded(0, 0, 48, 48, 6, (0.45, 0.45, 0.5))
    c.rounded(3, 3, 45, 45, 4, (0.03, 0.035, 0.045))
    return c, [10, 10, 10, 10]


def outline():
    """A bright edge with nothing inside, around what is selected."""
    c = Canvas(64, 64)
    c.rounded(0, 0, 64, 64, 10, EDGE_PRESSED)
    c.erase(5, 5, 59, 59)
    return c, [14, 14, 14, 14]


COMMON = {
    "button": lambda: face(FACE, EDGE),
    "buttonPressed": lambda: face(FACE_PRESSED, EDGE_PRESSED),
    "buttonDisabled": lambda: face(FACE_DISABLED, EDGE_DISABLED),
    "panel": panel,
    "plate": lambda: plain((0.05, 0.06, 0.08), 0.85),
    "slot": slot,
    "frame": frame,
    "bar": bar_fill,
    "barFrame": bar_frame,
    "fill": lambda: plain(WHITE),
    "black": lambda: plain((0, 0, 0)),
    "Stick": stick,
    "Knob": knob,
    "SprintMark": sprint_mark,
    "DodgeButton": lambda: round_button("R", (0.4, 0.75, 1.0)),
    "LockButton": lambda: round_button("L", (0.95, 0.8, 0.3)),
    "AttackButton": lambda: round_button("A", (1.0, 0.4, 0.3)),
    "BlockButton": lambda: round_button("B", (0.55, 0.85, 0.5)),
    "LockMark": lambda: lock_mark((1.0, 0.35, 0.25)),
    "PingMark": lambda: lock_mark((1.0, 0.85, 0.3)),
    "mark": lambda: dot((0.95, 0.8, 0.35)),
    "check": check,
    "plus": lambda: badge("+", (0.95, 0.8, 0.35)),
    "new": lambda: badge("!", (0.45, 0.85, 1.0)),
    "swatch": swatch,
    "field": field,
    "outline": outline,
    # The mark of an attuned spell in the trainer's lists.
    "StaminaBarBG": lambda: badge("A", (0.35, 0.6, 0.95)),
}

# Sprites of other atlases that are not icons of a data file: (atlas, name, maker).
OTHER = [
    ("Head", "ScrollBG", slot),  # the head-object slots of the creation screen
]

# Icons. A family gives the backdrop shape and colour; the name gives the letters.

SPELL_COLOURS = {
    "Restore": (0.35, 0.8, 0.45), "Damage": (0.9, 0.35, 0.2), "Hate": (0.85, 0.55, 0.2),
    "Ressurect": (0.95, 0.9, 0.55), "Buff": (0.35, 0.6, 0.95), "DeBuff": (0.6, 0.35, 0.8),
    "Dot": (0.45, 0.75, 0.2), "Regen": (0.3, 0.85, 0.75), "Trick": (0.55, 0.55, 0.6),
}
FAMILY_COLOURS = {
    "Weapons": (0.62, 0.66, 0.72), "Wear": (0.55, 0.42, 0.28), "Jewellery": (0.85, 0.7, 0.3),
    "Misc": (0.4, 0.62, 0.4), "Hair": (0.5, 0.35, 0.25), "Head": (0.45, 0.45, 0.55),
}


def letters_of(name):
    """Two letters that tell icons apart: the first, and the next capital or the last."""
    plainname = [c for c in name if c.isalpha()]
    caps = [c for c in plainname[1:] if c.isupper()]
    return (plainname[0] + (caps[0] if caps else plainname[-1])).upper()


def icon(family, name, colour):
    c = Canvas(64, 64)
    dark = tuple(v * 0.35 for v in colour)
    if family == "Spells":
        c.circle(32, 32, 31, dark)
        c.ring(32, 32, 31, 4, colour)
    elif family == "Weapons":
        c.polygon([(32, 1), (63, 32), (32, 63), (1, 32)], dark)
        c.segment(12, 52, 52, 12, 4, colour, 0.6)
    elif family == "Wear":
        c.polygon([(6, 6), (58, 6), (58, 34), (32, 62), (6, 34)], dark)
        c.polygon([(6, 6), (58, 6), (58, 10), (6, 10)], colour)
    elif family == "Jewellery":
        c.rounded(1, 1, 63, 63, 14, dark)
        c.ring(32, 50, 9, 3, colour)
    else:
        c.rounded(1, 1, 63, 63, 8, dark)
        c.rounded(1, 1, 63, 63, 8, colour, 0.25)
    c.text(letters_of(name), 32, 28, 3, WHITE)
    return c, [0, 0, 0, 0]


def location(name):
    """A small landscape: sky, hills and the place's letters."""
    c = Canvas(128, 72)
    seed = sum(ord(ch) for ch in name)
    sky = (0.35 + (seed % 5) * 0.05, 0.5, 0.7)
    c.shape(lambda x, y: True, sky)
    hill = (0.25, 0.35 + (seed % 3) * 0.08, 0.2)
    c.shape(lambda x, y: y > 48 - 10 * math.sin(x / 128 * math.pi * (1 + seed % 3)), hill)
    c.rounded(34, 20, 94, 52, 6, (0.05, 0.06, 0.08), 0.85)
    c.text(letters_of(name), 64, 36, 3, WHITE)
    return c, [0, 0, 0, 0]


def prompt_icon():
    """The mark of a world object's prompt: a hand's reach, a ring around a dot."""
    c = Canvas(64, 64)
    c.circle(32, 32, 31, (0.06, 0.07, 0.09))
    c.ring(32, 32, 27, 5, (0.95, 0.8, 0.45))
    c.circle(32, 32, 9, (0.95, 0.8, 0.45))
    return c, [0, 0, 0, 0]


def scene_icons():
    """(atlas, name, maker) for every prompt icon the scenes and templates name."""
    out = []

    def walk(node):
        if isinstance(node, dict):
            if isinstance(node.get("atlas"), str) and isinstance(node.get("nameIcon"), str):
                out.append((node["atlas"], node["nameIcon"], prompt_icon))
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    for folder in ("scenes", "templates"):
        for path in sorted((ROOT / "assets" / folder).glob("*.json")):
            walk(json.loads(path.read_text()))
    return out


def data_icons():
    """(atlas, name, maker) for every icon the data files name."""
    out = []

    def read(file, key):
        return json.loads((DATA / file).read_text())[key]

    for spell in read("Spells_Storage.json", "Spells"):
        kind = spell["SpellDefine"][0]["S_Definition"] if spell.get("SpellDefine") else "Trick"
        colour = SPELL_COLOURS.get(kind, (0.6, 0.6, 0.6))
        out.append((spell["IconAtlas"], spell["IconName"],
                    lambda n=spell["IconName"], c=colour: icon("Spells", n, c)))
    for item in read("Meta_Items_Storage.json", "Items"):
        family = item["IconAtlas"]
        out.append((family, item["IconName"], lambda f=family, n=item["IconName"]:
                    icon(f, n, FAMILY_COLOURS.get(f, (0.6, 0.6, 0.6)))))
    for hair in read("Hair_Storage.json", "Hairs"):
        out.append((hair["Atlas"], hair["IconName"],
                    lambda n=hair["IconName"]: icon("Hair", n, FAMILY_COLOURS["Hair"])))
    for special in read("Special_Storage.json", "SpecialObjects"):
        out.append((special["Atlas"], special["IconName"],
                    lambda n=special["IconName"]: icon("Head", n, FAMILY_COLOURS["Head"])))
    for point in read("Scene_Location_Data.json", "TeleportPointData"):
        if point.get("spriteName"):
            out.append((point["atlas"], point["spriteName"],
                        lambda n=point["spriteName"]: location(n)))
    return out


def main():
    makers = [("Common", name, make) for name, make in COMMON.items()] + OTHER + data_icons() + scene_icons()
    table = {}
    for atlas, name, make in makers:
        key = f"{atlas}/{name}"
        if key in table:
            continue
        canvas, border = make()
        rgba = canvas.pixels()
        path = SPRITES / atlas / f"{name}.png"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(png(canvas.w, canvas.h, rgba))
        table[key] = {"size": [canvas.w, canvas.h], "border": border,
                      "average": average(canvas.w, canvas.h, rgba)}
    (SPRITES / "sprites.json").write_text(
        json.dumps({"sprites": dict(sorted(table.items()))}, indent=1) + "\n")
    print(f"make_ui_sprites: {len(table)} sprites under {SPRITES.relative_to(ROOT)}")


if __name__ == "__main__":
    sys.exit(main())
