#!/usr/bin/python3
"""Designs the levels by simulation: layout candidates played by all three pilots, ranked
against the goal table.

    tools/design_levels.py screen  [--level 1|2] [--rounds N] [--seed S] [--jobs J] [--only NAME,...]
    tools/design_levels.py measure [--rounds N] [--seed S] [--jobs J] [--candidate NAME1,NAME2]
    tools/design_levels.py list

A candidate is the layout table of one level in tools/make_levels.py with a few entries changed
(candidates() below: the stretch of the level, the towers of each team, the crates by blue's
pads, the trees, the health tower's place). For
each one the tool writes the level with make_levels.build into a scratch copy of assets/ (the
other files linked, not copied), plays it with `bricksiege simulate --assets` for the novice, the
expert (autoplay) and the idle pilot, and prints the goal table and the score: how far the
figures lie outside the goals (0 when every goal is met). The rules and numbers are untouched:
only the level file changes.

`screen` plays every candidate of a level with few rounds and prints them best first; level 2's
goals are relative to level 1, so it is ranked against the level-1 figures of the candidate in
LEVEL1_FOR_SCREENING (or the committed level 1). `measure` plays the committed levels (or the
two named candidates) with many rounds and prints the goal table for docs/simulation.md. Once a
candidate is picked, copy its changes into LEVELS in tools/make_levels.py and run that script.

Needs the release build (build/release/bricksiege; --binary to use another).
"""
import argparse
import copy
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
import make_levels  # noqa: E402

PILOTS = ("novice", "autoplay", "idle")


def stretched(table, fz, keep=0.0):
    """The level's table with every place moved fz times as far along z from the band |z| <= keep
    (which stays as it is: level 2's river and its bridges): the bases move apart, ground pieces
    and fall zones grow with their edges, widths across z stay."""
    if fz == 1:
        return table
    t = copy.deepcopy(table)

    def f(z):
        return round(z if abs(z) <= keep else math.copysign(keep + (abs(z) - keep) * fz, z), 2)

    def box(z, size):
        lo, hi = f(z - size / 2), f(z + size / 2)
        return round((lo + hi) / 2, 2), round(hi - lo, 2)

    t["bases"] = {k: (x, f(z), yaw) for k, (x, z, yaw) in t["bases"].items()}
    t["ground"] = [(n, x) + box(z, sz)[:1] + (sx,) + box(z, sz)[1:] for n, x, z, sx, sz in t["ground"]]
    t["fall"] = [(n, x) + box(z, sz)[:1] + (sx,) + box(z, sz)[1:] for n, x, z, sx, sz in t["fall"]]
    t["roads"] = {k: ((x,) + box(z, length) + (True,)) if along_z else (x, f(z), length, False)
                  for k, (x, z, length, along_z) in t["roads"].items()}
    t["obstacles"] = [(x, f(z), yaw) for x, z, yaw in t["obstacles"]]
    t["trees"] = [(x, f(z)) for x, z in t["trees"]]
    t["health"] = (t["health"][0], f(t["health"][1]))
    t["decor"] = [(n, kind, (p[0], p[1], f(p[2])), scale, col) for n, kind, p, scale, col in t["decor"]]
    return t


def towers_of(table, team):
    """World (x, z) of a team's towers and stands in this table."""
    push, spread = table.get("towers", {}).get(team, (0, 1))
    base = table["bases"][team]
    return {oid: make_levels.local_to_world(base, p) for oid, p in make_levels.tower_places(push, spread).items()}


