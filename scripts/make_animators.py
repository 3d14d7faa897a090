#!/usr/bin/env python3
"""Writes the character animator controllers, one per weapon move set, into assets/animators/,
and one for each NPC that fights with attacks of its own (its custom combo, its specials),
named after the NPC and named by its record's runtimeAnimator.

Every controller carries the parameters, the five layers and the states the character code
drives (game/characters/animation/animator_vocabulary.h lists them); only the clip lengths
differ per move set: the attack states take the lengths of the move set's attack data
(assets/data/Character_Attack_Info.json), the other actions the times of the balance data.
The melee attack states also swing the hands (their bone curves) so that what a hand holds
sweeps the space in front of the body while the step's hit windows are open.
An NPC's own controller is its weapon's move set with its own combo steps in the attack
states and its specials swung in the "Sealed N" states, so that its blows land in the windows
its data opens (assets/data/Npc_Constructor.json).
Run it again after changing any of these files:  python3 scripts/make_animators.py
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "assets", "data")
OUT = os.path.join(ROOT, "assets", "animators")

SPELLS = ["Mage_Forward_Walk", "Mage_Self_Walk", "Sit", "Stomp", "DualSword_One",
          "DualSword_Two", "LowSwordSlash", "LargeSwordSlash", "BigSwordSlash", "Bow",
          "DaggerStabling", "ShieldBash", "LargeGreatSwordSlash", "BigGreatSwordSlash"]
TRIGGERS = ["ROLL", "FALLING", "LANDING", "HARD_LANDING", "OPEN_DOOR", "Weapon_Equip", "ATTACK",
            "PARRY", "ATTACK SPRINT", "ATTACK DODGE", "DISBALANCE_FORWARD", "DISBALANCE",
            "RESTORE_BALANCE", "WALL BREAK", "DEATH", "RESSURECTION", "SEALED SPELL", "ForceRes",
            "Healing_Grass"] + SPELLS
INTS = ["STATE", "VERTICAL_DODGE", "HORIZONTAL_DODGE", "ATTACK COMBO NUM", "SSPELL NUMBER"]
FLOATS = ["FLOAT_STATE", "VERTICAL", "HORIZONTAL", "VELOCITY_MOVEMENT", "AngleComparison",
          "FrameLayerSync"]
BOOLS = ["SPELL REALISED", "WantChangeAngle"]
# What the movement feed writes at every step leads the list: an animator keeps its values in
# the list's order, and side by side they cost a step fewer cache lines.
EVERY_STEP = ["STATE", "VERTICAL", "HORIZONTAL", "VELOCITY_MOVEMENT"]
SEALED_SPECIALS = 4
BLEND = 0.1          # seconds of every action transition
STEP_EVENTS = [{"name": "StepR", "time": 0.25}, {"name": "StepL", "time": 0.75}]


def cond(parameter, mode="If", threshold=None):
    c = {"parameter": parameter, "mode": mode}
    if threshold is not None:
        c["threshold"] = threshold
    return c


def to(state, *conditions, duration=BLEND):
    return {"to": state, "conditions": list(conditions), "duration": duration}


def back(state="Idle", exit_time=0.95):
    return {"to": state, "exitTime": exit_time, "duration": BLEND}


def hit_length(hit):
    segments = hit.get("HSegments") or [{}]
    end = max(s.get("EndCollisionTime", 2.0) for s in segments)
    return round(max(0.6, end + hit.get("ExtraTimeOut", 0.3)), 3)


def attack_length(hit):
    """A clip that outlasts its attack routine: the blend in, every segment and the extra
    time fit before the clip's exit time (0.95), in whole twentieths of a second."""
    segments = hit.get("HSegments") or [{}]
    routine = BLEND + sum(s.get("Duration", 0.0) for s in segments) + hit.get("ExtraTimeOut", 0.3)
    return round(max(0.6, math.ceil(round(routine / 0.95, 6) * 20 - 1e-9) / 20), 3)


