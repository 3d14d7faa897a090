#!/usr/bin/env python3
"""Writes the window templates of the sign-in screens, the lobby, the character creation
screen, the heads-up display, the shrine, travel and summon windows and the pop-ups
(assets/ui/*.json), and the templates their lists instantiate. Run from the
repository root after changing a layout here; the files are checked in.

Layout rules every template keeps (tests/game/ui/template_layout_test.cpp checks them at
1280x720, 1920x1080, 2560x1080 and 1024x768):
- everything lies inside the 1920 x 1080 reference screen (x within +-960, y within +-540),
  which the UI root fits whole into every window;
- no two buttons of one layer overlap; a dialog that covers the screen with its shade (a
  full-screen collider) starts a layer of its own, above what opened it;
- every label reads on what lies behind it: text against the average colour of the sprite
  under it at a contrast of at least 4.5:1, or, over the world, against its own outline.
The sprites come from scripts/make_ui_sprites.py (assets/ui/sprites/)."""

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


# Labels are white on the dark faces and panels of the sprite set; over the world they
# carry a dark outline instead.
OUTLINE = dict(effect="outline", effectColor=[0, 0, 0, 1])
SHADE = [0, 0, 0, 0.6]


def label(name, text, size=(400, 60), pos=None, depth=3, **extra):
    return node(name, pos, [comp("UILabel", text=text, size=list(size), depth=depth, **extra)])


def world_label(name, text, size=(400, 60), pos=None, depth=3, **extra):
    """A label with nothing of the interface behind it."""
    return label(name, text, size, pos, depth, **OUTLINE, **extra)


def sprite(name, sprite_name, size, pos=None, depth=2, atlas="Common", children=(), **extra):
    return node(name, pos, [comp("UISprite", atlas=atlas, spriteName=sprite_name,
                                 size=list(size), depth=depth, **extra)], children)


BUTTON_LOOKS = dict(pressedSprite="buttonPressed", disabledSprite="buttonDisabled")


def button(name, text, pos=None, size=(360, 90), depth=2, on_click=None, children=(),
           active=None):
    clicks = dict(onClick=[on_click]) if on_click else {}
    comps = [comp("UISprite", atlas="Common", spriteName="button", size=list(size), depth=depth),
             comp("UICollider"),
             comp("UIButton", **BUTTON_LOOKS, **clicks)]
    kids = [label("Label", text, (size[0] - 20, size[1] - 10), depth=depth + 1)] + list(children)
    return node(name, pos, comps, kids, active=active)


def anchored(tree, side):
    """Keeps the object by that side or corner of the screen (engine/ui/ui_anchor.h): on a
    screen of another shape than the reference it moves out with its edge."""
    tree.setdefault("components", []).append(comp("UIAnchor", side=side))
    return tree


def blocker(name="Blocker", depth=0, children=(), active=None):
    """A shade over the whole screen that takes every touch: what lies under it is out of
    reach while the dialog is up."""
    return node(name, None, [comp("UISprite", atlas="Common", spriteName="black", fullScreen=True,
                                  depth=depth, color=SHADE),
                             comp("UICollider")], children, active=active)


def panel(name, size, pos=None, depth=1):
    """The backing of a dialog or a group."""
    return sprite(name, "panel", size, pos, depth=depth)


def dialog_panel(name, depth, children, active=None):
    """A dialog inside a window, drawn above the rest of it: a panel of its own, raised with
    the window, holding its shade and what it shows."""
    return node(name, None, [comp("UIPanel", depth=depth)], children, active=active)


def window(name, depth, children):
    return {"objects": [node(name, None, [comp("UIPanel", depth=depth)], children, layer="UI")]}


def write(name, tree):
    (UI / f"{name}.json").write_text(json.dumps(tree, indent=1) + "\n")


def login_window():
    buttons = node("authorizeButtons", None, [], [
        panel("Back", (760, 1000), (0, 20)),
        label("Title", "Tharnvale", (700, 110), (0, 400), fontSize=64),
        button("_ContinueAsGuest", "Play as Guest", (0, 250)),
        button("_ContinueAsFB", "Social Network", (0, 140)),
        button("_ContinueAsGPC", "Game Services", (0, 30)),
        button("_ContinueAsOffline", "Play Offline", (0, -80)),
        button("_TermsOfUse", "Terms of Use", (0, -220), (300, 70)),
        button("_rememberToggle", "Remember", (0, -320), (300, 70), children=[
            sprite("rememberToggleView", "check", (50, 50), (-115, 0), depth=4)]),
    ])
    # The sign-in panels and the working overlay stand in place of the sign-in buttons; the
    # window shows one at a time.
    locker = blocker("ScreenLocker", active=False, children=[
        panel("Back", (1100, 420), (0, -20), depth=1),
        label("labelStatus", "", (1000, 80), (0, 60)),
        button("_CancelConnect", "Cancel", (0, -120)),
    ])
    terms = dialog_panel("_TermsOfUseWindow", 25, [
        blocker(),
        panel("Back", (1400, 900), (0, 0)),
        node("_TermsOfUseScrollView", (0, 80), [comp("UIScrollView")], [
            label("Text", "Terms of use and privacy policy of Tharnvale.", (1240, 560),
                  depth=6)]),
        button("_TermsOfUseAccept", "Accept", (0, -340), depth=6),
    ])
    fb = blocker("FBInteractiveWindow", active=False, children=[
        panel("Back", (900, 700), depth=1),
        node("_fbUserIcon", (0, 200), [comp("UITexture", size=[128, 128], depth=6)]),
        button("_fbContinueButton", "Continue", (0, 40), depth=6),
        button("_fbUnconnect", "Unconnect", (0, -70), depth=6),
        button("_fbOffline", "Play Offline", (0, -180), depth=6),
    ])
    gpc = blocker("GPCInteractiveWindow", active=False, children=[
        panel("Back", (900, 600), depth=1),
        button("_gpcContinueButton", "Continue", (0, 110), depth=6),
        button("_gpcUnconnect", "Unconnect", (0, 0), depth=6),
        button("_gpcOffline", "Play Offline", (0, -110), depth=6),
    ])
    write("LoginWindow", window("LoginWindow", 20, [buttons, locker, fb, gpc, terms]))


def failed_version():
    write("FailedVersion", window("FailedVersion", 65, [
        blocker(),
        panel("Back", (1000, 500)),
        label("Text", "This version of the game is out of date. Please update it.", (900, 200),
              (0, 80)),
        button("Restart", "Restart", (0, -150), on_click="ApplyRestrart"),
    ]))


def lobby_window():
    write("LobbyWindow", window("LobbyWindow", 20, [
        panel("ListBack", (560, 860), (-600, 0), depth=0),
        node("uIScrollView", (-600, 0), [comp("UIWidget", size=[500, 800], depth=1),
                                         comp("UIScrollView", content="uIScrollView/_uiGrid")], [
            node("_uiGrid", (0, 350), [comp("UIGrid", cellWidth=460, cellHeight=110,
                                            arrangement="vertical")]),
        ]),
        anchored(button("_enterWorldButton", "Enter World", (600, -300)), "bottomRight"),
        anchored(button("_createCharButton", "Create Character", (600, -410)), "bottomRight"),
        button("_deleteButton", "Delete Character", (-600, -480)),
        anchored(button("BackToLogin", "Back", (-800, 480), (240, 80), on_click="BackToLogin"),
                 "topLeft"),
        # The confirmation shows through its alpha; while it shows, its shade keeps the rest
        # of the lobby out of reach.
        node("_acceptWidget", None, [comp("UIWidget", size=[900, 500], depth=8, alpha=0)], [
            blocker("Shade", depth=8),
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
        sprite("filling", "fill", (48, 48), depth=21, color=[0, 0, 0, 0.6]),
        world_label("stackL", "", (40, 30), (12, -12), depth=22, fontSize=18),
    ], layer="UI")]})


