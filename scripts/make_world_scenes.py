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


def with_ground_look(terrain_object):
    """The terrain drawn from its own collider's heights, grass-coloured."""
    f = terrain_object["components"][0]["fields"]
    width = (f["columns"] - 1) * f["cellSize"]
    depth = (f["rows"] - 1) * f["cellSize"]
    low, high = min(f["heights"]), max(f["heights"])
    terrain_object["components"].append(
        {"type": "MeshRenderer",
         "fields": {"mesh": "terrain", "materials": ["Grass"],
                    "bounds": {"center": [width / 2, (low + high) / 2, depth / 2],
                               "size": [width, high - low, depth]}}})
    return terrain_object


def with_box_look(box_object, material):
    """A box collider's own size drawn as a box, on a child so the collider keeps its size."""
    size = box_object["components"][0]["fields"]["size"]
    box_object.setdefault("children", []).append(
        {"name": "Look", "scale": size,
         "components": [{"type": "MeshRenderer",
                         "fields": {"mesh": "box", "materials": [material]}}]})
    return box_object


def shrine_stone(place):
    """A shrine place marked by an obelisk beside the point where travellers appear."""
    place.setdefault("children", []).append(
        {"name": "Obelisk", "position": [1.8, -0.2, 1.8],
         "components": [{"type": "MeshRenderer",
                         "fields": {"mesh": "Obelisk", "materials": ["Marble"],
                                    "bounds": {"center": [0, 1.5, 0], "size": [1, 3, 1]}}}]})
    return place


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


# --- World objects: what a player walks into (shrines, traders, fog walls, gates, ...) ---
#
# Their volumes sit on a layer of their own that meets only the bodies (13). Prompt keys
# (Guid) are unique in a scene. Boss walls address the character's one list of beaten
# bosses by their position in their scene's fog master, so the positions are unique across
# the worlds: the open world holds 0 (the placeholder every list starts with, always down)
# to 3, the single arena 4, its earlier positions left empty.
WORLD_VOLUME_LAYER = 13
# Level geometry that shortens the camera boom (the camera follow state's mask).
LEVEL_LAYER = 17
NO_SHRINE_KEY = -199451


def volume(name, position, size, component, fields, children=None, extra=None):
    """A world object: its component beside a trigger box on the volumes' layer."""
    obj = {"name": name, "position": position, "layer": WORLD_VOLUME_LAYER,
           "components": [{"type": "BoxCollider",
                           "fields": {"size": size, "center": [0, size[1] / 2.0, 0],
                                      "isTrigger": True}},
                          {"type": component, "fields": fields}] + (extra or [])}
    if children:
        obj["children"] = children
    return obj


def prompt(guid, text, icon="Interact", offset=(0, 2.2, 0)):
    return {"Guid": guid, "text": text, "nameIcon": icon, "atlas": "Icons", "offset": list(offset)}


def solid(name, position, size, active=True, layer=0):
    obj = {"name": name, "position": position,
           "components": [{"type": "BoxCollider", "fields": {"size": size}}]}
    if not active:
        obj["active"] = False
    if layer:
        obj["layer"] = layer
    return obj


def clip(axis_curves):
    return {"type": "Animation", "fields": {"position": axis_curves}}


def shrine_keeper(point):
    key = point["key"]
    light = {"name": "Light", "position": [0, 2.5, 0],
             "components": [{"type": "Light", "enabled": False,
                             "fields": {"type": "Point", "range": 6, "intensity": 1.5,
                                        "color": [1.0, 0.75, 0.45, 1.0]}}]}
    name = "ShrineKeeper %d" % key
    fields = dict(prompt("Shrine%d" % key, "Rest"), key=key,
                  pointLight=name + "/Light")
    return volume(name, point["position"], [3, 2, 3], "InteractiveGateKeeper", fields,
                  children=[light])