# The swings. A body's hands hang from its spine; a held weapon points along its hand's up.
# A step's hit windows are timed from the moment the blend into the attack state ends, so
# each segment's swing starts that long into the state: the hand comes forward and out to
# one side by the window's opening, crosses the front to the other side by its close (the
# blade level, its tip sweeping through where a foe stands), and goes back to rest by the
# segment's end. Bare hands punch straight out instead, as far as the arm reaches. Box 0 is
# the right hand, 1 the left, 2 both; the left hand's swing is the right one's mirror, and
# every other step of a combo swings the other way.
SWING_READY = BLEND
SWING_REACH = 0.8    # how far forward the swinging hand goes
SWING_SIDE = 80.0    # degrees out to the side the blade starts from
SWING_ACROSS = -70.0  # and where it ends, across the front
PUNCH_REACH = 1.0
UNARMED = ("Unarmed", "FistWeapon")
HANDS = {0: ["Spine/Hand.R"], 1: ["Spine/Hand.L"], 2: ["Spine/Hand.R", "Spine/Hand.L"]}


def swing_poses(punch, backhand):
    """(ready, hit) poses of the right hand: offsets x, y, z and pitch, yaw in degrees."""
    if punch:
        return ((0.0, 0.0, 0.0, 90.0, 0.0), (-0.3, 0.0, PUNCH_REACH, 90.0, 0.0))
    ready = (-0.05, 0.1, SWING_REACH, 90.0, SWING_SIDE)
    hit = (-0.5, 0.0, SWING_REACH, 90.0, SWING_ACROSS)
    return (hit, ready) if backhand else (ready, hit)


def swing_bones(hit, length, punch, backhand):
    keys = {}
    start = SWING_READY
    for segment in hit.get("HSegments") or []:
        ready, struck = swing_poses(punch, backhand)
        times = (start, start + segment.get("CollisionTime", 0.0),
                 start + segment.get("EndCollisionTime", 0.0),
                 start + segment.get("Duration", 0.0))
        poses = ((0.0,) * 5, ready, struck, (0.0,) * 5)
        for path in HANDS.get(segment.get("WeaponBoxNumber", 0), HANDS[0]):
            mirror = -1.0 if path.endswith(".L") else 1.0
            bone = keys.setdefault(path, {k: [] for k in ("x", "y", "z", "pitch", "yaw")})
            for t, pose in zip(times, poses):
                u = round(min(t / length, 1.0), 4)
                x, y, z, pitch, yaw = pose
                for name, value in (("x", x * mirror), ("y", y), ("z", z), ("pitch", pitch),
                                    ("yaw", yaw * mirror)):
                    curve = bone[name]
                    if curve and curve[-1][0] >= u:
                        continue  # a segment ending where the next starts keeps one key
                    curve.append([u, round(value, 4) + 0.0])
        start += segment.get("Duration", 0.0)
    return [dict(path=path, **curves) for path, curves in keys.items()]