def bar(name, index, pos, color):
    """A stat bar with its trailing bar behind it, in a frame."""
    return node(name, pos, [
        comp("UISprite", atlas="Common", spriteName="bar", size=[400, 24], depth=4, color=color),
        comp("TickValueSliderWithLerpSecondarySlider", foreground=f"Bars/{name}",
             lerpSlider=f"Bars/{name}/Trail",
             indexTickElements=index, wantLerp=True),
    ], [node("Trail", None, [
        comp("UISprite", atlas="Common", spriteName="bar", size=[400, 24], depth=3,
             color=[0.5, 0.5, 0.5, 1]),
        comp("UIProgressBar", foreground=f"Bars/{name}/Trail"),
    ]), sprite("Frame", "barFrame", (410, 32), depth=2)])


def spell_button(name, pos):
    return node(name, pos, [
        comp("UISprite", atlas="Common", spriteName="slot", size=[120, 120], depth=2),
        comp("UICollider"),
        comp("AttunedSpellsButton", spellIcon=f"Spells/{name}/icon", widget=f"Spells/{name}"),
    ], [sprite("icon", "", (100, 100), depth=3)])


def menu_button(name, text, pos, on_click):
    return button(name, text, pos, (180, 70), on_click=on_click)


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
        anchored(stick, "bottomLeft"),
        anchored(action_button("Dodge", "DodgeButton", (640, -440)), "bottomRight"),
        anchored(action_button("Lock", "LockButton", (640, -260)), "bottomRight"),
        anchored(action_button("Attack", "AttackButton", (820, -400)), "bottomRight"),
        anchored(action_button("Block", "BlockButton", (820, -220)), "bottomRight"),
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
        world_label("Nickname", "", (220, 30), (0, 22), depth=5, fontSize=22),
        node("Hp", None, [
            comp("UISprite", atlas="Common", spriteName="bar", size=[200, 12], depth=5,
                 color=[0.8, 0.1, 0.1, 1]),
            comp("UIProgressBar", foreground=f"{prefix}Hp"),
        ]),
        world_label("Damage", "", (200, 40), (0, 50), depth=6, fontSize=28),
    ], active=active)