def fog_wall(index, boss, at, arena_length=16.0):
    """A wall across the way at `at` (x, y, z), the arena beyond it along +x."""
    x, y, z = at
    name = "FogWall %d" % index
    fields = dict(prompt("FogWall%d" % index, "Enter the fog"),
                  GlobalIndex=index, bossKey=boss,
                  Ppos=[x + 3, y, z], Prot=[0, 90, 0],
                  Bpos=[x + arena_length - 2, y, z], EndPointBoss=[x + arena_length - 6, y, z],
                  Brot=[0, -90, 0],
                  blockExit=[name + " Exit", name + " Back"],
                  ppat=[name + "/Fog"], trigCollider=name, parent=name + "/Wall")
    children = [solid("Wall", [0.6, 2, 0], [0.4, 4, 10]),
                {"name": "Fog", "components": [{"type": "ParticleSystem",
                                                "fields": {"playOnAwake": True, "loop": True}}]}]
    return [volume(name, [x, y, z], [2.5, 2.5, 10], "InteractiveBossFight", fields,
                   children=children),
            # The fight's walls are level geometry, so the camera's boom stops at them
            # instead of looking at the player through the fog from outside the arena.
            solid(name + " Exit", [x + arena_length + 1, y + 2, z], [0.4, 4, 10], active=False,
                  layer=LEVEL_LAYER),
            solid(name + " Back", [x + 1.4, y + 2, z], [0.4, 4, 10], active=False,
                  layer=LEVEL_LAYER)]


def progress_gate(index, at, up_progress, full_time=3.0):
    x, y, z = at
    name = "Gate %d" % index
    closed, opened, anchor = name + " Closed", name + " Open", name + " Camera"
    fields = dict(prompt("Gate%d" % index, "Open the gate"),
                  upProgressFor=up_progress, fullTime=full_time,
                  gatePAn=closed, gateStat=opened, cameraParent=anchor,
                  gateAnimation=closed, cameraAnimation=anchor)
    closed_obj = solid(closed, [x + 1, y + 2, z], [0.5, 4, 10])
    closed_obj["components"].append(clip({"y": [[0, y + 2], [2.0, y + 5.5]]}))
    opened_obj = solid(opened, [x + 1, y + 5.5, z], [0.5, 1, 10], active=False)
    anchor_obj = {"name": anchor, "position": [x - 6, y + 3, z - 6], "rotation": [10, 45, 0],
                  "components": [clip({"x": [[0, x - 6], [full_time, x - 3]],
                                       "z": [[0, z - 6], [full_time, z - 4]]})]}
    return [volume(name, [x, y, z], [2.5, 2.5, 10], "InteractiveOpenGate", fields),
            closed_obj, opened_obj, anchor_obj]


def fog_master(walls, gates, thresholds):
    return {"name": "GlobalFogMaster",
            "components": [{"type": "GlobalFogMaster",
                            "fields": {"objectGroup": walls, "gates": gates,
                                       "wansedGatesProgres": thresholds}}]}


def open_world_objects(teleports):
    """The open world's objects, and the ground points they need under them."""
    objects = [shrine_keeper(p) for p in teleports if p["world"] == 0]
    objects.append(volume("Trader", [20, 0, -10], [5, 2.5, 5], "InteractiveTrader",
                          dict(prompt("Trader", "Trade"), traderName="Wandering trader",
                               itemsForTradeWeapon=[1001, 1002, 22],
                               itemsForTradeArmor=[2001, 2002, 2003],
                               itemsForTradeJewel=[3001, 3003],
                               itemsForTradeConsume=[31115, 4001, 4002])))
    objects.append(volume("TravelShrine", [-8, 0, -8], [3, 2, 3], "InteractiveNexusGK",
                          prompt("Travel", "Travel")))
    # Summoning is played where the fights are: a room lasts only while its players stay in
    # one game state, so a panel in the hub alone could never bring company to the open
    # world's NPCs. This one stands on the Ashen road, out of the sellsword's sight on its
    # beat and a short walk from it.
    objects.append(volume("SummonPanel", [-16, 0, 1], [3, 2, 3], "InteractiveShowUI",
                          dict(prompt("Summon", "Summon or invade"), windowEnum=29)))
    # Position 0 is the placeholder wall: every list of beaten bosses holds it.
    walls = []
    for index, boss, at in [(0, "GraveWarden", (70, 0, 60)), (1, "GraveWarden", (30, 0, 10)),
                            (2, "BlackKnight", (30, 0, -30)), (3, "FaithBoss", (30, 0, -50))]:
        objects += fog_wall(index, boss, at)
        walls.append("FogWall %d" % index)
    objects += progress_gate(0, (50, 0, 10), 2)
    objects += progress_gate(1, (50, 0, -30), 3)
    objects.append(fog_master(walls, ["Gate 0", "Gate 1"], [2, 3]))
    objects.append(volume("BadgeGate", [-10, 0, -20], [4, 2.5, 1.5], "InteractiveChecker",
                          {"ids": 5001, "gate": "BadgePassage"}))
    objects.append(solid("BadgePassage", [-10, 2, -22], [4, 4, 0.4]))
    objects.append(volume("AmbientOutside", [5, 0, -20], [6, 3, 6], "InteractiveAudioChanger",
                          {"soundKey": "outside"}))
    objects.append(volume("DeathBox", [70, 0, 40], [4, 2, 4], "InteractiveDeathBox", {}))
    objects.append(volume("TutorMarker", [4, 0, 4], [2, 2, 2], "InteractiveTutorCompleted", {}))
    objects.append(volume("SectionCaller", [-20, 0, -30], [3, 2, 3], "SegmentCaller",
                          {"wantedSegmentIndex": [1], "disableSegmentIndex": [0]}))
    objects.append({"name": "Sections", "components": [
        {"type": "SegmentChanger", "fields": {"callers": ["SectionCaller"],
                                              "parentDisableGroup": ["Section 0", "Section 1"]}}]})
    objects.append({"name": "Section 0", "position": [-26, 0, -30]})
    objects.append({"name": "Section 1", "position": [-26, 0, -36], "active": False})
    objects.append(volume("Hider", [-14, 0, -34], [3, 2, 3], "InteractiveHider",
                          {"enableGameObjects": ["Hidden cairn"],
                           "disableGameObjects": ["Old cairn"]}))
    objects.append({"name": "Hidden cairn", "position": [-14, 0, -38], "active": False})
    objects.append({"name": "Old cairn", "position": [-12, 0, -38]})
    return objects


