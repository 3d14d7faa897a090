#!/usr/bin/env python3
"""Writes the window templates of the sign-in screens, the lobby and the heads-up display
(assets/ui/*.json), and the templates their lists instantiate. Run from the repository root
after changing a layout here; the files are checked in."""

import json
import pathlib

UI = pathlib.Path(__file__).resolve().parent.parent / "assets" / "ui"


def node(name, pos=None, comps=(), children=(), active=None, layer=None):
    n = {"name": name}
    if layer:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    if pos:
        n["position"] = list(pos) + [0] * (3 - len(pos))
    if comps:
        n["components"] = list(comps)
    if children:
        n["children"] = list(children)
    return n


def comp(kind, **fields):
    c = {"type": kind}
    if fields:
        c["fields"] = fields
    return c


def label(name, text, size=(400, 60), pos=None, depth=3, **extra):
    return node(name, pos, [comp("UILabel", text=text, size=list(size), depth=depth, **extra)])


def sprite(name, sprite_name, size, pos=None, depth=2, atlas="Common", children=(), **extra):
    return node(name, pos, [comp("UISprite", atlas=atlas, spriteName=sprite_name,
                                 size=list(size), depth=depth, **extra)], children)


def button(name, text, pos=None, size=(360, 90), depth=2, on_click=None, children=()):
    comps = [comp("UISprite", atlas="Common", spriteName="button", size=list(size), depth=depth),
             comp("UICollider"),
             comp("UIButton", onClick=[on_click]) if on_click else comp("UIButton")]
    kids = [label("Label", text, (size[0] - 20, size[1] - 10), depth=depth + 1)] + list(children)
    return node(name, pos, comps, kids)


def blocker(name="Blocker", depth=0):
    return node(name, None, [comp("UIWidget", fullScreen=True, depth=depth), comp("UICollider")])


def window(name, depth, children):
    return {"objects": [node(name, None, [comp("UIPanel", depth=depth)], children, layer="UI")]}


def write(name, tree):
    (UI / f"{name}.json").write_text(json.dumps(tree, indent=1) + "\n")


def login_window():
    buttons = node("authorizeButtons", None, [], [
        label("Title", "Tharnvale", (900, 120), (0, 380), fontSize=64),
        button("_ContinueAsGuest", "Play as Guest", (0, 160)),
        button("_ContinueAsFB", "Social Network", (0, 50)),
        button("_ContinueAsGPC", "Game Services", (0, -60)),
        button("_ContinueAsOffline", "Play Offline", (0, -170)),
        button("_TermsOfUse", "Terms of Use", (0, -300), (300, 70)),
        button("_rememberToggle", "Remember", (0, -400), (300, 70), children=[
            sprite("rememberToggleView", "check", (50, 50), (-120, 0), depth=4)]),
    ])
    locker = node("ScreenLocker", None, [comp("UIWidget", fullScreen=True, depth=0),
                                         comp("UICollider")], [
        label("labelStatus", "", (1000, 80), (0, 60)),
        button("_CancelConnect", "Cancel", (0, -120)),
    ])
    terms = node("_TermsOfUseWindow", None, [comp("UIWidget", fullScreen=True, depth=5),
                                             comp("UICollider")], [
        node("_TermsOfUseScrollView", (0, 60), [comp("UIScrollView")], [
            label("Text", "Terms of use and privacy policy of Tharnvale.", (1200, 600),
                  depth=6)]),
        button("_TermsOfUseAccept", "Accept", (0, -400), depth=6),
    ])
    fb = node("FBInteractiveWindow", None, [comp("UIWidget", size=[900, 700], depth=5),
                                            comp("UICollider")], [
        node("_fbUserIcon", (0, 180), [comp("UITexture", size=[128, 128], depth=6)]),
        button("_fbContinueButton", "Continue", (0, 20), depth=6),
        button("_fbUnconnect", "Unconnect", (0, -90), depth=6),
        button("_fbOffline", "Play Offline", (0, -200), depth=6),
    ])
    gpc = node("GPCInteractiveWindow", None, [comp("UIWidget", size=[900, 600], depth=5),
                                              comp("UICollider")], [
        button("_gpcContinueButton", "Continue", (0, 100), depth=6),
        button("_gpcUnconnect", "Unconnect", (0, -10), depth=6),
        button("_gpcOffline", "Play Offline", (0, -120), depth=6),
    ])
    write("LoginWindow", window("LoginWindow", 20, [buttons, locker, terms, fb, gpc]))


