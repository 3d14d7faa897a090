#!/usr/bin/env python3
"""Writes the game's scenes (assets/scenes/) from the teleport points and NPC placements.

Each world's terrain is a height grid whose surface passes through every teleport point,
NPC placement and patrol point of that world (heights by inverse-distance weighting of
those points), so every one of them stands on the walkable ground and on the navigation
mesh. Run it again after moving a point or a placement:

    python3 scripts/make_world_scenes.py
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "assets", "data")
SCENES = os.path.join(ROOT, "assets", "scenes")

# Where a character made in the creation screen enters the open world.
NEW_CHARACTER_START = (-0.41, 1.29, -11.62)
# Placement layouts (Layout_Npc.json) and teleport worlds number the places differently.
LAYOUT_OF_WORLD = {0: 1, 1: 0, 2: 2}
MARGIN = 15.0
NAV_SETTINGS = {"type": "NavMeshSettings",
                "fields": {"cellSize": 0.3, "cellHeight": 0.1, "tileSize": 128,
                           # NPCs that can walk at once; one more stands still.
                           "maxAgents": 256}}


def load(name):
    with open(os.path.join(DATA, name)) as f:
        return json.load(f)


def world_points(world, teleports, layout):
    points = [tuple(p["position"]) for p in teleports if p["world"] == world]
    build = layout["NPCBdata"][LAYOUT_OF_WORLD[world]]
    points += [tuple(p["_P"]) for p in build["npcPosition"]]
    for patrol in build["PatrolPoints"]:
        points += [tuple(p) for p in patrol["PatrolPoints"]]
    if world == 0:
        points.append(NEW_CHARACTER_START)
    return points


def height_grid(points, cell):
    xs = [p[0] for p in points]
    zs = [p[2] for p in points]
    x0, z0 = math.floor(min(xs) - MARGIN), math.floor(min(zs) - MARGIN)
    columns = int(math.ceil((max(xs) + MARGIN - x0) / cell)) + 1
    rows = int(math.ceil((max(zs) + MARGIN - z0) / cell)) + 1
    heights = []
    for r in range(rows):
        for c in range(columns):
            x, z = x0 + c * cell, z0 + r * cell
            total = weight_sum = 0.0
            exact = None
            for px, py, pz in points:
                d2 = (x - px) ** 2 + (z - pz) ** 2
                if d2 < 1e-6:
                    exact = py
                    break
                w = 1.0 / (d2 * d2)
                total += w * py
                weight_sum += w
            heights.append(round(exact if exact is not None else total / weight_sum, 3))
    return x0, z0, columns, rows, heights


def terrain(name, points, cell):
    x0, z0, columns, rows, heights = height_grid(points, cell)
    return {"name": name, "position": [x0, 0, z0],
            "components": [{"type": "TerrainCollider",
                            "fields": {"columns": columns, "rows": rows, "cellSize": cell,
                                       "heights": heights}}]}


def floor(size):
    return {"name": "Floor", "position": [0, -0.5, 0],
            "components": [{"type": "BoxCollider",
                            "fields": {"size": [size, 1, size], "walkable": True}}]}


def settings():
    return {"name": "Navigation", "components": [NAV_SETTINGS]}


def box(name, position, size, layer=0, trigger=False, walkable=False):
    fields = {"size": size}
    if trigger:
        fields["isTrigger"] = True
    if walkable:
        fields["walkable"] = True
    obj = {"name": name, "position": position,
           "components": [{"type": "BoxCollider", "fields": fields}]}
    if layer:
        obj["layer"] = layer
    return obj


def write(name, objects):
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        json.dump({"objects": objects}, f, separators=(",", ":"))
        f.write("\n")


def main():
    teleports = load("Scene_Location_Data.json")["TeleportPointData"]
    layout = load("Layout_Npc.json")

    write("EmptyScene", [settings()])
    write("LoginScene", [settings(), {"name": "LoginBackdrop"}])
    write("CharacterCreation", [settings(), floor(12)])
    write("Abyss", [settings(), floor(40)])

    open_world = world_points(0, teleports, layout)
    shrines = [{"name": "ShrinePlace %d" % p["key"], "position": p["position"]}
               for p in teleports if p["world"] == 0]
    # Level geometry away from the paths: walls that shorten the camera boom (layers 17 and
    # 19), and a walkable ledge over a death zone.
    ledge_x, ledge_z = -30.0, -15.0
    extras = [box("Wall (17)", [-12, 1.5, -22], [8, 3, 1], layer=17),
              box("Wall (19)", [-48, 1.5, -4], [1, 3, 8], layer=19),
              box("Ledge", [ledge_x, 4.0, ledge_z], [6, 0.5, 6], walkable=True),
              box("DeathZone", [ledge_x, 1.5, ledge_z], [14, 2, 14], layer=10, trigger=True)]
    write("WorldScene", [settings(), terrain("Terrain", open_world, 2.5)] + shrines + extras)

    write("RefugeCursedHumans",
          [settings(), terrain("Terrain", world_points(1, teleports, layout), 5.0)])
    write("Cfc", [settings(), terrain("Terrain", world_points(2, teleports, layout), 5.0)])


if __name__ == "__main__":
    main()
