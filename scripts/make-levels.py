#!/usr/bin/env python3
"""Writes the level scenes "Level 6" to "Level 30" from the table below, and the level list.

    python3 scripts/make-levels.py

Levels 1 to 5 are drawn by hand; the rest come from LEVELS, one row per level:
    (track, [features...])
where track is the distance from the start to the finish (the castle stands 11 m behind it) and a
feature is one of
    ("wait", z, x, pattern, tier, count)   waiting units: pattern "row", "line" (a chain along the
                                            track), "vee", "block"; tier 0 to 2
    ("zone", z, count, tier)                an enemy zone of `count` enemies of `tier` (0 to 3); its
                                            enemies replace the template's three (HARDER adds to the
                                            first zone of a level)
    ("ob", z, x, template)                  an obstacle or prop ("Obstacle Spikes", "Trampoline", ...)
    ("button", z, x, mover_z, mover_x)      a pressure plate that sets a moving prop going
The level list plays the slingshot levels at the places SLINGSHOT gives; every fifth entry of the
list (by its place, slingshot levels counted) is a boss level, whose crowd meets the castle's boss
alone instead of its defenders.
Run it again after changing the table; the generated scenes are committed with it.
"""
import json
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCENES = ROOT / "assets" / "scenes"
SEQUENCE = ROOT / "assets" / "templates" / "LevelSequence.json"
PROJECT = ROOT / "assets" / "project.json"

WAITING = {0: "WaitingUnit", 1: "TrackWaiting 1", 2: "TrackWaiting 2"}
ENEMY = {0: "ZoneEnemy", 1: "TrackEnemy 1", 2: "TrackEnemy 2", 3: "TrackEnemy 3"}
SIDE = 2.8  # obstacles at the edge of the track
# the slingshot levels by their place in the level list (counted from 1)
SLINGSHOT = {6: "Slingshot 1", 9: "Slingshot 2"}
TRACK_LEVELS = 30


def play_order():
    names, n = [], 1
    while n <= TRACK_LEVELS:
        place = len(names) + 1
        if place in SLINGSHOT:
            names.append(SLINGSHOT[place])
        else:
            names.append(f"Level {n}")
            n += 1
    return names


def is_boss(n):
    """Level n's place in the list is a multiple of five."""
    return (play_order().index(f"Level {n}") + 1) % 5 == 0

S = "Obstacle Spikes"
H = "Obstacle Hammer"
B = "Obstacle Barrier"
T = "Trampoline"
SP = "Prop Spinner"
TU = "Prop Turner"


def w(z, x, pattern, tier, count):
    return ("wait", z, x, pattern, tier, count)


def zone(z, count, tier):
    return ("zone", z, count, tier)


def ob(z, x, template):
    return ("ob", z, x, template)


def button(z, x, mover_z, mover_x):
    return ("button", z, x, mover_z, mover_x)