def hub_objects(layout):
    """The hub's objects, each serving volume round a build-0 ally placement."""
    allies = [tuple(p["_P"]) for p in layout["NPCBdata"][LAYOUT_OF_WORLD[1]]["npcPosition"]]
    trader, trainer, smith = allies[0], allies[1], allies[2]
    return [
        volume("Trader", list(trader), [5, 2.5, 5], "InteractiveTrader",
               dict(prompt("Trader", "Trade"), traderName="Refuge trader",
                    itemsForTradeWeapon=[1003, 1004, 1005], itemsForTradeArmor=[2004, 2005, 2006],
                    itemsForTradeJewel=[3002, 3004], itemsForTradeConsume=[31115, 4001])),
        volume("Trainer", list(trainer), [5, 2.5, 5], "InteractiveTrainer",
               dict(prompt("Trainer", "Learn"), trainerName="Spell trainer",
                    nameWindow="Learn Spells", spellIdsToLearn=[2, 5, 9])),
        volume("Blacksmith", list(smith), [5, 2.5, 5], "InteractiveBlackSmith",
               prompt("Blacksmith", "Enchant")),
        volume("TravelShrine", [-6, 0, -4], [3, 2, 3], "InteractiveNexusGK",
               prompt("Travel", "Travel")),
        volume("SummonPanel", [6, 0, -6], [3, 2, 3], "InteractiveShowUI",
               dict(prompt("Summon", "Summon or invade"), windowEnum=29)),
    ]


def arena_objects():
    """The single arena's keeper, its sacrificial fire and the LordCinder wall."""
    walls = [None, None, None, None, "FogWall 4"]
    return ([volume("ArenaKeeper", [6, 0, -12], [3, 2, 3], "NPCSingleArena",
                    prompt("ArenaKeeper", "Talk")),
             volume("SacrificialFire", [-6, 0, -12], [3, 2, 3], "InteractiveCFCBonfire",
                    dict(prompt("Bonfire", "Sacrifice"), ids=[5002, 23121], counts=[1, 5],
                         tpId=10))]
            + fog_wall(4, "LordCinder", (20, 0, -10))
            + [fog_master(walls, [], [])])


