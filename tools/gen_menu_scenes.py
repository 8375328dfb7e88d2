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

LEVELS = 80
PAGES = 8
PER_PAGE = LEVELS // PAGES
PAGE_WIDTH = 2123  # ten slides of 212.3 units each
COLUMNS = 5

WHITE = [1, 1, 1, 1]
PALE = [0.85, 0.9, 0.95, 1]
GOLD = [1, 0.86, 0.35, 1]
BLACK = [0, 0, 0, 1]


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
    """A button that blips (at the menu's effect volume) and then runs `actions`."""
    name = path.rsplit("/", 1)[-1]
    b = {"type": "Button", "pressedSprite": "button_pressed", "disabledSprite": "button_disabled",
         "onClick": [bind(path, "SoundVolumen", "PlayAudio")] + actions}
    if not interactable:
        b["interactable"] = False
    children = []
    if label:
        children.append(node("Label", [full_rect(), {"type": "Text", "text": label, "fontSize": font,
                                                      "color": WHITE}]))
    children += extra_children or []
    return node(name, [rect(size), {"type": "Image", "sprite": sprite},
                       {"type": "AudioSource", "clip": "button"}, {"type": "SoundVolumen"}, b],
                children, position=position)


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
        y = 250 - i * 70
        rows.append(text(field + "Caption", caption, 44, [-150, y], [760, 64], PALE, "left"))
        rows.append(text(field, "0", 48, [400, y], [300, 64], WHITE, "right"))
        fields[field] = path + "/Panel/" + field
    rows.insert(0, text("Title", "STATISTICS", 76, [0, 360], [1000, 100], GOLD))
    rows.append(button(path + "/Panel/Back", "Main menu", [0, -380], [420, 110],
                       leave("FinalStats", "StartLoadMainMenu", path)))
    return node(name, [full_rect(), {"type": "AudioSource"}, fields],
                [background(), node("Panel", panel([1300, 940]), rows)], active=active)


# ---- the main menu ----

def level_button(n):
    page, i = divmod(n - 1, PER_PAGE)
    row, col = divmod(i, COLUMNS)
    base = "Canvas/LevelSelect/Botones/Level%d" % n
    medals = [node("Medal%d" % (k + 1),
                   [rect([56, 56]), {"type": "Image", "sprite": "medal", "color": BLACK,
                                     "raycastTarget": False}],
                   position=[(k - 1) * 62, -78]) for k in range(3)]
    number = node("Number", [rect([200, 110]),
                             {"type": "Text", "text": str(n), "fontSize": 80, "color": WHITE}],
                  position=[0, 22])
    return button(base, None, [page * PAGE_WIDTH + (col - 2) * 300, 150 - row * 320], [250, 250],
                  leave("LevelManager", "LoadLevel%d" % n, "Canvas/LevelSelect"),
                  interactable=(n == 1), extra_children=[number] + medals)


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
    strip = node("Botones", [rect([1600, 700])],
                 [level_button(n) for n in range(1, LEVELS + 1)], position=[0, 0],
                 comment="Eight pages of ten, 2123 units apart; page 1 in view. At y = 0, "
                 "where every slide puts it.")
    arrow = lambda name, sprite, op, x, active: node(
        name, [rect([150, 150]), {"type": "Image", "sprite": sprite},
               {"type": "AudioSource", "clip": "button"}, {"type": "SoundVolumen"},
               {"type": "Button", "onClick": [bind("%s/%s" % (p, name), "SoundVolumen", "PlayAudio"),
                                              bind(p, "LevelManager", op)]}],
        position=[x, 0], active=active)  # level with the strip, which a slide puts at y = 0
    return node("LevelSelect", [full_rect(), manager], [
        background(),
        text("Title", "SELECT LEVEL", 76, [0, 440], [1200, 100], GOLD),
        strip,
        arrow("Prev", "arrow_left", "CallPrevPage", -860, False),
        arrow("Next", "arrow_right", "CallNextPage", 860, True),
        text("Page", "1/8", 52, [0, -430], [300, 70], PALE),
        button(p + "/Back", "Back", [-760, 440], [260, 100], [show("Canvas/Home", True)]),
    ], comment="Always active, under the other pages: a slide keeps running whatever is shown.")


def slider(name, position):
    path = "Canvas/Options/Panel/" + name
    return node(name, [rect([700, 60]),
                       {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5,
                        "fillRect": path + "/Fill", "handleRect": path + "/Handle"}],
                [node("Track", [full_rect(), {"type": "Image", "sprite": "slider_track"}]),
                 node("Fill", [{"type": "RectElement", "anchorMin": [0, 0], "anchorMax": [0.5, 1],
                                "size": [0, 0]}, {"type": "Image", "sprite": "slider_fill"}]),
                 node("Handle", [{"type": "RectElement", "anchorMin": [0.5, 0.5],
                                  "anchorMax": [0.5, 0.5], "size": [80, 80]},
                                 {"type": "Image", "sprite": "slider_knob"}])],
                position=position)