def failed_version():
    write("FailedVersion", window("FailedVersion", 65, [
        blocker(),
        sprite("Back", "panel", (1000, 500), depth=1),
        label("Text", "This version of the game is out of date. Please update it.", (900, 200),
              (0, 80)),
        button("Restart", "Restart", (0, -150), on_click="ApplyRestrart"),
    ]))


def lobby_window():
    write("LobbyWindow", window("LobbyWindow", 20, [
        node("uIScrollView", (-600, 0), [comp("UIWidget", size=[500, 800], depth=1),
                                         comp("UIScrollView", content="uIScrollView/_uiGrid")], [
            node("_uiGrid", (0, 350), [comp("UIGrid", cellWidth=460, cellHeight=110,
                                            arrangement="vertical")]),
        ]),
        button("_enterWorldButton", "Enter World", (600, -300)),
        button("_createCharButton", "Create Character", (600, -410)),
        button("_deleteButton", "Delete Character", (-600, -460)),
        button("BackToLogin", "Back", (-800, 470), (240, 80), on_click="BackToLogin"),
        node("_acceptWidget", None, [comp("UIWidget", size=[900, 500], depth=8, alpha=0)], [
            sprite("Back", "panel", (900, 500), depth=9),
            label("_labelDeleteCharacter", "", (860, 200), (0, 80), depth=10),
            button("_acceptDeleteButton", "Delete", (-200, -150), depth=10),
            button("_cancelDeleteButton", "Cancel", (200, -150), depth=10),
        ]),
        node("locker", None, [comp("UIWidget", fullScreen=True, depth=20), comp("UICollider")],
             active=False),
    ]))
    write("LobbyCharacterButton", {"objects": [node("LobbyCharacterButton", None, [
        comp("UISprite", atlas="Common", spriteName="button", size=[440, 100], depth=3),
        comp("UICollider"),
        comp("SimpleLobbyButton", uILabel="Label"),
        comp("UIDragScrollView"),
    ], [label("Label", "", (420, 90), depth=4, plainText=True)], layer="UI")]})


def status_icon():
    write("TickStatusView", {"objects": [node("TickStatusView", None, [
        comp("TickStatusView", icon="icon", filling="filling", stackL="stackL"),
    ], [
        sprite("icon", "", (48, 48), depth=20),
        sprite("filling", "fill", (48, 48), depth=21, alpha=0.5),
        label("stackL", "", (40, 30), (12, -12), depth=22, fontSize=18),
    ], layer="UI")]})


def bar(name, index, pos, color):
    """A stat bar with its trailing bar behind it."""
    return node(name, pos, [
        comp("UISprite", atlas="Common", spriteName="bar", size=[400, 24], depth=4, color=color),
        comp("TickValueSliderWithLerpSecondarySlider", foreground=f"Bars/{name}",
             lerpSlider=f"Bars/{name}/Trail",
             indexTickElements=index, wantLerp=True),
    ], [node("Trail", None, [
        comp("UISprite", atlas="Common", spriteName="bar", size=[400, 24], depth=3,
             color=[0.5, 0.5, 0.5, 1]),
        comp("UIProgressBar", foreground=f"Bars/{name}/Trail"),
    ])])


def spell_button(name, pos):
    return node(name, pos, [
        comp("UISprite", atlas="Common", spriteName="slot", size=[120, 120], depth=2),
        comp("UICollider"),
        comp("AttunedSpellsButton", spellIcon=f"Spells/{name}/icon", widget=f"Spells/{name}"),
    ], [sprite("icon", "", (100, 100), depth=3)])


def menu_button(name, text, pos, on_click):
    return button(name, text, pos, (200, 70), on_click=on_click)


RELEASED = [0.8, 0.8, 0.8, 0.7]
PRESSED = [1, 0.85, 0.3, 1]


def action_button(name, sprite_name, pos):
    path = f"Controls/{name}"
    return node(name, pos, [
        comp("UISprite", atlas="Common", spriteName=sprite_name, size=[150, 150], depth=5,
             color=RELEASED),
        comp("UICollider"),
        comp("ActionButton", buttonSprite=path, buttonTransform=path, RealisedColor=RELEASED,
             StartedColor=PRESSED),
    ])