def game_play_window():
    spells = node("Spells", (0, -420), [], [
        spell_button("Spell0", (-140, 0)),
        spell_button("Spell1", (0, 0)),
        spell_button("Spell2", (140, 0)),
        node("changeRow", (250, 0), [
            comp("UISprite", atlas="Common", spriteName="button", size=[90, 90], depth=2),
            comp("UICollider"),
            # Its grey (while it can be pressed) light enough to read on the button's face.
            comp("SimpleTextButton", uILabel="Spells/changeRow/Label",
                 deActivedColor=[0.75, 0.75, 0.75, 1]),
        ], [label("Label", "I", (80, 80), depth=3, fontSize=36)]),
    ])
    weapon = node("Weapon", (820, -40), [
        comp("UISprite", atlas="Items", spriteName="", size=[140, 140], depth=2),
        comp("UICollider"),
        comp("SimpleSpriteButton", uISprite="Weapon"),
    ], [sprite(f"Mark{i}", "mark", (24, 24), (-40 + 40 * i, -90), depth=3) for i in range(3)])
    herb = node("Herb", (820, 120), [
        comp("UISprite", atlas="Misc", spriteName="Healinggrass", size=[100, 100], depth=2),
        comp("UICollider"),
        comp("UIButton", onClick=["UseGrass"]),
    ], [world_label("Count", "0", (80, 40), (30, -35), depth=3)])
    # The level's badge sits left of the bars, clear of them.
    bars = node("Bars", (-640, 480), [], [
        bar("Health", 0, (0, 0), [0.8, 0.1, 0.1, 1]),
        bar("Mana", 1, (0, -34), [0.1, 0.3, 0.9, 1]),
        bar("Stamina", 2, (0, -68), [0.2, 0.8, 0.2, 1]),
        bar("Balance", 3, (0, -102), [0.9, 0.8, 0.2, 1]),
    ])
    status_panel = node("TickStatusPanel", (-570, 320), [
        comp("TickStatusPanel", Pool="TickStatusPanel/Pool", buffStack="TickStatusPanel/Buffs",
             debuffStack="TickStatusPanel/Debuffs"),
    ], [
        node("Pool", None, active=False),
        node("Buffs", (-200, 0), [comp("UIGrid", cellWidth=52, cellHeight=52, maxPerLine=8)]),
        node("Debuffs", (-200, -55), [comp("UIGrid", cellWidth=52, cellHeight=52, maxPerLine=8)]),
    ])
    menu = node("Menu", (560, 490), [], [
        menu_button("Settings", "Settings", (-285, 0), "OpenSettingsWindow"),
        menu_button("Inventory", "Inventory", (-95, 0), "OpenInventoryWindow"),
        menu_button("Stats", "Stats", (95, 0), "OpenStatsWindow"),
        menu_button("Spells", "Spells", (285, 0), "OpenMMWindow"),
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
    # The corners' groups follow the corners of screens wider or taller than the reference.
    for tree, side in ((spells, "bottom"), (weapon, "right"), (herb, "right"), (bars, "topLeft"),
                       (status_panel, "topLeft"), (menu, "topRight")):
        anchored(tree, side)
    write("GamePlayWindow", window("GamePlayWindow", 10, [
        drag_zone,
        node("popPanel", None),
        lock_mark,
        anchored(sprite("PingLockMark", "PingMark", (60, 60), (640, -150), depth=6),
                 "bottomRight"),
        gameplay_label("BossLbl", (0, 440), prefix="BossLbl/"),
        controls(),
        bars,
        status_panel,
        node("Level", (-900, 436), [
            comp("UISprite", atlas="Common", spriteName="slot", size=[96, 96], depth=2),
            comp("UIAnchor", side="topLeft"),
        ], [label("Value", "1", (84, 60), depth=3, fontSize=32)]),
        node("Exp", (0, -520), [
            comp("UISprite", atlas="Common", spriteName="bar", size=[1200, 12], depth=2,
                 color=[0.7, 0.5, 0.9, 1]),
            comp("UIProgressBar", foreground="Exp", value=0),
            comp("UIAnchor", side="bottom"),
        ]),
        world_label("Gold", "", (400, 60), (0, 300), depth=5),
        # Marks on the corners of the stats and inventory buttons.
        anchored(sprite("FreePointsWaiting", "plus", (40, 40), (725, 455), depth=3), "topRight"),
        anchored(sprite("NewItem", "new", (40, 40), (535, 455), depth=3), "topRight"),
        spells,
        weapon,
        herb,
        menu,
    ]))
    label_tree = gameplay_label("CharacterGameplayLabel")
    label_tree["layer"] = "UI"
    write("CharacterGameplayLabel", {"objects": [label_tree]})
    write("PopGamePlayInteractiveLabel", {"objects": [node("PopGamePlayInteractiveLabel", None, [
        comp("UISprite", atlas="Common", spriteName="plate", size=[260, 80], depth=6),
        comp("UICollider"),
        comp("PopGamePlayInteractiveLabel", sprite="Icon", label="Text"),
    ], [
        sprite("Icon", "", (60, 60), (-90, 0), depth=7),
        label("Text", "", (180, 60), (30, 0), depth=7),
    ], layer="UI")]})


CREATION_BUTTON = [0.22, 0.24, 0.3, 1]
WORLD_PANEL = [0.1, 0.11, 0.14, 0.96]


def world_button(name, text, pos=None, size=(360, 90), depth=2, on_click=None):
    """A button drawn dark, so that its white caption reads on any backdrop."""
    made = button(name, text, pos, size, depth, on_click)
    made["components"][0]["fields"]["color"] = CREATION_BUTTON
    return made


# The creation screen. Component fields name objects by their path from the template's root,
# so the helpers below take the path of the object they make.

def creation_text_button(name, text, path, pos=None, size=(220, 70), depth=6, component="SimpleTextButton"):
    return node(name, pos, [
        comp("UISprite", atlas="Common", spriteName="button", size=list(size), depth=depth,
             color=CREATION_BUTTON),
        comp("UICollider"),
        comp(component, uILabel=f"{path}/Label"),
    ], [label("Label", text, (size[0] - 16, size[1] - 10), depth=depth + 1)])


def creation_scroll(name, path, pos, size, grid="uIGrid", cell=(460, 100), per_line=0, depth=4):
    grid_fields = dict(cellWidth=cell[0], cellHeight=cell[1], arrangement="vertical")
    if per_line:
        grid_fields.update(arrangement="horizontal", maxPerLine=per_line)
    return node(name, pos, [comp("UIWidget", size=list(size), depth=depth),
                            comp("UIScrollView", content=f"{path}/{grid}")], [
        node(grid, (0, size[1] / 2 - cell[1] / 2), [comp("UIGrid", **grid_fields)]),
    ])


def creation_slider(name, path, pos, size=(360, 28), depth=8, value=0.5, kind="UISlider",
                    extra=None, children=()):
    fields = dict(foreground=f"{path}/Fill", thumb=f"{path}/Thumb", value=value)
    fields.update(extra or {})
    return node(name, pos, [
        comp("UISprite", atlas="Common", spriteName="bar", size=list(size), depth=depth,
             color=[0.25, 0.25, 0.3, 1]),
        comp("UICollider"),
        comp(kind, **fields),
    ] + ([comp("UIDragScrollView")] if kind == "BlendShapeSlider" else []), [
        node("Fill", None, [comp("UISprite", atlas="Common", spriteName="bar",
                                 size=list(size), depth=depth + 1, color=[0.8, 0.7, 0.4, 1])]),
        sprite("Thumb", "Knob", (36, 36), depth=depth + 2),
    ] + list(children))


def creation_tab(name, path, kind, pos, children, switcher=None, active=None, **fields):
    tab_fields = dict(thisWidget=path, **fields)
    if switcher:
        tab_fields["contextButtonsSwitcher"] = switcher
    return node(name, pos, [comp("UIWidget", size=[10, 10], depth=1),
                            comp(kind, **tab_fields)], children, active=active)


def creation_switcher(name, path, pos, tabs, buttons, button_row, step=230, size=(220, 70)):
    """A strip of text buttons at `button_row` and the tabs they show."""
    strip = node("Buttons", button_row, [], [
        creation_text_button(b, text, f"{path}/Buttons/{b}", (step * i, 0), size)
        for i, (b, text) in enumerate(buttons)])
    return node(name, pos, [comp("ContextButtonsSwitcher",
                                 contextTabs=[f"{path}/{t['name']}" for t in tabs],
                                 simpleTextButtons=[f"{path}/Buttons/{b}" for b, _ in buttons])],
                [strip] + tabs)


def creation_color_widget(path, pos):
    rows = []
    for i, (ch, color) in enumerate((("R", [1, 0.45, 0.45, 1]), ("G", [0.4, 0.9, 0.4, 1]),
                                     ("B", [0.5, 0.65, 1, 1]))):
        y = 60 - 60 * i
        rows.append(creation_slider(f"slider{ch}", f"{path}/slider{ch}", (-60, y)))
        rows.append(node(f"input{ch}", (210, y), [
            comp("UISprite", atlas="Common", spriteName="field", size=[110, 50], depth=8),
            comp("UICollider"),
            comp("UIInput", label=f"{path}/input{ch}/Label", validation="integer",
                 characterLimit=6),
        ], [label("Label", "0", (100, 44), depth=9, color=color)]))
    rows.append(sprite("previewColor", "swatch", (60, 170), (320, 0), depth=8))
    return node("ColorWidget", pos, [
        comp("UIWidget", size=[700, 200], depth=7),
        comp("ColorRGBSlidersWidget", previewColor=f"{path}/previewColor",
             **{f"slider{c}": f"{path}/slider{c}" for c in "RGB"},
             **{f"input{c}": f"{path}/input{c}" for c in "RGB"}),
    ], rows)


def character_creation_window():
    root = "Tabs"
    cls = f"{root}/ClassTab"
    app = f"{root}/AppearanceTab"
    cus = f"{root}/CustomizationTab"
    face = f"{cus}/Face"
    class_tab = creation_tab("ClassTab", cls, "ClassTab", (-560, -20), [
        creation_scroll("uIScrollView", f"{cls}/uIScrollView", None, (480, 720)),
    ])
    tones = [0.1, 0.35, 0.6, 0.85]
    # Only the first page of a strip is on in the template; the strip switches the others on.
    appearance_tab = creation_tab("AppearanceTab", app, "AppearanceTab", (-560, -20), [
        node("genderButtons", (0, 330), [], [
            creation_text_button("0", "Male", f"{app}/genderButtons/0", (-120, 0)),
            creation_text_button("1", "Female", f"{app}/genderButtons/1", (120, 0)),
        ]),
        creation_scroll("uIScrollView", f"{app}/uIScrollView", (0, 20), (480, 460)),
        node("skinColorGradient", (0, -270), [
            comp("SkinColorGradient", skinGradient=f"{app}/skinColorGradient/skinGradient",
                 slider=f"{app}/skinColorGradient/slider"),
        ], [
            node("skinGradient", (0, 40), [comp("UITexture", size=[400, 40], depth=6)]),
            creation_slider("slider", f"{app}/skinColorGradient/slider", (0, 0), (400, 28)),
        ]),
        node("colorButtons", (0, -370), [], [
            node(f"Tone{i}", (-150 + 100 * i, 0), [
                comp("UISprite", atlas="Common", spriteName="swatch", size=[80, 60], depth=6),
                comp("UICollider"),
                comp("ColorButton", colorButton=f"{app}/colorButtons/Tone{i}", fillValue=v),
            ]) for i, v in enumerate(tones)]),
    ], active=False)

    def shape_tab(name, kind, ids, **fields):
        path = f"{face}/{name}"
        return creation_tab(name, path, kind, (0, 0), [
            creation_scroll("UIScrollView", f"{path}/UIScrollView", (0, -10), (480, 520),
                            grid="grid", cell=(460, 90)),
        ], blendShapesIDs=ids, active=None if name == "Eyes" else False, **fields)

    def icon_tab(name, kind, scroll, extra=()):
        path = f"{face}/{name}"
        return creation_tab(name, path, kind, (0, 0), [
            creation_scroll(scroll, f"{path}/{scroll}", (0, -10), (480, 520), grid="grid",
                            cell=(150, 150), per_line=3),
        ] + list(extra), active=False)

    head = f"{face}/Head"
    head_extra = [
        node("spriteSlots", None, [], [
            node(str(i), (-90 + 180 * i, 280), [
                comp("UISprite", atlas="Head", spriteName="ScrollBG", size=[120, 120], depth=6),
                comp("UICollider"),
                comp("SimpleSpriteButton", uISprite=f"{head}/spriteSlots/{i}"),
            ]) for i in range(2)]),
        sprite("selectedOutline", "outline", (136, 136), (90, 280), depth=5),
        world_button("RemoveCurrentSlot", "Remove", (0, -330), (220, 70), depth=6),
    ]
    face_tabs = [
        shape_tab("Eyes", "EyeIrisShapeColoredTab", [3], saturateSliderPosition=[0, -220, 0]),
        shape_tab("EyeShadow", "AreaAroundEyeShapeColoredTab", [3],
                  saturateSliderPosition=[0, -220, 0]),
        shape_tab("Lips", "LipShapeColoredTab", [0], saturateSliderPosition=[0, -120, 0]),
        shape_tab("Shape", "BlendShapeTab", [0, 1, 2, 3]),
        icon_tab("Hair", "HairTab", "HrScrollView"),
        icon_tab("Head", "SpecialTab", "SpecialScrollView", head_extra),
    ]
    face_switcher = creation_switcher(
        "Face", face, (0, 0), face_tabs,
        [("Eyes", "Eyes"), ("EyeShadow", "Shadow"), ("Lips", "Lips"), ("Shape", "Face"),
         ("Hair", "Hair"), ("Head", "Head")], (-300, 390), step=120, size=(112, 60))
    customization_tab = creation_tab("CustomizationTab", cus, "CustomizationTab", (-560, -20), [
        face_switcher,
        creation_color_widget(f"{cus}/ColorWidget", (1120, -300)),
        creation_slider("SaturateSlider", f"{cus}/SaturateSlider", (1120, -160), (400, 28)),
    ], switcher=face, active=False)
    tabs = creation_switcher("Tabs", root, None, [class_tab, appearance_tab, customization_tab],
                             [("Class", "Class"), ("Appearance", "Look"),
                              ("Customization", "Face")], (-790, 470))
    name_panel = node("panelInsertName", None, [comp("UIWidget", size=[900, 420], depth=30, alpha=0)], [
        blocker("Blocker", depth=30),
        sprite("Back", "panel", (900, 420), depth=31, color=WORLD_PANEL),
        label("Title", "Name your character", (860, 70), (0, 140), depth=32),
        node("nameInput", (0, 30), [
            comp("UISprite", atlas="Common", spriteName="field", size=[700, 80], depth=32),
            comp("UICollider"),
            comp("UIInput", label="panelInsertName/nameInput/Label", validation="name",
                 characterLimit=24),
        ], [label("Label", "", (680, 70), depth=33, plainText=True)]),
        world_button("Confirm", "Create", (-200, -120), (300, 80), depth=32, on_click="Registration"),
        world_button("Cancel", "Cancel", (200, -120), (300, 80), depth=32, on_click="HideInsertName"),
    ])
    write("CharacterCreationWindow", window("CharacterCreationWindow", 20, [
        tabs,
        world_button("NameButton", "Create", (700, -460), (300, 90), on_click="ShowInsertName"),
        world_button("closeButton", "Back", (800, 470), (240, 80)),
        name_panel,
        node("locker", None, [comp("UIWidget", fullScreen=True, depth=40), comp("UICollider")],
             active=False),
    ]))

    def list_button(name, kind, fields, atlas="Common", sprite_name="button", size=(440, 90),
                    kids=()):
        return {"objects": [node(name, None, [
            comp("UISprite", atlas=atlas, spriteName=sprite_name, size=list(size), depth=6,
                 color=CREATION_BUTTON),
            comp("UICollider"),
            comp(kind, **fields),
            comp("UIDragScrollView"),
        ], list(kids), layer="UI")]}

    write("CreationPresetButton", list_button(
        "CreationPresetButton", "PresetButton", dict(uILabel="Label", uIDragScrollView="."),
        kids=[label("Label", "", (420, 80), depth=7)]))
    write("CreationIconButton", list_button(
        "CreationIconButton", "HairButton", dict(uISprite=".", scrollDragView="."),
        atlas="Hair", sprite_name="", size=(130, 130)))
    write("CreationSpecialButton", list_button(
        "CreationSpecialButton", "SpecialObjectButton", dict(uISprite=".", scrollDragView="."),
        atlas="Head", sprite_name="", size=(130, 130)))
    shape = creation_slider("CreationShapeSlider", ".", None, (300, 28), depth=6,
                            kind="BlendShapeSlider",
                            extra=dict(UIDragScrollView=".", uILabel="Label"),
                            children=[label("Label", "", (140, 40), (-230, 0), depth=7,
                                            **OUTLINE)])
    # Paths from the template's own root.
    shape["components"][2]["fields"].update(foreground="Fill", thumb="Thumb")
    shape["layer"] = "UI"
    write("CreationShapeSlider", {"objects": [shape]})


# The shrine, loading, list, travel and summon windows.

def world_text_button(name, text, path, pos, size=(400, 90), depth=32):
    return creation_text_button(name, text, path, pos, size, depth)


def shrine_window():
    write("ArenaRegistrationWindow", window("ArenaRegistrationWindow", 30, [
        blocker(depth=30),
        sprite("Back", "panel", (800, 520), depth=31, color=WORLD_PANEL),
        label("Title", "Shrine", (760, 80), (0, 180), depth=32, fontSize=44),
        node("Actions", None, [], [
            world_text_button("0", "Rest at the shrine", "Actions/0", (0, 50)),
            world_text_button("1", "Enter the abyss", "Actions/1", (0, -60)),
        ]),
        world_button("Close", "Close", (0, -190), (260, 80), depth=32, on_click="SClose"),
    ]))


TIPS = [
    ("Tips/Shrine", "Rest at a shrine to heal and to remember the place."),
    ("Tips/Block", "A raised shield takes the blow, but drains your stamina."),
    ("Tips/Travel", "Travel keepers take you to every shrine you know."),
]


def loading_tips_window():
    write("ArenaResultWindow", window("ArenaResultWindow", 50, [
        blocker(depth=50),
        node("tipPreviewGameObjects", (0, 80), [], [
            node(str(i), None, [comp("UITexture", texture=pic, size=[960, 540], depth=51)])
            for i, (pic, _) in enumerate(TIPS)]),
        node("labelsGameObjects", (0, -300), [], [
            label(str(i), text, (1400, 80), depth=52) for i, (_, text) in enumerate(TIPS)]),
        label("Loading", "Loading...", (400, 60), (760, -480), depth=52),
    ]))


def list_windows():
    write("ShowBySelectedWindow", window("ShowBySelectedWindow", 20, [
        blocker(depth=20),
        sprite("Back", "panel", (760, 860), depth=21, color=WORLD_PANEL),
        label("labelWindow", "", (700, 80), (0, 360), depth=22, fontSize=40),
        node("uIGrid", (0, 240), [comp("UIGrid", cellWidth=560, cellHeight=110,
                                        arrangement="vertical")]),
        world_button("Close", "Close", (0, -370), (260, 80), depth=22, on_click="SClose"),
    ]))
    write("ShowGlobalTravel", window("ShowGlobalTravel", 30, [
        blocker(depth=30),
        sprite("Back", "panel", (1500, 860), depth=31, color=WORLD_PANEL),
        label("Title", "Travel", (700, 80), (0, 360), depth=32, fontSize=40),
        node("scrollView", (-400, -10), [
            comp("UIWidget", size=[560, 620], depth=32),
            comp("UIScrollView", content="scrollView/uIGrid")], [
            node("uIGrid", (0, 250), [comp("UIGrid", cellWidth=540, cellHeight=110,
                                           arrangement="vertical")]),
        ]),
        sprite("previewLocation", "", (640, 360), (330, 60), depth=32, atlas="Locations"),
        label("previewLocationText", "", (640, 70), (330, -170), depth=33),
        world_button("Travel", "Travel", (330, -300), (300, 80), depth=32, on_click="TravelToSelected"),
        world_button("Close", "Close", (-400, -370), (260, 80), depth=32, on_click="SClose"),
    ]))
    write("ListActionButton", {"objects": [node("ListActionButton", None, [
        comp("UISprite", atlas="Common", spriteName="button", size=[520, 96], depth=34,
             color=CREATION_BUTTON),
        comp("UICollider"),
        comp("SimpleTextButton", uILabel="Label"),
        comp("UIDragScrollView"),
    ], [label("Label", "", (500, 86), depth=35)], layer="UI")]})


def summon_window():
    names = ["Place summon sign", "Leave the room", "Matchmaking", "Invade", "Cancel search"]
    spots = [(-360, 60), (-360, -50), (0, 260), (360, 60), (360, -50)]
    buttons = [world_button(str(i), text, spots[i], (340, 90), depth=22)
               for i, text in enumerate(names)]
    # The switch's own text is the status label.
    buttons[2]["children"][0]["name"] = "Caption"
    panels = [
        node("0", (0, -230), [comp("UIWidget", size=[900, 80], depth=21)],
             [label("Text", "You are in a room", (860, 80), depth=22)]),
        node("1", (0, -230), [comp("UIWidget", size=[900, 80], depth=21)],
             [label("Text", "Place a sign or invade", (860, 80), depth=22)]),
        node("2", (0, -230), [comp("UIWidget", size=[900, 80], depth=21)],
             [label("Text", "Searching a world to invade", (860, 80), depth=22)]),
    ]
    write("WinWindow", window("WinWindow", 20, [
        blocker(depth=20),
        sprite("Back", "panel", (1100, 760), depth=20, color=WORLD_PANEL),
        # Above the matchmaking switch, inside the panel's top edge.
        label("Title", "Summon and invade", (800, 64), (0, 342), depth=22, fontSize=40),
        node("Buttons", None, [], buttons),
        label("mmStatus", "Enable", (300, 60), (0, 180), depth=24),
        label("gmStatus", "Disconnected", (800, 60), (0, -140), depth=22),
        node("depthField", None, [], panels),
        world_button("Close", "Close", (0, -320), (260, 80), depth=22, on_click="SClose"),
    ]))


def popup_button(name, text, pos, on_click, size=(300, 100), active=None):
    return button(name, text, pos, size, on_click=on_click, active=active)


def accept_window():
    """Two layouts, one shown at a time: apply and cancel, or a left and a right choice."""
    def variant(name, left, right):
        return node(name, None, [], [
            label("Text", "", (900, 240), (0, 120)),
            popup_button(left[0], left[1], (-200, -150), left[2]),
            popup_button(right[0], right[1], (200, -150), right[2]),
        ], active=False)
    write("AcceptWindow", window("AcceptWindow", 60, [
        blocker(),
        panel("Back", (1000, 560)),
        variant("variantDva", ("Apply", "", "Apply"), ("Cancel", "Cancel", "Cancel")),
        variant("variantTri", ("Left", "", "ApplyLeft"), ("Right", "", "ApplyRight")),
    ]))


def count_selection_popup():
    small = (120, 100)
    write("CountSelectionPopUp", window("CountSelectionPopUp", 60, [
        blocker(),
        panel("Back", (760, 640), (0, -90)),
        label("Prev", "1", (120, 80), (-220, 100)),
        label("Current", "0", (160, 100), (0, 100)),
        label("Next", "1", (120, 80), (220, 100)),
        popup_button("Remove", "-", (-220, -20), "RemoveValue", small),
        popup_button("Add", "+", (220, -20), "AddValue", small),
        popup_button("StepOne", "1", (-220, -150), "ScrollOne", small),
        popup_button("StepThree", "3", (0, -150), "ScrollThree", small),
        popup_button("StepFive", "5", (220, -150), "ScrollFive", small),
        popup_button("Buy", "Buy", (-170, -300), "Buy"),
        popup_button("Close", "Close", (170, -300), "SClose"),
    ]))


def dialogue_popup():
    """A line of an NPC's dialogue over the heads-up display, at the top where its controls
    are not."""
    write("DialoguePopUp", window("DialoguePopUp", 60, [
        panel("Back", (1300, 330), (0, 200)),
        label("Text", "", (1200, 200), (0, 240)),
        popup_button("Close", "Close", (0, 100), "SimpleClose", (300, 90)),
    ]))


def error_popup():
    """The action button and OK stand in the same place; the pop-up shows one of them."""
    write("ErorrPopUp", window("ErorrPopUp", 80, [
        blocker(),
        panel("Back", (1000, 640), (0, 30)),
        label("Title", "", (900, 80), (0, 270)),
        label("Text", "", (900, 240), (0, 90)),
        popup_button("Action", "", (0, -150), "Pressed", active=False),
        popup_button("Ok", "OK", (0, -150), "Ok", active=False),
    ]))


def interactive_popup():
    write("InteractiovPopUp", window("InteractiovPopUp", 55, [
        sprite("Icon", "", (120, 120), (0, -250), depth=3, color=[1, 1, 1, 0]),
        node("Button", (0, -250), [
            comp("UISprite", atlas="Common", spriteName="slot", size=[160, 160], depth=2),
            comp("UICollider"),
            comp("UIButton", onClick=["ExecuteInteractive"]),
        ]),
    ]))


def loading_fade():
    write("LoadingFade", window("LoadingFade", 1000, [
        node("Black", None, [comp("UISprite", atlas="Common", spriteName="black", fullScreen=True,
                                  color=[0, 0, 0, 0], depth=1),
                             comp("UICollider")]),
        anchored(popup_button("Skip", "Skip", (780, -460), "Skip", active=False), "bottomRight"),
    ]))


def toast(name, depth, label_name, pos):
    """A line of text over the world, with nothing to press."""
    write(name, window(name, depth, [world_label(label_name, "", (1200, 80), pos)]))


def warning_popup():
    write("WarningPopUp", window("WarningPopUp", 70, [
        blocker(),
        panel("Back", (1000, 560), (0, -10)),
        label("Text", "", (900, 240), (0, 100)),
        popup_button("Ok", "OK", (0, -150), "SClose"),
    ]))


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
              color=[1, 0.3, 0.3, 1]),
        label("SecondLabel", "Darkness takes you", (1200, 80), (0, 60), depth=4, fontSize=40),
    ])
    choices = node("RessVar", None, [], [
        # Where it stands beside the free resurrection; alone, the window moves it to the middle.
        tinted(button("Return", "Return", (-210, -74.6), depth=6), DEATH_PLATE),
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


# ---- Item slots; the inventory, stats, loot and settings windows. ----

SLOT_LABEL = dict(fontSize=22, **OUTLINE)


def item_slot(name, path, pos=None, size=(120, 120), depth=6, empty="slot", scroll=False,
              count=True):
    """An item slot (MetaItemSlot): the slot's plate, the item's icon on it, its count in the
    lower right corner and its enchant level in the upper right. `path` is the slot's path
    from the template's root ("." for an entry template's own root); `scroll` lets the slot
    drag the scroll view it lies in."""
    def at(child):
        return child if path == "." else f"{path}/{child}"
    fields = dict(uISprite=at("Icon"), stateOfItem=at("State"), EmptySlotMetaItemType=empty)
    if count:
        fields["countOfItem"] = at("Count")
    if scroll:
        fields["uIDragScrollView"] = path
    comps = [comp("UISprite", atlas="Common", spriteName="slot", size=list(size), depth=depth),
             comp("UICollider"),
             comp("MetaItemSlot", **fields)]
    if scroll:
        comps.append(comp("UIDragScrollView"))
    w, h = size
    kids = [sprite("Icon", "", (w - 16, h - 16), depth=depth + 1)]
    if count:
        kids.append(label("Count", "", (w * 0.6, 30), (w * 0.18, -h * 0.32), depth=depth + 2,
                          **SLOT_LABEL))
    kids.append(label("State", "", (w * 0.6, 30), (w * 0.18, h * 0.32), depth=depth + 2,
                      **SLOT_LABEL))
    return node(name, pos, comps, kids)


def item_slot_entry():
    """The entry of every item list (inventory, loot, shops): a slot that scrolls its list."""
    tree = item_slot("MetaItemSlot", ".", depth=34, scroll=True)
    tree["layer"] = "UI"
    write("MetaItemSlot", {"objects": [tree]})


def text_button(name, text, path, pos, size=(220, 70), depth=32, component="SimpleTextButton",
                active=None, font=None):
    """A dark text button of the item and settings windows (SimpleTextButton by default)."""
    made = creation_text_button(name, text, path, pos, size, depth, component)
    if font:
        made["children"][0]["components"][0]["fields"]["fontSize"] = font
    if active is not None:
        made["active"] = active
    return made


def caption(name, text, pos, size=(280, 56), depth=32, **extra):
    return label(name, text, size, pos, depth=depth, **extra)


def sheet(name, size, title, children, depth=30):
    """A pop-up window over the heads-up display: the shade, its panel and its title."""
    return window(name, depth, [
        blocker(depth=depth),
        sprite("Back", "panel", size, depth=depth + 1, color=WORLD_PANEL),
        label("Title", title, (600, 70), (0, size[1] / 2 - 60), depth=depth + 2, fontSize=40),
    ] + list(children))


def item_list(path, pos, size, per_line, cell=130, depth=32):
    """A scroll view of item slots made at run time, `per_line` to a row, under `grid`."""
    w, h = size
    return node(path, pos, [comp("UIWidget", size=list(size), depth=depth),
                            comp("UIScrollView", content=f"{path}/grid")], [
        node("grid", (-w / 2 + cell / 2, h / 2 - cell / 2),
             [comp("UIGrid", cellWidth=cell, cellHeight=cell, arrangement="horizontal",
                   maxPerLine=per_line)]),
    ])


FAMILIES = ["Weapon", "Armor", "Jewels", "Etc"]
CHARACTERISTICS = ["Strength", "Dexterity", "Intellect", "Vitality", "Endurance", "Wisdom",
                   "Poise", "Faith"]
SHORT_CHARACTERISTICS = ["Str", "Dex", "Int", "Vit", "End", "Wis", "Poi", "Fth"]


def inventory_popup():
    """Equipment slots on the left (widget i shows slot i), the list with its filters in the
    middle, the preview of the chosen item on the right."""
    slots = node("equipedSlots", None, [], [
        item_slot(str(i), f"equipedSlots/{i}", (-820 + 130 * (i % 4), 300 - 130 * (i // 4)),
                  depth=32) for i in range(13)])
    filters = [text_button("stopSortedButton", "All", "stopSortedButton", (-240, 365), (120, 64),
                           font=22)]
    filters.append(node("sortingButtons", None, [], [
        text_button(str(i), name, f"sortingButtons/{i}", (-110 + 130 * i, 365), (120, 64),
                    font=22) for i, name in enumerate(FAMILIES)]))
    pw = "previewWidget"
    info = node("infoModul", (0, 160), [
        comp("InfoModul", optionalLabel=[f"{pw}/infoModul/{i}" for i in range(7)],
             thisWidget=f"{pw}/infoModul"),
        comp("UIWidget", size=[460, 160], depth=33),
    ], [caption(str(i), "-", (-90, 60 - 50 * i), (260, 44), 34, fontSize=24) for i in range(3)] +
       [caption(str(3 + i), "-", (150, 60 - 50 * i), (160, 44), 34, fontSize=24)
        for i in range(3)] +
       [caption("6", "", (0, -110), (460, 80), 34, fontSize=22)])
    # Each bonus under the short name of its characteristic.
    bonuses = node("statBonus", (0, -177), [], [
        caption(str(i), "-", (-165 + 110 * (i % 4), -64 * (i // 4)), (100, 34), 33, fontSize=22)
        for i in range(8)])
    bonus_names = node("statBonusNames", (0, -147), [], [
        caption(str(i), n, (-165 + 110 * (i % 4), -64 * (i // 4)), (100, 24), 33, fontSize=16)
        for i, n in enumerate(SHORT_CHARACTERISTICS)])
    preview = node(pw, (640, 0), [comp("UIWidget", size=[500, 900], depth=32, alpha=0)], [
        item_slot("previewSlot", f"{pw}/previewSlot", (-160, 330), (140, 140), depth=33,
                  count=False),
        caption("previerwNameLabel", "", (80, 360), (300, 50), 33),
        caption("itemType", "", (80, 300), (300, 44), 33, fontSize=24),
        info,
        caption("statName", "", (0, -70), (460, 44), 33, fontSize=24),
        bonus_names,
        bonuses,
        text_button("previewButton", "Equip", f"{pw}/previewButton", (0, -340), (260, 80), 33,
                    active=False),
        node("twoRingSlots", None, [], [
            text_button(str(i), f"Ring {i + 1}", f"{pw}/twoRingSlots/{i}", (-110 + 220 * i, -340),
                        (200, 80), 33) for i in range(2)], active=False),
        node("thirdWeaponSlots", None, [], [
            text_button(str(i), f"Hand {i + 1}", f"{pw}/thirdWeaponSlots/{i}",
                        (-160 + 160 * i, -340), (150, 80), 33) for i in range(3)], active=False),
    ])
    write("InventoryPopUp", sheet("InventoryPopUp", (1860, 1000), "Inventory", [
        text_button("closeButton", "Close", "closeButton", (800, 440), (200, 70)),
        slots,
        caption("GoldCaption", "Gold", (-800, -420), (160, 56)),
        caption("goldLabel", "0", (-620, -420), (200, 56)),
        *filters,
        item_list("uIScrollView", (20, -60), (540, 720), 4),
        preview,
    ]))


def stats_popup():
    rows = []
    for i, name in enumerate(CHARACTERISTICS):
        y = 230 - 68 * i
        path = f"plusMinusButtons/{i}"
        rows.append(caption(f"Name{i}", name, (-560, y), (240, 56)))
        rows.append(node(str(i), (-160, y), [
            comp("UIWidget", size=[200, 60], depth=32),
            comp("PlusMinusButtons", minusButton=f"{path}/minusButton",
                 plusButton=f"{path}/plusButton", widget=path)], [
            text_button("minusButton", "-", f"{path}/minusButton", (-50, 0), (80, 56),
                        component="SimpleSpriteButton"),
            text_button("plusButton", "+", f"{path}/plusButton", (50, 0), (80, 56),
                        component="SimpleSpriteButton"),
        ]))
    pairs = node("plusMinusButtons", None, [], [r for r in rows if r["name"].isdigit()])
    names = [r for r in rows if not r["name"].isdigit()]
    values = node("uilabelCharacteristics", None, [], [
        caption(str(i), "0", (-350, 230 - 68 * i), (120, 56)) for i in range(8)])
    rate_names = ["Physical attack", "Magic attack", "Physical defence", "Magic defence",
                  "Balance"]
    rates = node("uilabelRates", None, [], [
        caption(str(i), "0", (520, 230 - 62 * i), (160, 56)) for i in range(5)])
    rate_captions = [caption(f"Rate{i}", n, (230, 230 - 62 * i), (360, 56))
                     for i, n in enumerate(rate_names)]
    bar_rows = []
    for i, (name, color) in enumerate((("Health", [0.8, 0.1, 0.1, 1]),
                                       ("Mana", [0.1, 0.3, 0.9, 1]),
                                       ("Stamina", [0.2, 0.8, 0.2, 1]))):
        y = -110 - 70 * i
        path = f"tickElemSliders/{i}"
        bar_rows.append(caption(f"Bar{i}", name, (110, y), (160, 50)))
        bar_rows.append(node(str(i), (320, y), [
            comp("UISprite", atlas="Common", spriteName="bar", size=[240, 22], depth=33,
                 color=color),
            comp("TickValueSliderWithMaxMinText", foreground=path, indexTickElements=i,
                 LabelValue=f"{path}/Value", wantLerp=True),
        ], [caption("Value", "", (250, 0), (240, 44), 33, fontSize=24)]))
    bars = node("tickElemSliders", None, [], [b for b in bar_rows if b["name"].isdigit()])
    write("StatsPopUp", sheet("StatsPopUp", (1500, 1000), "Characteristics", [
        caption("uiNickNameLabel", "", (-420, 350), (440, 60)),
        caption("LevelCaption", "Level", (40, 350), (160, 56)),
        caption("uiLevelLabel", "1", (160, 350), (100, 56)),
        caption("ExpCaption", "Experience %", (380, 350), (240, 56)),
        caption("expFieldLabel", "0", (560, 350), (120, 56)),
        caption("FreeCaption", "Free points", (-520, -340), (240, 56)),
        caption("freePointsLabel", "0", (-330, -340), (120, 56)),
        *names, values, pairs, *rate_captions, rates,
        *[b for b in bar_rows if not b["name"].isdigit()], bars,
        text_button("applyButton", "Confirm", "applyButton", (100, -420), (440, 80),
                    active=False),
        world_button("closeButton", "Close", (560, -420), (240, 80), depth=32, on_click="SClose"),
    ]))


def loot_preview():
    write("PopUpLootPreview", sheet("PopUpLootPreview", (820, 760), "", [
        caption("label", "", (0, 300), (700, 64), fontSize=36),
        item_list("uIScrollView", (0, 30), (650, 390), 5),
        text_button("TakeButton", "Pick up", "TakeButton", (-180, -290), (300, 80)),
        text_button("CloseButton", "Close", "CloseButton", (180, -290), (300, 80)),
    ]))


def settings_window():
    # Every page is off in the template; the window opens the first.
    root = "Tabs"

    def slider_row(tab, name, text, y):
        return [caption(f"{name}Caption", text, (-420, y), (320, 56), 33),
                creation_slider(name, f"{root}/{tab}/{name}", (120, y), (520, 28), depth=34)]

    def button_row(tab, group, text, y, labels, width=170):
        return [caption(f"{group}Caption", text, (-480, y), (300, 56), 33),
                node(group, None, [], [
                    text_button(str(i), t, f"{root}/{tab}/{group}/{i}",
                                (-230 + (width + 20) * i, y), (width, 64), 33, font=24)
                    for i, t in enumerate(labels)])]

    def group_paths(tab, group, count):
        return [f"{root}/{tab}/{group}/{i}" for i in range(count)]

    sound = creation_tab("Sound", f"{root}/Sound", "AudioSettings", None, [
        *slider_row("Sound", "SFX", "Effects", 150),
        *slider_row("Sound", "Music", "Music", 50),
        *slider_row("Sound", "Ambient", "Ambience", -50),
        *slider_row("Sound", "Interface", "Interface", -150),
    ], active=False, **{k: f"{root}/Sound/{k}" for k in ("SFX", "Music", "Ambient", "Interface")})
    gameplay = creation_tab("Gameplay", f"{root}/Gameplay", "GamePlaySettings", None, [
        *slider_row("Gameplay", "XcameraRotationSpeedSlider", "Camera turn", 150),
        *slider_row("Gameplay", "YcameraRotationSpeedSlider", "Camera tilt", 50),
        *button_row("Gameplay", "lockTargetButtons", "Auto lock-on", -80, ["Off", "On"], 200),
    ], active=False,
        XcameraRotationSpeedSlider=f"{root}/Gameplay/XcameraRotationSpeedSlider",
        YcameraRotationSpeedSlider=f"{root}/Gameplay/YcameraRotationSpeedSlider",
        lockTargetButtons=group_paths("Gameplay", "lockTargetButtons", 2))
    quality = creation_tab("Quality", f"{root}/Quality", "QualityLevelTab", None, [
        *button_row("Quality", "screenResolutionButtons", "Screen size", 170,
                    ["Small", "Medium", "Large", "Full"]),
        *button_row("Quality", "qualityFPSButtons", "Frame rate", 70, ["20", "30", "45", "60"]),
        *button_row("Quality", "qualityAnimationButtons", "Skinning", -30,
                    ["1 bone", "2 bones", "4 bones"]),
        *button_row("Quality", "postEffectProfiles", "Detail", -130, ["Low", "Medium", "High"]),
    ], active=False,
        screenResolutionButtons=group_paths("Quality", "screenResolutionButtons", 4),
        qualityFPSButtons=group_paths("Quality", "qualityFPSButtons", 4),
        qualityAnimationButtons=group_paths("Quality", "qualityAnimationButtons", 3),
        postEffectProfiles=group_paths("Quality", "postEffectProfiles", 3))
    controls = creation_tab("Input", f"{root}/Input", "InputTab", None, [
        caption("Text", "Move with the stick or W A S D; the camera follows a drag.", (0, 60),
                (1100, 60), 33),
    ], active=False)
    strip = node("Buttons", (-345, 300), [], [
        text_button(b, b, f"{root}/Buttons/{b}", (230 * i, 0), (220, 70), 33)
        for i, b in enumerate(("Sound", "Gameplay", "Quality", "Input"))])
    tabs = node(root, None, [comp("ContextButtonsSwitcher",
                                  contextTabs=[f"{root}/{t}" for t in
                                               ("Sound", "Gameplay", "Quality", "Input")],
                                  simpleTextButtons=[f"{root}/Buttons/{b}" for b in
                                                     ("Sound", "Gameplay", "Quality", "Input")])],
                [strip, sound, gameplay, quality, controls])
    write("SettingsWindow", sheet("SettingsWindow", (1500, 900), "Settings", [
        world_button("closeButton", "Close", (600, 380), (200, 70), depth=32,
                     on_click="ForceClose"),
        tabs,
        # One of the two shows, in the same place (the window picks it).
        node("btnsExit", None, [], [
            text_button("0", "Back to the lobby", "btnsExit/0", (0, -360), (400, 80), active=False),
            text_button("1", "Leave the arena", "btnsExit/1", (0, -360), (400, 80), active=False),
        ]),
    ]))


# ---- The trader's, the blacksmith's and the trainer's windows; spell buttons. ----

# Captions of the bonus labels, by characteristic index.
CHARACTERISTIC_CAPTIONS = ["Power", "Skill", "Mana", "Health", "Stamina", "Magic", "Balance",
                           "Faith"]
VENDOR_DEPTH = 30
ARCH_FILTERS = ["Weapons", "Armor", "Jewelry", "Other"]


def vendor_button(name, text, path, pos, size=(300, 80), depth=VENDOR_DEPTH + 2):
    """A text button of the vendor windows; `path` is its own path from the window's root."""
    return creation_text_button(name, text, path, pos, size, depth)


def clipped_scroll(name, pos, content, clip_center, clip_size, widget_size, widget_pivot,
                   children, depth=VENDOR_DEPTH + 1):
    """A scroll view whose content springs to fixed places: a panel of its own clips it to
    the region given in the view's local plane, and its widget covers the same region."""
    return node(name, pos, [
        comp("UIWidget", size=list(widget_size), pivot=list(widget_pivot), depth=depth),
        comp("UIPanel", depth=depth, clipping=True, clipCenter=list(clip_center),
             clipSize=list(clip_size)),
        comp("UIScrollView", content=content),
    ], children)


def vendor_window(name, title, extra_preview=()):
    """The shared layout of the buy, sell and enchant windows: filters and the slot grid on
    the left, the preview with its action button on the right."""
    d = VENDOR_DEPTH
    filters = [vendor_button("stopSortedButton", "All", "sortingWidget/stopSortedButton",
                             (-750, 0), (150, 64))]
    filters.append(node("sortingButtons", None, [], [
        vendor_button(str(i), text, f"sortingWidget/sortingButtons/{i}", (-585 + 165 * i, 0),
                      (150, 64)) for i, text in enumerate(ARCH_FILTERS)]))
    # The slot grid's first cell sits at the view's local (0, 250): the region reaches from
    # half a cell left of it to six columns right, and from its top row down.
    region = ((-75, -420), (745, 310))
    size = (region[1][0] - region[0][0], region[1][1] - region[0][1])
    center = ((region[0][0] + region[1][0]) / 2, (region[0][1] + region[1][1]) / 2)
    pivot = (-region[0][0] / size[0], -region[0][1] / size[1])
    grid = clipped_scroll("uIScrollView", (-760, -40), "uIScrollView/grid", center, size, size,
                          pivot, [node("grid", (0, 250), [comp("UIGrid", cellWidth=125,
                                                               cellHeight=125, maxPerLine=6)])])
    column = [label(f"Name{i}", "", (300, 50), (-170, 90 - 60 * i), depth=d + 3)
              for i in range(3)]
    column += [label(f"Value{i}", "", (300, 50), (170, 90 - 60 * i), depth=d + 3)
               for i in range(3)]
    column.append(label("Description", "", (700, 80), (0, -120), depth=d + 3, fontSize=24))
    paths = [f"widgetShowInfo/infoModul/{c['name']}" for c in column]
    bonuses = []
    for i, caption in enumerate(CHARACTERISTIC_CAPTIONS):
        x, y = (-170 if i < 4 else 170), 150 - 45 * (i % 4)
        bonuses.append(label(f"Caption{i}", caption, (160, 40), (x - 70, y), depth=d + 3,
                             fontSize=24))
        bonuses.append(label(str(i), "-", (120, 40), (x + 80, y), depth=d + 3, fontSize=24))
    preview = node("widgetShowInfo", (460, 0), [comp("UIWidget", size=[800, 860], depth=d + 1,
                                                     alpha=0)], [
        label("itemName", "", (520, 60), (90, 390), depth=d + 3, fontSize=36),
        label("itemType", "", (520, 50), (90, 335), depth=d + 3),
        item_slot("previewSlot", "widgetShowInfo/previewSlot", (-300, 240), (140, 140),
                  depth=d + 2),
        label("statName", "", (520, 50), (90, 255), depth=d + 3),
        node("statBonus", (100, 0), [], bonuses),
        node("infoModul", (0, -135), [comp("InfoModul", optionalLabel=paths,
                                           thisWidget="widgetShowInfo")], column),
        *extra_preview,
        vendor_button("previewButton", "", "widgetShowInfo/previewButton", (0, -385), (600, 90)),
    ])
    write(name, window(name, d, [
        blocker(depth=d),
        sprite("Back", "panel", (1880, 1040), depth=d + 1, color=WORLD_PANEL),
        label("windowLabel", title, (800, 70), (-400, 470), depth=d + 3, fontSize=40),
        label("GoldCaption", "Gold", (160, 60), (240, 470), depth=d + 3),
        label("goldLabel", "0", (240, 60), (420, 470), depth=d + 3),
        world_button("Close", "Close", (780, 470), (220, 70), depth=d + 2, on_click="SClose"),
        node("sortingWidget", (0, 380), [comp("UIWidget", size=[820, 64], depth=d + 1)], filters),
        node("dumpSortingWidget", (-420, 380), [comp("UIWidget", size=[820, 64], depth=d + 1)], [
            sprite("Bar", "plate", (820, 64), depth=d + 2)]),
        grid,
        preview,
    ]))


def enchant_bar():
    """The bar of one enchant attempt, over the action button."""
    d = VENDOR_DEPTH
    path = "widgetShowInfo/enchantProgressModul"
    return node("enchantProgressModul", (0, -315), [comp("EnchantModul",
                                                         progressBar=f"{path}/Fill",
                                                         timeShow=2.0)], [
        sprite("Frame", "barFrame", (610, 40), depth=d + 2),
        node("Fill", None, [
            comp("UISprite", atlas="Common", spriteName="bar", size=[590, 24], depth=d + 3,
                 color=[0.85, 0.6, 0.2, 1]),
            comp("UIProgressBar", foreground=f"{path}/Fill", value=0),
        ]),
    ])


def spells_button_entry():
    """The entry of the spell lists: the spell's icon on a slot, its attunement mark in the
    corner; a drag on it scrolls its list."""
    tree = node("SpellsButton", None, [
        comp("UISprite", atlas="Common", spriteName="slot", size=[110, 110], depth=34),
        comp("UICollider"),
        comp("SpellsButton", uISprite="Icon", similarIcon="Similar", uIdrag="."),
        comp("UIDragScrollView"),
    ], [sprite("Icon", "", (94, 94), depth=35, atlas="Spells"),
        sprite("Similar", "", (40, 40), (36, 36), depth=36)], layer="UI")
    write("SpellsButton", {"objects": [tree]})


def spell_list_window(name, title, right):
    """The list on the left (its grid at the view's local (90, 360)), the description in the
    middle, and `right`, the window's own buttons."""
    d = VENDOR_DEPTH
    region = ((20, -380), (580, 430))
    size = (region[1][0] - region[0][0], region[1][1] - region[0][1])
    center = ((region[0][0] + region[1][0]) / 2, (region[0][1] + region[1][1]) / 2)
    pivot = (-region[0][0] / size[0], -region[0][1] / size[1])
    scroll = clipped_scroll("uIScrollView", (-900, -20), "uIScrollView/spellGrid", center, size,
                            size, pivot, [node("spellGrid", (90, 360), [
                                comp("UIGrid", cellWidth=130, cellHeight=130, maxPerLine=4)])])

    def column(index, x, captions):
        labels = [label(str(i), "", (200, 50), (x + 110, 60 - 60 * i), depth=d + 3)
                  for i in range(3)]
        caps = [label(f"Caption{i}", text, (200, 50), (x - 100, 60 - 60 * i), depth=d + 3)
                for i, text in enumerate(captions)]
        return node(str(index), None, [comp(
            "InfoModul", optionalLabel=[f"infoModuls/{index}/{i}" for i in range(3)])],
            caps + labels)
    write(name, window(name, d, [
        blocker(depth=d),
        sprite("Back", "panel", (1880, 1000), depth=d + 1, color=WORLD_PANEL),
        label("Title", title, (700, 70), (-560, 450), depth=d + 3, fontSize=40),
        world_button("Close", "Close", (780, 430), (220, 70), depth=d + 2, on_click="SClose"),
        scroll,
        sprite("selectedSpellIcon", "", (130, 130), (0, 330), depth=d + 3, atlas="Spells"),
        label("selectedSpellName", "", (520, 60), (0, 220), depth=d + 3, fontSize=34),
        node("infoModuls", (0, 0), [], [
            column(0, -100, ["Kind", "Radius", "Cast time"]),
            column(1, 320, ["Health", "Mana", "Stamina"])]),
        label("selectedSpellDescription", "", (820, 150), (100, -210), depth=d + 3, fontSize=24),
        *right,
    ]))


def spell_vendor_window():
    spell_list_window("SpellVendorWindow", "Learn Spells", [
        vendor_button("textButtonGet", "Not selected Spell", "textButtonGet", (70, -380),
                      (520, 90))])


def attune_spells_window():
    d = VENDOR_DEPTH
    places = node("attunedSpells", (720, 0), [], [
        node(str(i), (-80 + 160 * (i % 2), 250 - 160 * (i // 2)), [
            comp("UISprite", atlas="Common", spriteName="slot", size=[130, 130], depth=d + 2),
            comp("UICollider"),
            comp("SpellsButton", uISprite=f"attunedSpells/{i}/Icon",
                 similarIcon=f"attunedSpells/{i}/Similar"),
        ], [sprite("Icon", "", (110, 110), depth=d + 3, atlas="Spells"),
            sprite("Similar", "", (40, 40), (42, 42), depth=d + 4)])
        for i in range(6)])
    # The place choices and the removal stand in one place; the window shows one of them.
    choices = node("setOnSlotsWidget", (120, -380), [comp("UIWidget", size=[840, 90],
                                                          depth=d + 1)], [
        label("Caption", "Attune into", (220, 60), (-340, 0), depth=d + 3),
        node("setOnSlotsButtons", None, [], [
            vendor_button(str(i), str(i + 1), f"setOnSlotsWidget/setOnSlotsButtons/{i}",
                          (-170 + 100 * i, 0), (90, 80))
            for i in range(6)])], active=False)
    spell_list_window("AttuneSpellsWindow", "Attune Spells", [
        label("PlacesCaption", "Attuned", (300, 60), (720, 370), depth=d + 3),
        places,
        choices,
        off(vendor_button("buttonRemoveSpellFromAttuned", "Remove from attuned",
                          "buttonRemoveSpellFromAttuned", (120, -380), (520, 90))),
    ])


def off(tree):
    """Switched off in the template: the window shows it when it applies."""
    tree["active"] = False
    return tree


def trade_windows():
    spells_button_entry()
    vendor_window("BuyItemWindow", "")
    vendor_window("SellItemsWindow", "Sell Items")
    vendor_window("EnchantItemWindow", "Enchant Items", [enchant_bar()])
    spell_vendor_window()
    attune_spells_window()


def main():
    death_window()
    game_play_window()
    status_icon()
    login_window()
    failed_version()
    lobby_window()
    character_creation_window()
    shrine_window()
    loading_tips_window()
    list_windows()
    summon_window()
    accept_window()
    count_selection_popup()
    dialogue_popup()
    error_popup()
    interactive_popup()
    loading_fade()
    toast("MiniWarningPopUp", 90, "Message", (0, 300))
    toast("PreviewLocationPopUp", 85, "Label", (0, 250))
    toast("StatusInvadePopUp", 85, "Text", (0, 400))
    toast("StatusPopUp", 85, "Label", (0, 350))
    warning_popup()
    # Item slots; inventory, stats, loot and settings.
    item_slot_entry()
    inventory_popup()
    stats_popup()
    loot_preview()
    settings_window()
    # The trader's, blacksmith's and trainer's windows.
    trade_windows()


if __name__ == "__main__":
    main()