def base_layer(attack, balance, move_set="", specials=None):
    states = [
        {"name": "Idle", "tag": "Movement", "loop": True, "length": 2.0,
         "behaviours": ["ArmsLayerRestore"],
         "transitions": [to("Locomotion", cond("STATE", "NotEqual", 0)),
                         to("Turn Right", cond("WantChangeAngle"),
                            cond("AngleComparison", "Greater", 0)),
                         to("Turn Left", cond("WantChangeAngle"),
                            cond("AngleComparison", "Less", 0))]},
        {"name": "Locomotion", "tag": "Movement", "loop": True, "length": 1.0,
         "speedParameter": "VELOCITY_MOVEMENT", "events": STEP_EVENTS,
         "behaviours": ["ArmsLayerRestore"],
         "transitions": [to("Idle", cond("STATE", "Equals", 0), duration=0.2),
                         to("Turn Right", cond("WantChangeAngle"),
                            cond("AngleComparison", "Greater", 0)),
                         to("Turn Left", cond("WantChangeAngle"),
                            cond("AngleComparison", "Less", 0))]},
    ]
    turn = 0.65
    for name, yaw in (("Turn Right", 180), ("Turn Left", -180)):
        states.append({"name": name, "tag": "Movement", "length": turn,
                       "rootMotion": {"yaw": [[0, 0, 0, 0], [1, yaw, 0, 0]]},
                       "transitions": [to("Locomotion", cond("WantChangeAngle", "IfNot")),
                                       back("Locomotion", 1.0)]})
    any_state = []
    on_fire = {"tag": "ONFIRE", "behaviours": ["ArmsLayersDecreaser", "StreamSync"]}
    melee = move_set != "Bow"
    punch = move_set in UNARMED

    def attack_state(name, hit, backhand=False):
        state = dict(on_fire, name=name, length=attack_length(hit), transitions=[back()])
        if melee:
            state["bones"] = swing_bones(hit, state["length"], punch, backhand)
        return state

    for n, hit in enumerate(attack["ComboHits"]):
        name = "Attack %d" % n
        states.append(attack_state(name, hit, backhand=n % 2 == 1))
        any_state.append(to(name, cond("ATTACK"), cond("ATTACK COMBO NUM", "Equals", n)))
    shot = attack["ComboHits"][0] if attack["ComboHits"] else {}
    shot_length = attack_length(shot) if move_set == "Bow" else hit_length(shot)
    states.append(dict(on_fire, name="Bow Shot", length=shot_length, transitions=[back()]))
    any_state.append(to("Bow Shot", cond("ATTACK"), cond("ATTACK COMBO NUM", "Equals", -1)))
    for name, trigger, hit in (("Sprint Attack", "ATTACK SPRINT", attack["SprintAttack"]),
                               ("Dodge Attack", "ATTACK DODGE", attack["DodgeAttack"])):
        states.append(attack_state(name, hit))
        any_state.append(to(name, cond(trigger)))
    states.append(dict(on_fire, name="Parry", length=1.0, transitions=[back()]))
    any_state.append(to("Parry", cond("PARRY")))
    states.append(dict(on_fire, name="Healing", length=1.5, transitions=[back()]))
    any_state.append(to("Healing", cond("Healing_Grass")))

    roll = balance["Rolling_Time"]
    dodge = balance["Dodge_Time"]
    for name, v, h, length in (("Roll", 0, 0, roll), ("Back Step", -1, 0, dodge),
                               ("Step Forward", 1, 0, dodge), ("Step Left", 0, -1, dodge),
                               ("Step Right", 0, 1, dodge)):
        states.append({"name": name, "length": length, "behaviours": ["ArmsLayersDecreaser"],
                       "transitions": [back()]})
        any_state.append(to(name, cond("ROLL"), cond("VERTICAL_DODGE", "Equals", v),
                            cond("HORIZONTAL_DODGE", "Equals", h)))

    states += [
        {"name": "Falling", "tag": "lossGround", "loop": True, "length": 0.5,
         "transitions": [to("Landing", cond("LANDING")),
                         to("Hard Landing", cond("HARD_LANDING"))]},
        {"name": "Landing", "length": balance["After_Land_Time"], "transitions": [back()]},
        {"name": "Hard Landing", "length": balance["After_Hard_Land_Time"],
         "transitions": [back()]},
        {"name": "Disbalance", "loop": True, "length": 0.5,
         "transitions": [to("Restore Balance", cond("RESTORE_BALANCE"))]},
        {"name": "Disbalance Forward", "loop": True, "length": 0.5,
         "transitions": [to("Restore Balance", cond("RESTORE_BALANCE"))]},
        {"name": "Restore Balance", "length": 0.3, "transitions": [back()]},
        {"name": "Wall Break", "length": balance["WallBreakTime"], "transitions": [back()]},
        {"name": "Death", "tag": "WithOutBody", "length": 1.5,
         "transitions": [to("Ressurection", cond("RESSURECTION"))]},
        {"name": "Ressurection", "length": balance["ResTime"], "transitions": [back()]},
        {"name": "Revived", "length": 0.1, "transitions": [back("Idle", 1.0)]},
    ]
    any_state += [to("Falling", cond("FALLING")),
                  to("Disbalance", cond("DISBALANCE")),
                  to("Disbalance Forward", cond("DISBALANCE_FORWARD")),
                  to("Wall Break", cond("WALL BREAK")),
                  to("Death", cond("DEATH")),
                  to("Revived", cond("ForceRes"))]
    for spell in SPELLS:
        cast, release = "Cast " + spell, "Release " + spell
        states.append({"name": cast, "loop": True, "length": 0.8,
                       "transitions": [to(release, cond("SPELL REALISED"))]})
        states.append({"name": release, "length": 0.6, "transitions": [back()]})
        any_state.append(to(cast, cond(spell)))
    for n in range(SEALED_SPECIALS):
        name = "Sealed %d" % n
        special = specials[n] if specials and n < len(specials) else None
        if special is None:
            states.append(dict(on_fire, name=name, length=1.5, transitions=[back()]))
        else:
            states.append(attack_state(name, special, backhand=n % 2 == 1))
        any_state.append(to(name, cond("SEALED SPELL"), cond("SSPELL NUMBER", "Equals", n)))
    return {"name": "Base Layer", "weight": 1, "ikPass": True, "defaultState": "Idle",
            "states": states, "anyStateTransitions": any_state}


