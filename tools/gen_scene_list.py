#!/usr/bin/env python3
"""Writes the game's entries of content/scenes.json: build index 0 the loader, 1-80 the levels,
81 the statistics screen after the last level, and the main menu (loaded by name) at 82.
Entries at other indices (test levels, the demo) are kept as they are.

A designed level, content/levels/levelNN.json (written by tools/gen_levels.py), takes its own
index once its solution, content/solutions/levelNN.json, is stored beside it (so every listed
level is one that bankshot check proves); the others take the test levels in turn.
Run from anywhere: python3 tools/gen_scene_list.py [--check]
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LIST = ROOT / "content" / "scenes.json"

STAND_INS = ["levels/test_direct.json", "levels/test_bank.json", "levels/test_multi.json",
             "levels/test_ammo.json", "levels/test_patrol.json"]
OURS = range(0, 83)


def level_file(n):
    designed = "levels/level%02d.json" % n
    solved = ROOT / "content" / "solutions" / ("level%02d.json" % n)
    if (ROOT / "content" / designed).exists() and solved.exists():
        return designed
    return STAND_INS[(n - 1) % len(STAND_INS)]


def game_entries():
    yield {"index": 0, "name": "Loader", "file": "scenes/loader.json"}
    for n in range(1, 81):
        yield {"index": n, "name": "Level%d" % n, "file": level_file(n)}
    yield {"index": 81, "name": "FinalStats", "file": "scenes/final_stats.json"}
    yield {"index": 82, "name": "MainMenu", "file": "scenes/main_menu.json"}


def main():
    others = [e for e in json.loads(LIST.read_text()) if e["index"] not in OURS]
    entries = sorted(list(game_entries()) + others, key=lambda e: e["index"])
    out = "[\n" + ",\n".join("  " + json.dumps(e) for e in entries) + "\n]\n"
    if "--check" in sys.argv[1:]:
        if LIST.read_text() != out:
            print("out of date (run tools/gen_scene_list.py): %s" % LIST, file=sys.stderr)
            return 1
        return 0
    LIST.write_text(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