# The curve: tracks grow longer, zones grow from 3 to 9 enemies and from tier 1 to tier 3, waiting
# units come in larger groups of higher tiers, and obstacles thicken.
LEVELS = {
    6: (70, [w(12, 0, "row", 0, 3), ob(18, SIDE, S), w(22, -1.5, "line", 0, 3), zone(34, 4, 1),
             w(42, 1.4, "row", 1, 3), ob(50, 0, T), w(56, 0, "vee", 0, 4)]),
    7: (80, [w(12, -1.4, "row", 0, 4), ob(20, -SIDE, B), w(24, 1.4, "line", 1, 3), zone(36, 4, 1),
             w(44, 0, "block", 0, 4), ob(52, SIDE, SP), zone(60, 3, 2), w(66, -1.2, "row", 1, 3)]),
    8: (84, [w(12, 0, "vee", 0, 5), ob(20, SIDE, H), zone(30, 5, 1), w(38, -1.5, "line", 1, 4),
             button(44, 0, 58, -3.0), w(50, 1.5, "row", 1, 3), zone(62, 4, 2), w(70, 0, "row", 0, 3)]),
    9: (88, [w(12, 1.4, "row", 0, 4), ob(18, -SIDE, S), w(24, -1.4, "block", 0, 4), zone(36, 5, 2),
             ob(42, 0, T), w(48, 0, "line", 1, 4), ob(56, SIDE, TU), zone(64, 4, 2), w(72, -1.4, "row", 1, 3)]),
    10: (90, [w(12, 0, "block", 0, 4), w(20, -1.6, "row", 1, 3), ob(26, SIDE, B), zone(36, 5, 2),
              w(44, 1.5, "vee", 1, 4), w(52, -1.5, "line", 0, 4), zone(64, 5, 2), w(72, 0, "row", 2, 3)]),
    11: (92, [w(12, -1.4, "line", 0, 4), ob(18, SIDE, H), w(24, 1.4, "row", 1, 4), zone(34, 5, 2),
              w(42, 0, "vee", 1, 5), ob(50, -SIDE, S), zone(58, 5, 2), w(66, 1.4, "row", 1, 3),
              ob(74, 0, T), w(78, 0, "row", 0, 3)]),
    12: (96, [w(12, 0, "row", 1, 3), ob(18, -SIDE, SP), w(24, -1.5, "block", 0, 4), zone(34, 6, 2),
              button(40, 0, 54, 3.0), w(46, 1.5, "line", 1, 5), zone(60, 5, 2), w(68, -1.4, "vee", 1, 4),
              zone(80, 3, 3)]),
    13: (98, [w(12, 1.5, "vee", 0, 5), ob(20, -SIDE, B), w(26, -1.5, "row", 1, 4), zone(36, 6, 2),
              w(44, 0, "line", 1, 4), ob(50, SIDE, H), w(56, 1.4, "row", 2, 3), zone(66, 5, 2),
              w(74, -1.4, "block", 1, 4), zone(84, 3, 3)]),
    14: (100, [w(12, 0, "block", 1, 4), ob(18, SIDE, S), w(24, -1.4, "line", 0, 5), zone(34, 6, 2),
               ob(40, 0, T), w(46, 1.4, "vee", 1, 5), ob(54, -SIDE, TU), zone(62, 6, 2),
               w(70, 0, "row", 2, 3), zone(84, 4, 3)]),
    15: (100, [w(12, -1.4, "row", 1, 4), w(20, 1.4, "line", 1, 4), ob(26, -SIDE, H), zone(36, 6, 2),
               w(44, 0, "block", 1, 4), w(52, -1.5, "vee", 1, 5), zone(64, 6, 3), w(74, 1.4, "row", 2, 4)]),
    16: (104, [w(12, 0, "vee", 1, 5), ob(20, SIDE, B), w(26, -1.5, "row", 1, 4), zone(36, 6, 3),
               ob(42, -SIDE, S), w(48, 1.5, "line", 1, 5), zone(60, 6, 3), w(68, 0, "block", 2, 4),
               ob(76, SIDE, SP), zone(86, 4, 3)]),
    17: (106, [w(12, 1.4, "line", 1, 5), ob(18, -SIDE, H), w(24, -1.4, "block", 1, 4), zone(34, 7, 3),
               button(40, 0, 56, -3.0), w(46, 0, "vee", 1, 5), zone(60, 6, 3), w(68, 1.4, "row", 2, 4),
               ob(74, 0, T), zone(88, 4, 3)]),
    18: (108, [w(12, 0, "block", 1, 4), ob(18, SIDE, S), w(24, -1.5, "vee", 1, 5), zone(36, 7, 3),
               w(44, 1.5, "line", 2, 4), ob(52, -SIDE, B), zone(62, 6, 3), w(70, 0, "row", 2, 4),
               ob(78, SIDE, TU), zone(90, 4, 3)]),
    19: (110, [w(12, -1.4, "vee", 1, 5), ob(20, SIDE, SP), w(26, 1.4, "block", 1, 4), zone(36, 5, 3),
               w(44, 0, "block", 2, 6), ob(50, -SIDE, S), zone(60, 6, 3), w(68, -1.4, "row", 2, 4),
               ob(76, 0, T), w(80, 1.4, "row", 1, 3), zone(92, 4, 3)]),
    20: (108, [w(12, 0, "block", 1, 4), w(20, -1.5, "vee", 1, 5), ob(26, SIDE, B), zone(36, 7, 3),
               w(44, 1.5, "line", 2, 5), w(52, -1.4, "row", 2, 4), zone(64, 7, 3), w(74, 0, "block", 2, 4),
               zone(86, 4, 3)]),
}