def problems(table):
    """What keeps a candidate from being a level: a tower or stand off the ground or in a fall
    zone, or too near a crate, tree, the health tower or another team's tower."""
    out = []
    solid = [(x, z, "crate") for x, z, _ in table["obstacles"]] + [(x, z, "tree") for x, z in table["trees"]]
    solid.append((table["health"][0], table["health"][1], "health tower"))
    placed = []
    for team in table["bases"]:
        for oid, (x, z) in towers_of(table, team).items():
            margin = 1.6
            if not any(abs(x - gx) <= sx / 2 - margin and abs(z - gz) <= sz / 2 - margin
                       for _, gx, gz, sx, sz in table["ground"]):
                out.append("%s %s off the ground" % (team, oid))
            if any(abs(x - fx) <= sx / 2 + 1 and abs(z - fz) <= sz / 2 + 1 for _, fx, fz, sx, sz in table["fall"]):
                out.append("%s %s by a fall zone" % (team, oid))
            for sx, sz, what in solid:
                if math.hypot(x - sx, z - sz) < 2.4:
                    out.append("%s %s on a %s" % (team, oid, what))
            if oid[0] == "t":
                placed.append((team, x, z))
    for i, (ta, xa, za) in enumerate(placed):
        for tb, xb, zb in placed[i + 1:]:
            if ta != tb and math.hypot(xa - xb, za - zb) < 3:
                out.append("%s and %s towers meet" % (ta, tb))
    return out


# Crates in the blue base's frame (local x, z; +z towards the middle), between its pads and its
# towers: a loaded worker that walks straight home trips on them. The worker starts at (0, 3.3),
# the pads are at (-2.1, 1.4) (sword) and (2.1, 1.4) (ring).
CORRIDORS = {
    "none": [],
    "mid": [(0, 5.8)],
    "midLow": [(0, 5.4)],
    "left": [(-2.7, 4.6)],
    "right": [(2.7, 4.6)],
    "rightIn": [(2.2, 4.9)],
    "pair": [(-2.7, 4.6), (2.7, 4.6)],
    "rightMid": [(2.7, 4.6), (0, 5.8)],
}

# The crates of each level that stand away from the bases (the last one in each table is the
# crate before blue's pads, which the candidates replace).
SHARED_CRATES = {1: 4, 2: 6}


def candidates():
    """Candidates: name -> (level, changes). A change replaces an entry of the level's table in
    tools/make_levels.py ("towers", "trees", "health", ...); "stretch" then moves its places along
    z (stretched above) and "blueCrates" puts crates in the blue base's frame. The candidates are
    the neighbours of the levels as committed, which hold the pick of the last search (the search
    itself is in docs/simulation.md): another crate by blue's pads, green's and blue's towers a
    metre nearer or further, the level a tenth longer or shorter."""
    c = {}
    for level in (1, 2):
        table = make_levels.LEVELS[level]
        crates = table["obstacles"][:SHARED_CRATES[level]]
        towers = table["towers"]
        c["L%d-as-is" % level] = (level, {})
        for name, places in CORRIDORS.items():
            c["L%d-crates-%s" % (level, name)] = (level, {"obstacles": crates, "blueCrates": places})
        for team in ("blue", "green"):
            for step in (-1, 1):
                push, spread = towers[team]
                moved = dict(towers, **{team: (push + step, spread)})
                c["L%d-%s%+d" % (level, team, step)] = (level, {"towers": moved})
        for fz in (0.9, 1.1):
            c["L%d-stretch%.1f" % (level, fz)] = (level, {"stretch": fz})
    return c


def apply(level, changes):
    """The level's table with a candidate's changes: entries replaced first (in the level's own
    places), then the stretch, then the crates put in the blue base's frame."""
    table = copy.deepcopy(make_levels.LEVELS[level])
    for key, value in changes.items():
        if key not in ("stretch", "blueCrates"):
            table[key] = copy.deepcopy(value)
    # Level 2's river and bridges (|z| <= 2) stay as they are; level 1 stretches from its middle.
    table = stretched(table, changes.get("stretch", 1), 2.0 if level == 2 else 0.0)
    base = table["bases"]["blue"]
    for lx, lz in changes.get("blueCrates", []):
        x, z = make_levels.local_to_world(base, (lx, lz))
        table["obstacles"] = list(table["obstacles"]) + [(round(x, 2), round(z, 2), base[2])]
    return table