def small_layer(name, weight, state, extra=None):
    layer = {"name": name, "weight": weight,
             "states": [{"name": state, "loop": True, "length": 1.0}]}
    if extra:
        layer["states"] += extra["states"]
        layer["anyStateTransitions"] = extra["any"]
    return layer


def controller(attack, balance, move_set, specials=None):
    params = ([{"name": n, "type": "Trigger"} for n in TRIGGERS] +
              [{"name": n, "type": "Int", "default": 0} for n in INTS] +
              [{"name": n, "type": "Float", "default": 0.0} for n in FLOATS] +
              [{"name": n, "type": "Bool", "default": False} for n in BOOLS])
    params.sort(key=lambda p: EVERY_STEP.index(p["name"]) if p["name"] in EVERY_STEP
                else len(EVERY_STEP))
    equip = {"states": [{"name": "Equip Weapon", "length": 0.5,
                         "behaviours": ["ArmsLayerRestore"],
                         "transitions": [back("Arms Idle", 1.0)]}],
             "any": [to("Equip Weapon", cond("Weapon_Equip"))]}
    return {"parameters": params,
            "layers": [base_layer(attack, balance, move_set, specials),
                       small_layer("Arms", 1, "Arms Idle", equip),
                       small_layer("Left Arm", 0, "Shield Hold"),
                       small_layer("Cast Walk", 0, "Cast Walking"),
                       small_layer("Bow", 0, "Bow Aim")]}


# The move set a weapon's kind fights with, for the NPCs that get controllers of their own.
MOVE_SET_OF_KIND = {"Sword": "OneHandedSword", "Great sword": "GreatSword", "Rapier": "Rapier",
                    "Dagger": "Dagger", "Axe": "AxeBlunt", "Spear": "Spear"}


def load(name):
    with open(os.path.join(DATA, name)) as f:
        return json.load(f)


def write(name, data):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print("assets/animators/%s.json" % name)


def npc_controllers(move_sets, balance):
    """(name, controller) for each NPC whose record names a controller of its own."""
    items = {item["MetaID"]: item for item in load("Meta_Items_Storage.json")["Items"]}
    for npc in load("Npc_Constructor.json")["NPC"]:
        name = npc.get("runtimeAnimator")
        if not name:
            continue
        kind = items[npc["WeaponID"]]["TypeName"]
        move_set = MOVE_SET_OF_KIND[kind]
        attack = npc["customAttackInfo"] if npc.get("CustomAttackInfo") else move_sets[move_set]
        specials = (npc.get("specialInfo") or {}).get("ComboHits")
        yield name, controller(attack, balance, move_set, specials)


def main():
    attacks = load("Character_Attack_Info.json")
    balance = load("Character_Balance.json")
    os.makedirs(OUT, exist_ok=True)
    move_sets = dict(zip(attacks["AnimationWeaponMoveSet"], attacks["AttacksInfo"]))
    for name, attack in move_sets.items():
        write(name, controller(attack, balance, name))
    for name, data in npc_controllers(move_sets, balance):
        write(name, data)


if __name__ == "__main__":
    main()
