#!/usr/bin/env python3
"""Writes the menu scenes: content/scenes/main_menu.json and content/scenes/final_stats.json.

The main menu holds 80 level buttons with three medals each, so it is generated rather than
written by hand; the statistics screen shares its panel with the menu's statistics page.
Run from anywhere: python3 tools/gen_menu_scenes.py [--check]
With --check nothing is written; the exit status says whether the files are up to date.
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENES = ROOT / "content" / "scenes"
sys.path.insert(0, str(ROOT / "tools"))
from levels.design import CHAPTERS  # noqa: E402

LEVELS = 80
PAGES = 8
PER_PAGE = LEVELS // PAGES
PAGE_WIDTH = 2123  # ten slides of 212.3 units each
COLUMNS = 5

WHITE = [1, 1, 1, 1]
PALE = [0.85, 0.9, 0.95, 1]
GOLD = [1, 0.86, 0.35, 1]
BLACK = [0, 0, 0, 1]

# On a 915x412 phone one reference unit is 0.38 CSS px: a thumb needs 48 px (126 units) and
# 8 px (21 units) between controls, and text 14 px (37 units).
TOUCH = 140
GAP = 30
CLICK = "Clicks"  # the one source of every menu button's click: it outlives the pages it hides


# ---- building blocks ----

def rect(size):
    return {"type": "RectElement", "size": size}


def full_rect():
    return {"type": "RectElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def node(name, components=None, children=None, position=None, active=None, comment=None,
         tag=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if comment:
        n["comment"] = comment
    if active is not None:
        n["active"] = active
    if position is not None:
        n["position"] = position
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def text(name, value, size, position, box, colour=WHITE, align=None):
    t = {"type": "Text", "text": value, "fontSize": size, "color": colour}
    if align:
        t["alignment"] = align
    return node(name, [rect(box), t], position=position)


def bind(target, component, operation, argument=None):
    b = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def button(path, label, position, size, actions, font=48, sprite="button", interactable=True,
           extra_children=None):
    """A button that clicks (at the menu's effect volume) and then runs `actions`."""
    assert min(size) >= TOUCH, (path, size)
    name = path.rsplit("/", 1)[-1]
    b = {"type": "Button", "pressedSprite": "button_pressed", "disabledSprite": "button_disabled",
         "onClick": [bind(CLICK, "SoundVolumen", "PlayAudio")] + actions}
    if not interactable:
        b["interactable"] = False
    children = []
    if label:
        children.append(node("Label", [full_rect(), {"type": "Text", "text": label, "fontSize": font,
                                                      "color": WHITE}]))
    children += extra_children or []
    return node(name, [rect(size), {"type": "Image", "sprite": sprite}, b],
                children, position=position)


def clicks():
    return node(CLICK, [{"type": "AudioSource", "clip": "button"}, {"type": "SoundVolumen"}],
                comment="Every button's click, from an object no page hides, so a button that "
                "hides its own page is still heard.")


def leave(target_component, operation, target):
    """The exit animation, then the delayed load."""
    return [bind("Transicion/Overlay", "Transicion", "AnimacionSalir"),
            bind(target, target_component, operation)]


def show(path, on):
    return bind(path, "GameObject", "SetActive", on)


def panel(size):
    return [rect(size), {"type": "Image", "sprite": "panel"}]


def camera(main_menu):
    comps = [{"type": "Camera", "orthographicSize": 5.625}]
    if main_menu:
        comps += [{"type": "GameControl"}]
    # Every scene's effects take the stored volume from here; without it they play at full.
    comps += [{"type": "SoundControl", "mainMenuScreen": True}]
    return node("Main Camera", comps, position=[0, 0, -10], tag="MainCamera")


def transition():
    return node("Transicion", [{"type": "Canvas", "sortingOrder": 40}], [
        node("Overlay", [full_rect(),
                         {"type": "Image", "color": [0.03, 0.04, 0.06, 1], "raycastTarget": False},
                         {"type": "Animator", "controller": "transition"},
                         {"type": "Transicion"}])],
        comment="Fades each screen in, and out when a button leaves it. It never takes the pointer.")


def background():
    """Opaque and taking the pointer, so a page hides and shields what lies under it."""
    return node("Background", [full_rect(), {"type": "Image", "color": [0.07, 0.09, 0.13, 1]}])


STATS = [  # FinalStats field, caption
    ("maxRicochetsText", "Highest ricochet limit"),
    ("ricochetsText", "Ricochets"),
    ("shotsText", "Shots"),
    ("totalScoreText", "Total score"),
    ("killYourSelfText", "Killed by your own bullet"),
    ("killByEnemyText", "Killed by an enemy"),
    ("noAmmoFailText", "Out of ammunition"),
    ("totalMedallsText", "Medals"),
]


def stats_panel(base, name, active):
    """The lifetime statistics; its one button goes back through the loader (build index 0)."""
    path = base + "/" + name
    rows, fields = [], {"type": "FinalStats"}
    for i, (field, caption) in enumerate(STATS):
        y = 270 - i * 72
        rows.append(text(field + "Caption", caption, 44, [-150, y], [760, 64], PALE, "left"))
        rows.append(text(field, "0", 48, [400, y], [300, 64], WHITE, "right"))
        fields[field] = path + "/Panel/" + field
    rows.insert(0, text("Title", "STATISTICS", 76, [0, 380], [1000, 100], GOLD))
    # An addition: hints are counted in the additions store, not in the statistics keys.
    rows.append(text("hintsUsedCaption", "Hints used", 44, [-150, -306], [760, 60], PALE, "left"))
    hints = text("hintsUsedText", "0", 48, [400, -306], [300, 60], WHITE, "right")
    hints["components"].append({"type": "HintsUsedText", "label": path + "/Panel/hintsUsedText"})
    rows.append(hints)
    rows.append(button(path + "/Panel/Back", "Main menu", [0, -420], [460, TOUCH],
                       leave("FinalStats", "StartLoadMainMenu", path), font=52))
    return node(name, [full_rect(), {"type": "AudioSource"}, fields],
                [background(), node("Panel", panel([1300, 1000]), rows)], active=active)


# ---- the main menu ----

def level_button(n):
    page, i = divmod(n - 1, PER_PAGE)
    row, col = divmod(i, COLUMNS)
    base = "Canvas/LevelSelect/Botones/Level%d" % n
    # The slot is an outline drawn where a medal not earned would be a black disc.
    medals = [node("Medal%d" % (k + 1),
                   [rect([56, 56]), {"type": "Image", "sprite": "medal", "color": BLACK,
                                     "raycastTarget": False}],
                   [node("Slot", [full_rect(), {"type": "Image", "sprite": "medal_slot",
                                                "raycastTarget": False}])],
                   position=[(k - 1) * 62, -78]) for k in range(3)]
    number = node("Number", [rect([200, 110]),
                             {"type": "Text", "text": str(n), "fontSize": 80, "color": WHITE}],
                  position=[0, 22])
    lock = node("Lock", [rect([84, 84]), {"type": "Image", "sprite": "lock", "raycastTarget": False}],
                position=[80, 80], active=(n != 1))
    return button(base, None, [page * PAGE_WIDTH + (col - 2) * 300, 160 - row * 310], [250, 250],
                  leave("LevelManager", "LoadLevel%d" % n, "Canvas/LevelSelect"),
                  interactable=(n == 1), extra_children=[number] + medals + [lock])


def level_select():
    p = "Canvas/LevelSelect"
    manager = {"type": "LevelManager"}
    for n in range(1, LEVELS + 1):
        manager["medallasNivel%d" % n] = ["%s/Botones/Level%d/Medal%d" % (p, n, k) for k in (1, 2, 3)]
    manager.update({
        "levelsButtons": ["%s/Botones/Level%d" % (p, n) for n in range(1, LEVELS + 1)],
        "botonesTrans": p + "/Botones",
        "nextButton": p + "/Next", "prevButton": p + "/Prev",
        "next": p + "/Next", "prev": p + "/Prev",
        "pageText": p + "/Page",
    })
    locks = {"type": "LevelLocks", "chapterText": p + "/Chapter", "medalsText": p + "/Medals",
             "hintText": p + "/Hint",
             "chapterNames": [CHAPTERS[c].title for c in range(1, PAGES + 1)]}
    swipe = {"type": "PageSwipe", "nextButton": p + "/Next", "prevButton": p + "/Prev"}
    strip = node("Botones", [rect([1600, 700])],
                 [level_button(n) for n in range(1, LEVELS + 1)], position=[0, 0],
                 comment="Eight pages of ten, 2123 units apart; page 1 in view. At y = 0, "
                 "where every slide puts it.")
    arrow = lambda name, sprite, op, x, active: node(
        name, [rect([160, 220]), {"type": "Image", "sprite": "button"},
               {"type": "Button", "pressedSprite": "button_pressed",
                "onClick": [bind(CLICK, "SoundVolumen", "PlayAudio"), bind(p, "LevelManager", op)]}],
        [node("Arrow", [rect([110, 110]), {"type": "Image", "sprite": sprite,
                                           "raycastTarget": False}])],
        position=[x, 0], active=active)  # level with the strip, which a slide puts at y = 0
    return node("LevelSelect", [full_rect(), manager, locks, swipe], [
        background(),
        text("Title", "SELECT LEVEL", 60, [0, 470], [900, 80], GOLD),
        text("Chapter", "1 \u00b7 " + CHAPTERS[1].title, 56, [0, 380], [1200, 80], WHITE),
        strip,
        arrow("Prev", "arrow_left", "CallPrevPage", -850, False),
        arrow("Next", "arrow_right", "CallNextPage", 850, True),
        text("Page", "1/8", 48, [-200, -365], [300, 64], PALE),
        text("Medals", "Medals 0/30", 48, [200, -365], [460, 64], GOLD),
        text("Hint", "", 44, [0, -450], [1500, 64], PALE),
        button(p + "/Back", "Back", [-770, 455], [280, TOUCH], [show("Canvas/Home", True)], font=52),
    ], comment="Always active, under the other pages: a slide keeps running whatever is shown.")


def slider(name, position):
    """A thin track in a tall rectangle: the rectangle is what a thumb grabs."""
    path = "Canvas/Options/Panel/" + name
    return node(name, [rect([700, TOUCH]),
                       {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5,
                        "fillRect": path + "/Fill", "handleRect": path + "/Handle"}],
                [node("Track", [{"type": "RectElement", "anchorMin": [0, 0.5], "anchorMax": [1, 0.5],
                                 "size": [0, 44]}, {"type": "Image", "sprite": "slider_track"}]),
                 node("Fill", [{"type": "RectElement", "anchorMin": [0, 0.5], "anchorMax": [0.5, 0.5],
                                "size": [0, 44]}, {"type": "Image", "sprite": "slider_fill"}]),
                 node("Handle", [{"type": "RectElement", "anchorMin": [0.5, 0.5],
                                  "anchorMax": [0.5, 0.5], "size": [TOUCH, TOUCH]},
                                 {"type": "Image", "sprite": "slider_knob"}])],
                position=position)


def options():
    p = "Canvas/Options"
    music = slider("MusicSlider", [150, 230])
    music["components"][1]["onValueChanged"] = [bind("MusicControl", "MusicSpawner", "ChangeVolume")]
    confirm = node("Confirm", [full_rect(), {"type": "Image", "color": [0, 0, 0, 0.6]}], [
        node("Panel", panel([1100, 520]), [
            text("Question", "Erase every medal and statistic?", 52, [0, 120], [1000, 90], WHITE),
            button(p + "/Confirm/Panel/Yes", "Erase", [-200, -110], [340, TOUCH],
                   [bind("Transicion/Overlay", "Transicion", "AnimacionSalir"),
                    bind("Main Camera", "GameControl", "BorrarDatos")], font=52),
            button(p + "/Confirm/Panel/No", "Keep", [200, -110], [340, TOUCH],
                   [show(p + "/Confirm", False)], font=52),
        ])], active=False)
    # An addition: the vibration switch, kept in the additions store.
    vibration = button(p + "/Panel/Vibration", "Vibration: On", [0, -110], [600, TOUCH],
                       [bind(p + "/Panel/Vibration", "VibrationToggle", "Toggle")], font=52)
    vibration["components"].insert(3, {"type": "VibrationToggle",
                                        "label": p + "/Panel/Vibration/Label"})
    return node("Options", [full_rect()], [
        background(),
        node("Panel", panel([1300, 1040]), [
            text("Title", "OPTIONS", 76, [0, 385], [1000, 100], GOLD),
            text("MusicLabel", "Music", 52, [-420, 230], [300, 70], PALE, "left"),
            music,
            text("SoundLabel", "Sound", 52, [-420, 60], [300, 70], PALE, "left"),
            slider("SoundSlider", [150, 60]),
            vibration,
            button(p + "/Panel/Erase", "Erase all data", [0, -275], [600, TOUCH],
                   [show(p + "/Confirm", True)], font=52),
            button(p + "/Panel/Back", "Back", [0, -440], [380, TOUCH],
                   [show(p, False), show("Canvas/Home", True)], font=52),
        ]),
        confirm,
    ], active=False)


def home():
    p = "Canvas/Home"
    go = lambda page: [show(p, False), show("Canvas/" + page, True)]
    return node("Home", [full_rect()], [
        background(),
        text("Title", "BANKSHOT", 150, [0, 380], [1400, 190], GOLD),
        button(p + "/Continue", "Continue", [0, 175], [600, TOUCH],
               [bind("Transicion/Overlay", "Transicion", "AnimacionSalir"),
                bind("Main Camera", "GameControl", "CargarUltimoNivelJugado")], font=60),
        button(p + "/Levels", "Levels", [0, 5], [600, TOUCH], [show(p, False)], font=60),
        button(p + "/Options", "Options", [0, -165], [600, TOUCH], go("Options"), font=60),
        button(p + "/Statistics", "Statistics", [0, -335], [600, TOUCH], go("Stats"), font=60),
    ])


def main_menu():
    return {
        "comment": "Generated by tools/gen_menu_scenes.py; edit the script, not this file. The main "
                   "menu: continue, the level-select screen, options (music and sound sliders, "
                   "erase all data behind a confirmation) and the statistics page, which returns "
                   "through the loader so the music comes back at its stored volume.",
        "templates": ["templates/music.json"],
        "objects": [
            camera(True),
            node("MusicControl", [{"type": "MusicSpawner", "musicObject": "@Music",
                            "musicSlider": "Canvas/Options/Panel/MusicSlider"}]),
            node("Sound", [{"type": "SoundManager",
                            "soundSlider": "Canvas/Options/Panel/SoundSlider"}],
                 comment="Always active: the sound volume is stored at every frame of the menu."),
            clicks(),
            # MenuArrival: an addition, for the pause panel's Levels.
            node("Canvas", [{"type": "Canvas"}, {"type": "MenuArrival", "home": "Canvas/Home"}],
                 [level_select(), home(), options(), stats_panel("Canvas", "Stats", False)]),
            transition(),
        ],
    }


def final_stats():
    return {
        "comment": "Generated by tools/gen_menu_scenes.py; edit the script, not this file. Build "
                   "index 81, after the last level: the lifetime statistics, with the music "
                   "silenced; the button goes back to the loader.",
        "objects": [
            camera(False),
            clicks(),
            node("Canvas", [{"type": "Canvas"}], [stats_panel("Canvas", "Stats", True)]),
            transition(),
        ],
    }


# ---- writing: one object per line block, components one per line ----

def dump(value, indent=0):
    pad = "  " * indent
    if isinstance(value, dict) and "name" in value:
        head = {k: v for k, v in value.items() if k not in ("components", "children")}
        parts = [json.dumps(head)[:-1]]
        if "components" in value:
            comps = (",\n" + pad + "   ").join(json.dumps(c) for c in value["components"])
            parts.append(',\n%s "components": [\n%s   %s]' % (pad, pad, comps))
        if "children" in value:
            kids = ",\n".join(dump(c, indent + 1) for c in value["children"])
            parts.append(',\n%s "children": [\n%s]' % (pad, kids))
        return pad + "".join(parts) + "}"
    return pad + json.dumps(value)


def scene_text(scene):
    lines = ["{"]
    keys = [k for k in scene if k != "objects"]
    for k in keys:
        lines.append("  %s: %s," % (json.dumps(k), json.dumps(scene[k])))
    objs = ",\n\n".join(dump(o, 2) for o in scene["objects"])
    lines.append('  "objects": [\n%s\n  ]' % objs)
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, scene in (("main_menu.json", main_menu()), ("final_stats.json", final_stats())):
        out = scene_text(scene)
        assert json.loads(out) == scene
        path = SCENES / name
        if check:
            if not path.exists() or path.read_text() != out:
                stale.append(str(path))
        else:
            path.write_text(out)
    if stale:
        print("out of date (run tools/gen_menu_scenes.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