def scratch_assets(levels):
    """A folder with assets/'s files linked and levels/N.json written from `levels` (level -> table)."""
    root = tempfile.mkdtemp(prefix="bricksiege-design-")
    assets = os.path.join(SOURCE, "assets")
    for name in os.listdir(assets):
        if name != "levels":
            os.symlink(os.path.join(assets, name), os.path.join(root, name))
    os.makedirs(os.path.join(root, "levels"))
    saved = copy.deepcopy(make_levels.LEVELS)
    try:
        for n in (1, 2):
            make_levels.LEVELS[n] = levels.get(n, saved[n])
            with open(os.path.join(root, "levels", "%d.json" % n), "w", encoding="utf-8") as f:
                f.write(make_levels.dump(make_levels.build(n)) + "\n")
    finally:
        make_levels.LEVELS.clear()
        make_levels.LEVELS.update(saved)
    return root


def simulate(binary, assets, level, pilot, rounds, seed, jobs):
    out = tempfile.mkdtemp(prefix="bricksiege-rounds-")
    try:
        cmd = [binary, "simulate", "--matches", str(rounds), "--level", str(level), "--pilot", pilot,
               "--seed", str(seed), "--jobs", str(jobs), "--out", out]
        if assets:
            cmd += ["--assets", assets]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(out, "matches.jsonl"), encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]
    finally:
        shutil.rmtree(out, ignore_errors=True)


def figures(by_pilot):
    """The goal table's figures of one level from its rounds per pilot."""
    f = {}
    for pilot, rounds in by_pilot.items():
        n = len(rounds)
        wins = [r for r in rounds if r["outcome"] == "win"]
        f[pilot] = {
            "rounds": n,
            "winRate": 100.0 * len(wins) / n if n else 0.0,
            "median": statistics.median(r["matchSeconds"] for r in rounds) if n else 0.0,
            "undecided": sum(r["outcome"] in ("stalemate", "error") for r in rounds),
            "neverHit": 100.0 * sum(r["firstCoreHit"]["blue"] is None for r in wins) / len(wins) if wins else 0.0,
            "water": sum(r.get("cause") == "water" for r in rounds),
        }
    return f


def misses(level, f, level1=None):
    """Each goal's shortfall, in units of its own scale (10 points of a rate, 5 s of a length);
    0 where the goal is met."""
    nov, exp, idle = f["novice"], f["autoplay"], f["idle"]
    m = {}
    if level == 1:
        m["novice wins 40-65 %"] = max(0, 40 - nov["winRate"], nov["winRate"] - 65) / 10
        m["expert wins >= 85 %"] = max(0, 85 - exp["winRate"]) / 10
        m["idle median >= 40 s"] = max(0, 40 - idle["median"]) / 5
        m["never hit <= 60 %"] = max(0, exp["neverHit"] - 60) / 10
    else:
        # At least 10 points below level 1, but a harder level, not a broken one: within 35
        # points of level 1 for the novice and 30 for the expert.
        ref = level1 or {}
        rn, re = ref.get("novice", 100), ref.get("autoplay", 100)
        m["novice 10 below level 1"] = max(0, nov["winRate"] - (rn - 10), (rn - 35) - nov["winRate"]) / 10
        m["expert 10 below level 1"] = max(0, exp["winRate"] - (re - 10), (re - 30) - exp["winRate"]) / 10
        m["idle median >= 30 s"] = max(0, 30 - idle["median"]) / 5
        m["never hit <= 50 %"] = max(0, exp["neverHit"] - 50) / 10
    m["idle loses every round"] = idle["winRate"] * idle["rounds"] / 100
    m["expert median 35-75 s"] = max(0, 35 - exp["median"], exp["median"] - 75) / 5
    m["undecided 0"] = sum(p["undecided"] for p in f.values())
    # A layout the expert cannot play (a walk it cannot make) is broken, whatever else it meets.
    m["expert can play"] = 10.0 if exp["winRate"] < 20 else 0.0
    return m