def options():
    p = "Canvas/Options"
    music = slider("MusicSlider", [150, 180])
    music["components"][1]["onValueChanged"] = [bind("MusicControl", "MusicSpawner", "ChangeVolume")]
    confirm = node("Confirm", [full_rect(), {"type": "Image", "color": [0, 0, 0, 0.6]}], [
        node("Panel", panel([1100, 480]), [
            text("Question", "Erase every medal and statistic?", 52, [0, 110], [1000, 90], WHITE),
            button(p + "/Confirm/Panel/Yes", "Erase", [-200, -110], [320, 110],
                   [bind("Transicion/Overlay", "Transicion", "AnimacionSalir"),
                    bind("Main Camera", "GameControl", "BorrarDatos")]),
            button(p + "/Confirm/Panel/No", "Keep", [200, -110], [320, 110],
                   [show(p + "/Confirm", False)]),
        ])], active=False)
    return node("Options", [full_rect()], [
        background(),
        node("Panel", panel([1300, 800]), [
            text("Title", "OPTIONS", 76, [0, 310], [1000, 100], GOLD),
            text("MusicLabel", "Music", 48, [-420, 180], [300, 70], PALE, "left"),
            music,
            text("SoundLabel", "Sound", 48, [-420, 40], [300, 70], PALE, "left"),
            slider("SoundSlider", [150, 40]),
            button(p + "/Panel/Erase", "Erase all data", [0, -130], [560, 110],
                   [show(p + "/Confirm", True)]),
            button(p + "/Panel/Back", "Back", [0, -290], [320, 110],
                   [show(p, False), show("Canvas/Home", True)]),
        ]),
        confirm,
    ], active=False)


def home():
    p = "Canvas/Home"
    go = lambda page: [show(p, False), show("Canvas/" + page, True)]
    return node("Home", [full_rect()], [
        background(),
        text("Title", "BANKSHOT", 150, [0, 330], [1400, 190], GOLD),
        button(p + "/Continue", "Continue", [0, 110], [520, 120],
               [bind("Transicion/Overlay", "Transicion", "AnimacionSalir"),
                bind("Main Camera", "GameControl", "CargarUltimoNivelJugado")], font=56),
        button(p + "/Levels", "Levels", [0, -40], [520, 120], [show(p, False)], font=56),
        button(p + "/Options", "Options", [0, -190], [520, 120], go("Options"), font=56),
        button(p + "/Statistics", "Statistics", [0, -340], [520, 120], go("Stats"), font=56),
        create(p + "/Create"),
        button(p + "/Shared", "Shared", [-700, -420], [320, 120], go("Shared"), font=56),
    ])


SHARED_ROWS = 6


def shared_levels():
    """The shared levels opened from links, newest first, each with medals of its own."""
    p = "Canvas/Shared"
    rows = []
    for i in range(1, SHARED_ROWS + 1):
        y = 300 - 110 * i
        rows.append(text("Row%d" % i, "", 44, [-150, y], [900, 90], WHITE, "left"))
        b = button(p + "/Play%d" % i, "Play", [520, y], [220, 96], [bind(p, "SharedLevelsList", "Play%d" % i)],
                   font=44)
        rows.append(b)
    return node("Shared", [full_rect(), {"type": "SharedLevelsList", "rows": [p + "/Row%d" % i for i in range(1, SHARED_ROWS + 1)],
                                         "playButtons": [p + "/Play%d" % i for i in range(1, SHARED_ROWS + 1)],
                                         "empty": p + "/Empty"}], [
        background(),
        text("Title", "Shared levels", 96, [0, 420], [1400, 130], GOLD),
        text("Empty", "Levels opened from links come here, with their own medals.", 44, [0, 100], [1500, 90]),
    ] + rows + [
        button(p + "/Back", "Back", [-760, 440], [260, 100], [show(p, False), show("Canvas/Home", True)]),
    ], active=False)


def create(path):
    """The level editor's entry, in the corner: the exit animation, then the editor."""
    b = button(path, "Create", [700, -420], [320, 120],
               [bind("Transicion/Overlay", "Transicion", "AnimacionSalir"),
                bind(path, "CargarEditor", "Cargar")], font=56)
    b["components"].append({"type": "CargarEditor"})
    return b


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
            node("Canvas", [{"type": "Canvas"}],
                 [level_select(), home(), options(), stats_panel("Canvas", "Stats", False),
                  shared_levels()]),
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