def controls():
    """The five touch controls: 0 the stick, 1 dodge, 2 lock-on, 3 attack, 4 block."""
    stick = node("Stick", (-700, -300), [
        comp("UISprite", atlas="Common", spriteName="Stick", size=[240, 240], depth=2,
             color=[1, 1, 1, 0.3]),
        comp("UICollider"),
        comp("JoystickController", magnitude=80, XBorderPos=60, YBorderPos=60,
             RealisedColor=[1, 1, 1, 0.6], StartedColor=[1, 1, 1, 1],
             stickSprite="Controls/Stick/Knob", StickTransform="Controls/Stick/Knob",
             sprintSprite="Controls/Stick/SprintMark",
             sprintDisabledColor=[0.5, 0.5, 0.5, 0.6], sprintEnabledColor=[1, 0.4, 0.2, 1]),
    ], [
        sprite("Knob", "Knob", (100, 100), depth=3, color=[1, 1, 1, 0.6]),
        sprite("SprintMark", "SprintMark", (40, 40), (0, 150), depth=3,
               color=[0.5, 0.5, 0.5, 0.6]),
    ])
    return node("Controls", None, [], [
        stick,
        action_button("Dodge", "DodgeButton", (640, -440)),
        action_button("Lock", "LockButton", (640, -260)),
        action_button("Attack", "AttackButton", (820, -400)),
        action_button("Block", "BlockButton", (820, -220)),
    ])


def gameplay_label(name, pos=None, active=None, prefix=""):
    """A name, a health bar and a damage number over a character."""
    parts = dict(currentHpSlider=f"{prefix}Hp", damageLabel=f"{prefix}Damage",
                 nicknameLabel=f"{prefix}Nickname")
    if prefix:
        parts["widget"] = prefix.rstrip("/")
    return node(name, pos, [
        comp("UIWidget", size=[220, 70], depth=4),
        comp("CharacterGameplayLabel", **parts),
    ], [
        label("Nickname", "", (220, 30), (0, 22), depth=5, fontSize=22),
        node("Hp", None, [
            comp("UISprite", atlas="Common", spriteName="bar", size=[200, 12], depth=5,
                 color=[0.8, 0.1, 0.1, 1]),
            comp("UIProgressBar", foreground=f"{prefix}Hp"),
        ]),
        label("Damage", "", (200, 40), (0, 50), depth=6, fontSize=28),
    ], active=active)