# What the world objects look like in a window: (object name's start, mesh, material, local
# position, scale) for the serving volumes; solid blocks show their own box.
PROP_LOOKS = [("Trader", "box", "Wood", [0, 0.5, 0], [1.6, 1, 1]),
              ("Trainer", "cylinder", "Marble", [0, 1, 0], [0.6, 1, 0.6]),
              ("Blacksmith", "box", "WearMetal", [0, 0.4, 0], [1, 0.8, 0.5]),
              ("TravelShrine", "Obelisk", "ShrineStone", [0, 0, 0], [0.6, 0.6, 0.6]),
              ("SummonPanel", "sphere", "Marble", [0, 1, 0], [0.8, 0.8, 0.8]),
              ("ArenaKeeper", "capsule", "Bronze", [0, 1, 0], [0.7, 1, 0.7]),
              ("SacrificialFire", "cylinder", "ShrineStone", [0, 0.25, 0], [1.2, 0.25, 1.2]),
              ("Old cairn", "box", "WallStone", [0, 0.4, 0], [0.8, 0.8, 0.8]),
              ("Hidden cairn", "box", "WallStone", [0, 0.4, 0], [0.8, 0.8, 0.8])]
SOLID_LOOK = "WallStone"
FOG_LOOK = "Fog"
GATE_LOOK = "Wood"


def with_looks(objects):
    """The world objects drawn: solid blocks as their boxes (a fog wall's in the fog's grey, a
    gate's in wood), the serving volumes and props as the meshes of PROP_LOOKS."""
    def look(mesh, material, position, scale):
        return {"name": "Look", "position": position, "scale": scale,
                "components": [{"type": "MeshRenderer",
                                "fields": {"mesh": mesh, "materials": [material]}}]}

    def visit(obj, fog):
        types = [c["type"] for c in obj.get("components", [])]
        fields = obj["components"][0].get("fields", {}) if types else {}
        if types[:1] == ["BoxCollider"] and not fields.get("isTrigger"):
            material = FOG_LOOK if fog else GATE_LOOK if obj["name"].startswith("Gate") \
                else SOLID_LOOK
            obj.setdefault("children", []).append(look("box", material, [0, 0, 0], fields["size"]))
        for name, mesh, material, position, scale in PROP_LOOKS:
            if obj["name"].startswith(name):
                obj.setdefault("children", []).append(look(mesh, material, position, scale))
        for child in obj.get("children", []):
            if child.get("name") != "Look":
                visit(child, fog or obj["name"].startswith("FogWall"))

    for obj in objects:
        visit(obj, obj["name"].startswith("FogWall"))
    return objects


def object_ground_points(objects):
    """Every world object's own point, so the ground passes under it."""
    points = []
    for obj in objects:
        p = obj.get("position")
        if p is not None and obj.get("layer") == WORLD_VOLUME_LAYER:
            points.append((p[0], p[1], p[2]))
            for c in obj["components"]:
                f = c.get("fields", {})
                for key in ("Ppos", "Bpos", "EndPointBoss"):
                    if key in f:
                        points.append(tuple(f[key]))
    return points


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

    world_objects = with_looks(open_world_objects(teleports))
    open_world = world_points(0, teleports, layout) + object_ground_points(world_objects)
    shrines = [shrine_stone({"name": "ShrinePlace %d" % p["key"], "position": p["position"]})
               for p in teleports if p["world"] == 0]
    # Level geometry away from the paths: walls that shorten the camera boom (layers 17 and
    # 19), and a walkable ledge over a death zone.
    ledge_x, ledge_z = -30.0, -15.0
    extras = [with_box_look(box("Wall (17)", [-12, 1.5, -22], [8, 3, 1], layer=17), "WallStone"),
              with_box_look(box("Wall (19)", [-48, 1.5, -4], [1, 3, 8], layer=19), "WallStone"),
              with_box_look(box("Ledge", [ledge_x, 4.0, ledge_z], [6, 0.5, 6], walkable=True),
                            "WallStone"),
              box("DeathZone", [ledge_x, 1.5, ledge_z], [14, 2, 14], layer=10, trigger=True)]
    write("WorldScene",
          [settings(), with_ground_look(terrain("Terrain", open_world, 2.5))] + shrines + extras +
          world_objects)

    hub = with_looks(hub_objects(layout))
    write("RefugeCursedHumans",
          [settings(),
           with_ground_look(terrain("Terrain", world_points(1, teleports, layout) +
                                    object_ground_points(hub), 5.0))] + hub)
    arena = with_looks(arena_objects())
    write("Cfc", [settings(),
                  with_ground_look(terrain("Terrain", world_points(2, teleports, layout) +
                                           object_ground_points(arena), 5.0))] + arena)


if __name__ == "__main__":
    main()