def row(name, f, m):
    nov, exp, idle = f["novice"], f["autoplay"], f["idle"]
    return ("%-28s %6.2f | novice %5.1f%% | expert %5.1f%% med %5.1f s never hit %5.1f%% | idle %5.1f%% "
            "med %5.1f s | undecided %d | water %d" % (
                name, sum(m.values()), nov["winRate"], exp["winRate"], exp["median"], exp["neverHit"],
                idle["winRate"], idle["median"], sum(p["undecided"] for p in f.values()), nov["water"]))


def play(binary, level, table, rounds, seed, jobs):
    assets = scratch_assets({level: table}) if table is not None else None
    try:
        return figures({p: simulate(binary, assets, level, p, rounds, seed, jobs) for p in PILOTS})
    finally:
        if assets:
            shutil.rmtree(assets, ignore_errors=True)


# The level-1 figures level-2 candidates are ranked against while screening (None: the committed
# level 1).
LEVEL1_FOR_SCREENING = None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("command", choices=("screen", "measure", "list"))
    ap.add_argument("--level", type=int, choices=(1, 2), default=1)
    ap.add_argument("--rounds", type=int, default=0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--only", default="")
    ap.add_argument("--candidate", default="")
    ap.add_argument("--binary", default=os.path.join(SOURCE, "build", "release", "bricksiege"))
    args = ap.parse_args()
    all_candidates = candidates()
    if args.command == "list":
        for name, (level, changes) in all_candidates.items():
            print(name, level, json.dumps(changes))
        return 0
    if args.command == "screen":
        rounds = args.rounds or 60
        names = [n for n in args.only.split(",") if n] or [n for n, (lv, _) in all_candidates.items() if lv == args.level]
        level1 = None
        if args.level == 2:
            ref = all_candidates.get(LEVEL1_FOR_SCREENING) if LEVEL1_FOR_SCREENING else None
            f1 = play(args.binary, 1, apply(1, ref[1]) if ref else None, rounds, args.seed, args.jobs)
            level1 = {p: f1[p]["winRate"] for p in PILOTS}
            print("level 1 for reference:", json.dumps(level1))
        results = []
        for name in names:
            level, changes = all_candidates[name]
            trouble = problems(apply(level, changes))
            if trouble:
                print("%-28s left out: %s" % (name, "; ".join(trouble[:3])), flush=True)
                continue
            f = play(args.binary, level, apply(level, changes), rounds, args.seed, args.jobs)
            m = misses(level, f, level1)
            results.append((sum(m.values()), name, f, m))
            print(row(name, f, m), flush=True)
        print("\nbest first (%d rounds per pilot, seeds %d to %d):" % (rounds, args.seed, args.seed + rounds - 1))
        for _, name, f, m in sorted(results, key=lambda r: r[0]):
            print(row(name, f, m))
        return 0
    # measure
    rounds = args.rounds or 2000
    picked = [n for n in args.candidate.split(",") if n]
    tables = {}
    for name in picked:
        level, changes = all_candidates[name]
        tables[level] = apply(level, changes)
    assets = scratch_assets(tables) if tables else None
    try:
        out = {}
        for level in (1, 2):
            out[level] = figures({p: simulate(args.binary, assets, level, p, rounds, args.seed, args.jobs)
                                  for p in PILOTS})
        m1 = misses(1, out[1])
        m2 = misses(2, out[2], {p: out[1][p]["winRate"] for p in PILOTS})
        print(json.dumps({"rounds": rounds, "seeds": [args.seed, args.seed + rounds - 1], "level1": out[1],
                          "level2": out[2], "misses1": m1, "misses2": m2}, indent=1))
        print(row("level 1", out[1], m1))
        print(row("level 2", out[2], m2))
    finally:
        if assets:
            shutil.rmtree(assets, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