def game_play_window():
    spells = node("Spells", (0, -420), [], [
        spell_button("Spell0", (-140, 0)),
        spell_button("Spell1", (0, 0)),
        spell_button("Spell2", (140, 0)),
        node("changeRow", (250, 0), [
            comp("UISprite", atlas="Common", spriteName="button", size=[90, 90], depth=2),
            comp("UICollider"),
            comp("SimpleTextButton", uILabel="Spells/changeRow/Label"),
        ], [label("Label", "I", (80, 80), depth=3)]),
    ])
    weapon = node("Weapon", (820, -40), [
        comp("UISprite", atlas="Items", spriteName="", size=[140, 140], depth=2),
        comp("UICollider"),
        comp("SimpleSpriteButton", uISprite="Weapon"),
    ], [sprite(f"Mark{i}", "mark", (24, 24), (-40 + 40 * i, -90), depth=3) for i in range(3)])
    herb = node("Herb", (820, 120), [
        comp("UISprite", atlas="Items", spriteName="HealingHerb", size=[100, 100], depth=2),
        comp("UICollider"),
        comp("UIButton", onClick=["UseGrass"]),
    ], [label("Count", "0", (80, 40), (30, -35), depth=3)])
    bars = node("Bars", (-700, 480), [], [
        bar("Health", 0, (0, 0), [0.8, 0.1, 0.1, 1]),
        bar("Mana", 1, (0, -34), [0.1, 0.3, 0.9, 1]),
        bar("Stamina", 2, (0, -68), [0.2, 0.8, 0.2, 1]),
        bar("Balance", 3, (0, -102), [0.9, 0.8, 0.2, 1]),
    ])
    panel = node("TickStatusPanel", (-760, 320), [
        comp("TickStatusPanel", Pool="TickStatusPanel/Pool", buffStack="TickStatusPanel/Buffs",
             debuffStack="TickStatusPanel/Debuffs"),
    ], [
        node("Pool", None, active=False),
        node("Buffs", (-200, 0), [comp("UIGrid", cellWidth=52, cellHeight=52, maxPerLine=8)]),
        node("Debuffs", (-200, -55), [comp("UIGrid", cellWidth=52, cellHeight=52, maxPerLine=8)]),
    ])
    menu = node("Menu", (700, 480), [], [
        menu_button("Settings", "Settings", (-330, 0), "OpenSettingsWindow"),
        menu_button("Inventory", "Inventory", (-110, 0), "OpenInventoryWindow"),
        menu_button("Stats", "Stats", (110, 0), "OpenStatsWindow"),
        menu_button("Spells", "Spells", (330, 0), "OpenMMWindow"),
    ])
    drag_zone = node("DragZone", (480, 0), [
        comp("UIWidget", size=[960, 1080], depth=0),
        comp("UICollider"),
        comp("TouchZoneRotation"),
    ])
    lock_mark = node("LockTargetMark", None, [
        comp("LockTargetMark", activeMarker="LockTargetMark/Marker",
             markerTransform="LockTargetMark/Marker"),
    ], [dict(sprite("Marker", "LockMark", (90, 90), depth=7), active=False)])
    write("GamePlayWindow", window("GamePlayWindow", 10, [
        drag_zone,
        node("popPanel", None),
        lock_mark,
        sprite("PingLockMark", "PingMark", (60, 60), (640, -150), depth=6),
        gameplay_label("BossLbl", (0, 440), prefix="BossLbl/"),
        controls(),
        bars,
        panel,
        node("Level", (-900, 380), [], [label("Value", "1", (80, 50), depth=3)]),
        node("Exp", (0, -520), [
            comp("UISprite", atlas="Common", spriteName="bar", size=[1200, 12], depth=2,
                 color=[0.7, 0.5, 0.9, 1]),
            comp("UIProgressBar", foreground="Exp", value=0),
        ]),
        label("Gold", "", (400, 60), (0, 300), depth=5),
        sprite("FreePointsWaiting", "plus", (40, 40), (580, 420), depth=3),
        sprite("NewItem", "new", (40, 40), (360, 420), depth=3),
        spells,
        weapon,
        herb,
        menu,
    ]))
    label_tree = gameplay_label("CharacterGameplayLabel")
    label_tree["layer"] = "UI"
    write("CharacterGameplayLabel", {"objects": [label_tree]})
    write("PopGamePlayInteractiveLabel", {"objects": [node("PopGamePlayInteractiveLabel", None, [
        comp("UIWidget", size=[260, 80], depth=6),
        comp("UICollider"),
        comp("PopGamePlayInteractiveLabel", sprite="Icon", label="Text"),
    ], [
        sprite("Icon", "", (60, 60), (-90, 0), depth=7),
        label("Text", "", (180, 60), (30, 0), depth=7),
    ], layer="UI")]})


def tinted(tree, color):
    """A button whose plate takes a colour of its own, dark enough for its white label."""
    tree["components"][0]["fields"]["color"] = color
    return tree


DEATH_PLATE = [0.3, 0.07, 0.07, 1]


def death_window():
    """The death screen: a veil with two labels that fade in, the choice row (Return beside
    or without the free resurrection) and the panel of a resurrection another player offers."""
    veil = node("Veil", None, [comp("UIWidget", fullScreen=True, depth=1, alpha=0)], [
        sprite("Back", "panel", (1920, 1080), depth=2, color=[0, 0, 0, 0.75]),
        label("FirstLabel", "YOU DIED", (1200, 160), (0, 160), depth=4, fontSize=96,
              color=[0.75, 0.1, 0.1, 1]),
        label("SecondLabel", "Darkness takes you", (1200, 80), (0, 60), depth=4, fontSize=40),
    ])
    choices = node("RessVar", None, [], [
        tinted(button("Return", "Return", (0, -74.6), depth=6), DEATH_PLATE),
        tinted(button("RessurectFree", "Rise again (video)", (210, -74.6), depth=6), DEATH_PLATE),
    ], active=False)
    offer = node("ressWindow", None, [], [
        sprite("Back", "panel", (900, 420), (0, -120), depth=5),
        label("Text", "A companion offers to raise you", (860, 100), (0, -20), depth=6),
        tinted(button("Ressurect", "Rise", (-200, -200), (300, 90), depth=6), DEATH_PLATE),
        tinted(button("Cancel", "Decline", (200, -200), (300, 90), depth=6, on_click="CancelRess"),
               DEATH_PLATE),
    ], active=False)
    write("DeathWindow", window("DeathWindow", 20, [
        blocker(),
        veil,
        choices,
        offer,
        node("Sound", None, [comp("AudioSource", clip="DeathToll")]),
    ]))


def main():
    death_window()
    game_play_window()
    status_icon()
    login_window()
    failed_version()
    lobby_window()


if __name__ == "__main__":
    main()