# levels 21 to 30 follow the same build with more of everything: the enemies of their three zones grow
# by about one a level (a boss level's last zone stays at four), so that no level is a wall
ZONES_21_TO_30 = {21: (7, 7, 5), 22: (7, 7, 6), 23: (7, 7, 4), 24: (7, 8, 6), 25: (7, 8, 7),
                  26: (8, 8, 6), 27: (8, 8, 7), 28: (8, 9, 4), 29: (8, 9, 7), 30: (8, 9, 7)}
for n in range(21, 31):
    k = n - 20
    first, second, last = ZONES_21_TO_30[n]
    feats = [w(12, 0, "block", 1, 4), ob(18, SIDE if n % 2 else -SIDE, [S, H, B][n % 3]),
             w(24, -1.4 if n % 2 else 1.4, "vee", 2 if k > 4 else 1, 5), zone(36, first, 3),
             w(44, 1.4 if n % 2 else -1.4, "line", 2, 5), ob(50, 0, T),
             w(56, 0, "row", 2, 4), zone(66, second, 3), ob(72, -SIDE if n % 2 else SIDE, [SP, TU][n % 2])]
    if not is_boss(n):
        feats += [button(76, 0, 90, 3.0 if n % 2 else -3.0), w(80, -1.4, "block", 2, 4), zone(92, last, 3)]
        track = 112
    else:
        feats += [w(80, -1.4, "block", 2, 4), zone(90, last, 3)]
        track = 108
    LEVELS[n] = (track, feats)


# The slope of the first-try curve, tuned with `mergecrowd balance`: HARDER adds enemies to (or, below
# 0, takes them from) the first zone of a level, LAST to its last zone, on top of its row above. The
# boss level 18 gets fewer, since its boss waits at the castle. One enemy more or less can move a
# level's first-try rate a lot, and a level's result depends only on the levels before it: tune from
# the front.
HARDER = {10: 3, 11: 2, 12: 1, 14: 2, 15: 3, 16: 4, 18: -1, 20: 2, 21: 2, 22: 3, 23: 3, 24: 3, 25: 2, 26: 1, 28: 2, 29: -1, 30: 1}


LAST = {19: 2, 20: 2, 21: 2, 23: 1, 27: 1, 28: 1, 29: 2}


def harder(n, features):
    out = list(features)
    zones = [i for i, f in enumerate(out) if f[0] == "zone"]
    if not zones:
        return out
    for i, extra in ((zones[0], HARDER.get(n, 0)), (zones[-1], LAST.get(n, 0))):
        if extra:
            out[i] = zone(out[i][1], out[i][2] + extra, out[i][3])
    return out


def rounded(v):
    return round(v, 2)


def pattern_offsets(pattern, count):
    if pattern == "row":
        return [((i - (count - 1) / 2) * 0.7, 0) for i in range(count)]
    if pattern == "line":
        return [(0, i * 0.9) for i in range(count)]
    if pattern == "vee":
        out = [(0, 0)]
        for i in range(1, count):
            side = 1 if i % 2 else -1
            step = (i + 1) // 2
            out.append((side * 0.6 * step, 0.6 * step))
        return out
    if pattern == "block":
        return [((i % 2 - 0.5) * 0.7, (i // 2) * 0.7) for i in range(count)]
    raise ValueError(pattern)


def zone_positions(count):
    per_row = 3 if count <= 6 else 4
    out = []
    for i in range(count):
        row, col = divmod(i, per_row)
        in_row = min(per_row, count - row * per_row)
        out.append(((col - (in_row - 1) / 2) * 1.2, row * 1.1))
    return out


def level_scene(n, track, features, boss):
    finish = track
    castle = finish + 11
    base_overrides = [
        {"path": "Track", "scale": [1, 1, castle + 24]},
        {"path": "Finish", "position": [0, 1, finish]},
        {"path": "Castle", "position": [0, 0, castle]},
        {"path": "Track/Grass", "components": [{"type": "MeshRenderer", "materials": [f"Level {(n - 1) % 5 + 1} Grass"]}]},
    ]
    if boss:
        base_overrides.append({"path": "CharacterManager",
                               "components": [{"type": "CharacterManager", "boss": {"ref": "boss"}}]})
    objects = [{"template": "LevelBase", "overrides": base_overrides}]
    letters = iter("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
    zones = iter("ABCDEFGHIJ")
    movers = 0
    for f in features:
        kind = f[0]
        if kind == "wait":
            _, z, x, pattern, tier, count = f
            name = f"Waiting {next(letters)}"
            children = [{"template": WAITING[tier if i == 0 else max(0, tier - 1)],
                         "position": [rounded(dx), 0, rounded(dz)], "name": f"{name} {i}"}
                        for i, (dx, dz) in enumerate(pattern_offsets(pattern, count))]
            objects.append({"name": name, "position": [x, 0, z], "children": children})
        elif kind == "zone":
            _, z, count, tier = f
            enemies = [{"template": ENEMY[tier], "name": f"Enemy {i}", "position": [rounded(dx), 0, rounded(dz)]}
                       for i, (dx, dz) in enumerate(zone_positions(count))]
            objects.append({"template": "EnemyZone", "name": f"Zone {next(zones)}", "position": [0, 0, z],
                            "overrides": [{"path": "Enemies", "childrenMode": "replace", "children": enemies},
                                          {"path": "Detector", "children": [{"template": "TrackZoneMark"}]}]})
        elif kind == "ob":
            _, z, x, template = f
            objects.append({"template": template, "position": [x, 0, z]})
        elif kind == "button":
            _, z, x, mz, mx = f
            movers += 1
            mover_id = f"mover{movers}"
            objects.append({"template": "PhysicButton", "position": [x, 0, z],
                            "overrides": [{"path": "", "components": [{"type": "PhysicButton", "buttonActions": [
                                {"target": {"ref": mover_id}, "method": "SetActive", "arg": True}]}]}]})
            objects.append({"id": mover_id, "template": "Prop Mover", "name": f"Mover {movers}", "active": False,
                            "position": [mx, 0, mz]})
    if boss:
        objects.append({"template": "Boss", "id": "boss", "position": [0, 0, castle - 5]})
    zone_total = sum(f[2] for f in features if f[0] == "zone")
    wait_total = sum(f[5] for f in features if f[0] == "wait")
    comment = (f"Generated by scripts/make-levels.py: {'a boss level, ' if boss else ''}"
               f"{wait_total} waiting units, {zone_total} enemies in "
               f"{sum(1 for f in features if f[0] == 'zone')} zones, a {finish} m run.")
    return {"comment": comment, "objects": objects}


def main():
    for n, (track, features) in sorted(LEVELS.items()):
        scene = level_scene(n, track, harder(n, features), is_boss(n))
        (SCENES / f"Level {n}.json").write_text(json.dumps(scene, indent=1) + "\n")
    names = play_order()
    text = SEQUENCE.read_text()
    match = re.search(r'"sceneNames": (\[[^\]]*\])', text)
    SEQUENCE.write_text(text[:match.start(1)] + json.dumps(names) + text[match.end(1):])
    # only the build list's line changes in project.json; new levels go at its end, so that the build
    # indices of the scenes already there stay as they are
    text = PROJECT.read_text()
    match = re.search(r'"scenes": (\[[^\]]*\])', text)
    build = json.loads(match.group(1))
    build += [name for name in names if name not in build]
    PROJECT.write_text(text[:match.start(1)] + json.dumps(build) + text[match.end(1):])
    print(f"wrote Level 6 to Level {max(LEVELS)}, the level list and the build list")


if __name__ == "__main__":
    main()
