#!/usr/bin/env python3
"""Writes assets/levels/1.json and 2.json from the layout tables below.

The levels only place templates (base, obstacle) and a handful of one-off objects; everything a
team's corner holds lives in assets/templates/base.json. Edit the tables here, run the script,
commit both the script and its output:  python3 tools/make_levels.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "levels")
BASE_TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates", "base.json")

# Team look. Colour alone is not enough (blue/purple and green/yellow are easy to confuse), so each
# team also has its own emblem shape, used on the base banner, the worker's hat and soldiers' helmets.
TEAMS = {
    "blue":   {"name": "Blue",   "midMan": "Player", "color": "#2e6be6", "emblem": "Cone",     "enemy": "green"},
    "green":  {"name": "Green",  "midMan": "Green",  "color": "#2fae4e", "emblem": "Box",      "enemy": "blue"},
    "yellow": {"name": "Yellow", "midMan": "Yellow", "color": "#f2c230", "emblem": "Sphere",   "enemy": "purple"},
    "purple": {"name": "Purple", "midMan": "Purple", "color": "#9a4fd6", "emblem": "HexPrism", "enemy": "yellow"},
}
GRASS, EARTH, ROAD, STONE, WATER = "#7cc46a", "#8a6a4a", "#dcc48e", "#d8d2c4", "#4aa3d8"
# Roads in the match manager's order: (field prefix, from team, to team).
ROADS = [("playerToPurple", "blue", "purple"), ("playerToGreen", "blue", "green"),
         ("purpleToPlayer", "purple", "blue"), ("purpleToYellow", "purple", "yellow"),
         ("yellowToPurple", "yellow", "purple"), ("yellowToGreen", "yellow", "green"),
         ("greenToYellow", "green", "yellow"), ("greenToPlayer", "green", "blue")]

LEVELS = {
    1: {
        "name": "Level 1",
        "note": "A long meadow: four corners, a ring road along the edge, the health tower in the middle. Green's towers stand "
                "far out towards the middle; a crate stands between blue's pads and its towers.",
        # team: (x, z, yaw) of the base
        "bases": {"blue": (-14, -26.6, 45), "green": (-14, 26.6, 135), "yellow": (14, 26.6, -135), "purple": (14, -26.6, -45)},
        # walkable ground pieces: (name, centre x, centre z, size x, size z)
        "ground": [("Meadow", 0, 0, 40, 76)],
        # fall zones (name, centre x, centre z, size x, size z)
        "fall": [("North edge", 0, 40.85, 48, 5.7), ("South edge", 0, -40.85, 48, 5.7),
                 ("East edge", 21.5, 0, 3, 91.2), ("West edge", -21.5, 0, 3, 91.2)],
        # road strips: field prefix -> (centre x, centre z, length, along z?)
        "roads": {"playerToPurple": (-5.25, -33.25, 10.5, False), "purpleToPlayer": (5.25, -33.25, 10.5, False),
                  "purpleToYellow": (17.5, -9.97, 19.95, True), "yellowToPurple": (17.5, 9.97, 19.95, True),
                  "yellowToGreen": (5.25, 33.25, 10.5, False), "greenToYellow": (-5.25, 33.25, 10.5, False),
                  "greenToPlayer": (-17.5, 9.97, 19.95, True), "playerToGreen": (-17.5, -9.97, 19.95, True)},
        "obstacles": [(-5.5, -10.45, 45), (5.5, 10.45, 45), (-5.5, 10.45, 20), (5.5, -10.45, 70), (-9.9, -22.5, 45)],
        "trees": [(-18.7, -35.53), (18.7, -35.53), (-18.7, 35.53), (18.7, 35.53), (-9, 0.95), (9, -0.95), (4.5, 0.95),
                  (-4.5, -0.95)],
        "health": (0, 0),
        # team: (push, spread) of its towers and their stands: metres further towards the middle than the
        # base template has them, and how many times as wide apart
        "towers": {"blue": (3, 1.15), "green": (10, 1)},
        "decor": [("Plaza", "Cylinder", (0, 0.02, 0), (6.5, 0.04, 6.5), STONE),
                  ("Plaza cross", "Box", (0, 0.05, 0), (0.5, 0.03, 4.0), "#c94a4a"),
                  ("Plaza cross", "Box", (0, 0.05, 0), (4.0, 0.03, 0.5), "#c94a4a")],
    },
    2: {
        "name": "Level 2",
        "note": "Two long banks split by a river: a wide ford on the west, where blue and green meet, a bridge in the middle where "
                "the health tower rises, and one on the east. A crate stands between blue's melee pad and its towers.",
        "bases": {"blue": (-12, -24.1, 15), "purple": (12, -24.1, -15), "green": (-12, 24.1, 165), "yellow": (12, 24.1, -165)},
        "ground": [("South bank", 0, -16.3, 38, 28.6), ("North bank", 0, 16.3, 38, 28.6),
                   ("West ford", -13, 0, 12, 4), ("Middle bridge", 0, 0, 5, 4), ("East bridge", 17.5, 0, 3, 4)],
        "fall": [("North edge", 0, 32.55, 44, 3.9), ("South edge", 0, -32.55, 44, 3.9),
                 ("East edge", 20.5, 0, 3, 69), ("West edge", -20.5, 0, 3, 69),
                 ("River west", -4.75, 0, 3.9, 3.4), ("River east", 9.25, 0, 12.7, 3.4)],
        "roads": {"playerToPurple": (-4.2, -24.62, 8.4, False), "purpleToPlayer": (4.2, -24.62, 8.4, False),
                  "purpleToYellow": (17.5, -7.5, 15, True), "yellowToPurple": (17.5, 7.5, 15, True),
                  "yellowToGreen": (4.2, 24.62, 8.4, False), "greenToYellow": (-4.2, 24.62, 8.4, False),
                  "greenToPlayer": (-17.5, 7.5, 15, True), "playerToGreen": (-17.5, -7.5, 15, True)},
        "obstacles": [(-6, -5.9, 30), (6, -5.9, 60), (-6, 5.9, 15), (6, 5.9, 45), (0, -11.1, 0), (0, 11.1, 0),
                      (-13.42, -18.96, 15)],
        "trees": [(-18, -29.3), (18, -29.3), (-18, 29.3), (18, 29.3), (9, -3.3), (13, 3.3), (-4.5, 3.3), (-4.5, -3.3)],
        "health": (0, 0),
        "towers": {"blue": (3, 1.15), "green": (4, 1)},
        "decor": [("River", "Box", (0, -0.9, 0), (38, 0.2, 4), WATER),
                  ("Rail", "Box", (-2.45, 0.25, 0), (0.1, 0.5, 4), "#8a5a33"),
                  ("Rail", "Box", (2.45, 0.25, 0), (0.1, 0.5, 4), "#8a5a33")],
    },
}


def mat(name, color):
    return {"name": name, "color": color}


def mesh(kind, color, name="paint", shadow=True):
    c = {"type": "MeshRenderer", "mesh": kind, "material": mat(name, color)}
    if not shadow:
        c["castShadow"] = False
    return c


def local_to_world(base, local):
    x, z, yaw = base
    r = math.radians(yaw)
    lx, lz = local
    return (x + lx * math.cos(r) + lz * math.sin(r), z - lx * math.sin(r) + lz * math.cos(r))


def world_to_local(base, world):
    x, z, yaw = base
    r = math.radians(yaw)
    dx, dz = world[0] - x, world[1] - z
    return (dx * math.cos(r) - dz * math.sin(r), dx * math.sin(r) + dz * math.cos(r))


# The core's place in the base template, and how far before it (towards the attackers) the
# middle of the attackers' gathering patch lies.
CORE_LOCAL = (0, -1.2)
GATE_LEAD = 0.55


def gate_local(team, level):
    """Local place of a fighting base's gate. Soldiers attacking the base stop within their reach
    of a point drawn in a patch beside the gate (x from 0 to +1, z from -1 to +1 in world axes),
    and projectiles are sent at the gate itself. The patch is centred GATE_LEAD before the core,
    on the line from the core towards the attacking base, so that melee attackers stand just
    clear of the pedestal with the core's ground box under their blades, and a projectile sent
    at the gate lands inside that box."""
    base = level["bases"][team]
    enemy = level["bases"][TEAMS[team]["enemy"]]
    cx, cz = local_to_world(base, CORE_LOCAL)
    ex, ez = local_to_world(enemy, CORE_LOCAL)
    d = math.hypot(ex - cx, ez - cz)
    gx = cx + GATE_LEAD * (ex - cx) / d - 0.5
    gz = cz + GATE_LEAD * (ez - cz) / d
    lx, lz = world_to_local(base, (gx, gz))
    return [round(lx, 3), 0, round(lz, 3)]


def look_rotation(frm, to):
    dx, dy, dz = (to[i] - frm[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 1), round(yaw, 1), 0]


def r2(v):
    return [round(a, 2) for a in v]


# How far a team's health stand lies from the health tower's middle along each axis, on its side.
HEALTH_STAND_OFFSET = 1.15

def tower_ring():
    """Local (x, z) of the template's towers t0..t5 and stands s0..s5, by id."""
    with open(BASE_TEMPLATE, encoding="utf-8") as f:
        root = json.load(f)["root"]
    places = {}

    def walk(o):
        oid = o.get("id", "")
        if len(oid) == 2 and oid[0] in "ts" and oid[1].isdigit():
            places[oid] = (o["position"][0], o["position"][2])
        for c in o.get("children", []):
            walk(c)

    walk(root)
    return places


def tower_places(push, spread):
    """Local (x, z) by id of a team's towers and their stands, the towers moved `push` metres further
    towards the middle (local +z) and spread `spread` times as wide (local x) as the template has
    them; each stand keeps its place beside its own tower."""
    ring = tower_ring()
    out = {}
    for k in range(6):
        tx, tz = ring["t%d" % k]
        sx, sz = ring["s%d" % k]
        nx, nz = tx * spread, tz + push
        out["t%d" % k] = (nx, nz)
        out["s%d" % k] = (nx + sx - tx, nz + sz - tz)
    return out


def tower_overrides(push, spread):
    """The overrides that put a team's towers and stands where tower_places has them; none for
    (0, 1), the template's own places."""
    if push == 0 and spread == 1:
        return {}
    return {oid + ":position": [round(x, 3), 0, round(z, 3)] for oid, (x, z) in sorted(tower_places(push, spread).items())}


def base_placement(team, level):
    t = TEAMS[team]
    enemy = t["enemy"]
    w = {
        "name": t["name"] + " base",
        "platform:MeshRenderer.material": mat(team, t["color"]),
        "emblem:MeshRenderer.mesh": t["emblem"],
        "emblem:MeshRenderer.material": mat(team, t["color"]),
        "worker:name": t["name"] + " worker",
        "worker:AIManager.midMan": t["midMan"],
        "worker:AIManager.enemyBase": enemy + "/gate",
        "worker:AIManager.enemyBaseLookAtPos": enemy + "/lookAt",
        "worker:AIManager.HPTower": "hpTower",
        "worker:AIManager.HPTowerPos": "hpStand" + t["name"],
        "worker:AIManager.grounds": ["ground%d" % i for i in range(len(level["ground"]))],
        "worker/body:MeshRenderer.material": mat(team, t["color"]),
        "worker/hat:MeshRenderer.mesh": t["emblem"],
        "worker/hat:MeshRenderer.material": mat(team, t["color"]),
    }
    if team in ("blue", "green"):
        w["core:tag"] = team + "Diamond"
        w["gate:position"] = gate_local(team, level)
        w["worker:AIManager.meleeCreep"] = team + "Melee"
        w["worker:AIManager.rangedCreep"] = team + "Ranged"
    if team == "blue":
        # The player's worker is pushed by its motor, so it is a moving body; its towers are the
        # ones its tower search may find.
        w["worker:Rigidbody.isKinematic"] = False
        for k in range(6):
            w["t%d:tag" % k] = "myTower"
    w.update(tower_overrides(*level.get("towers", {}).get(team, (0, 1))))
    x, z, yaw = level["bases"][team]
    return {"template": "base", "id": team, "position": [x, 0, z], "rotation": [0, yaw, 0], "with": w}


def build(n):
    L = LEVELS[n]
    children = []
    # Backdrop: the arena floats over open water.
    children.append({"name": "Sea", "position": [0, -4, 0], "scale": [220, 1, 220],
                     "components": [mesh("Plane", WATER, "water", False)]})
    ground = []
    for i, (name, x, z, sx, sz) in enumerate(L["ground"]):
        ground.append({"name": name, "id": "ground%d" % i, "position": [x, -0.5, z], "scale": [sx, 1, sz],
                       "components": [{"type": "MeshCollider", "mesh": "Box", "walkable": True}, mesh("Box", GRASS, "grass", False)]})
        ground.append({"name": name + " cliff", "position": [x, -2.5, z], "scale": [sx - 0.3, 3, sz - 0.3],
                       "components": [mesh("Box", EARTH, "earth", False)]})
    children.append({"name": "Ground", "note": "Walkable pieces; the cliffs under them are only looks.", "children": ground})
    fall = [{"name": name, "tag": "zemin", "position": [x, 0.5, z],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [sx, 4, sz]}]}
            for (name, x, z, sx, sz) in L["fall"]]
    children.append({"name": "Fall zones", "note": "Stepping in here drops the player's worker off the arena.", "children": fall})
    decor = [{"name": name, "position": list(p), "scale": list(s), "components": [mesh(kind, col, "decor", False)]}
             for (name, kind, p, s, col) in L["decor"]]
    children.append({"name": "Decor", "children": decor})

    roads, points = [], []
    for field, frm, to in ROADS:
        x, z, length, along_z = L["roads"][field]
        # Road strips run along their local x axis (the match manager shortens and lengthens them by
        # their x scale), so strips along z are turned a quarter.
        roads.append({"name": "%s road" % field, "id": field + "Road", "position": [x, 0.02, z],
                      "rotation": [0, 90 if along_z else 0, 0], "scale": [length, 0.04, 2.2],
                      "components": [mesh("Box", ROAD, "road", False)]})
        # Each road's point sits at its far end, where it meets the road coming the other way.
        fx, fz = L["bases"][frm][0], L["bases"][frm][1]
        if along_z:
            p = [x, 0, round(z + math.copysign(length / 2, z - fz) - math.copysign(1, z - fz), 2)]
        else:
            p = [round(x + math.copysign(length / 2, x - fx) - math.copysign(1, x - fx), 2), 0, z]
        points.append({"name": "%s point" % field, "id": field + "FP", "position": p})
    children.append({"name": "Roads", "children": roads})
    children.append({"name": "Road points", "children": points})

    for team in ("blue", "green", "yellow", "purple"):
        children.append(base_placement(team, L))

    children.append({"name": "Obstacles", "children": [
        {"template": "obstacle", "id": "crate%d" % i, "position": [x, 0, z], "rotation": [0, yaw, 0]}
        for i, (x, z, yaw) in enumerate(L["obstacles"])]})

    children.append({"name": "Trees", "children": [
        {"template": "tree", "position": [x, 0, z], "rotation": [0, (37 * i) % 360, 0]} for i, (x, z) in enumerate(L["trees"])]})

    hx, hz = L["health"]
    children.append({"name": "Health tower", "id": "hpTower", "active": False,
                     "note": "Rises at 30 seconds of play; chopping it heals the chopper's core.",
                     "position": [hx, 1.3, hz], "scale": [1.1, 2.6, 1.1],
                     "components": [{"type": "BoxCollider"}, mesh("HexPrism", "#ff5a6e", "health"),
                                    {"type": "RotateDiamond"}]})
    # One stand per team, on its own side of the tower, so that workers arriving together do not
    # crowd one spot.
    stands = []
    for team in ("blue", "green", "yellow", "purple"):
        bx, bz, _ = L["bases"][team]
        sx = math.copysign(HEALTH_STAND_OFFSET, bx - hx)
        sz = math.copysign(HEALTH_STAND_OFFSET, bz - hz)
        stands.append({"name": TEAMS[team]["name"] + " health stand", "id": "hpStand" + TEAMS[team]["name"],
                       "position": [round(hx + sx, 3), 0, round(hz + sz, 3)]})
    children.append({"name": "Health stands", "note": "One per team, on its side of the health tower, so that "
                     "workers arriving together do not crowd one spot.", "children": stands})
    children.append({"name": "Health marker", "id": "hpMarker", "note": "The ring where the health tower rises.",
                     "position": [hx, 0.06, hz], "scale": [2.6, 0.03, 2.6],
                     "components": [mesh("Cylinder", "#f7f1e3", "marker", False)]})

    # End cameras: the win camera circles the player's worker, the loss camera the green worker.
    cams = []
    for cid, name, team in (("winCam", "Win camera", "blue"), ("loseCam", "Lose camera", "green")):
        base = L["bases"][team]
        wx, wz = local_to_world(base, (0, 3.3))
        cx, cz = local_to_world(base, (0, 10.5))
        pos = (cx, 8, cz)
        cams.append({"name": name, "id": cid, "position": r2(pos), "rotation": look_rotation(pos, (wx, 1.2, wz)),
                     "components": [{"type": "Camera", "enabled": False, "depth": 5, "fieldOfView": 50},
                                    {"type": "FollowTarget", "target": team + "/worker"}]})
    children.append({"name": "End cameras", "children": cams})

    bx, bz = local_to_world(L["bases"]["blue"], (0, 3.3))
    children.append({"name": "You are here", "id": "youMarker", "note": "Points at the player's worker until play starts.",
                     "position": r2((bx, 3.4, bz)), "rotation": [180, 0, 0], "scale": [0.6, 0.7, 0.6],
                     "components": [mesh("Cone", "#ffffff", "marker")]})

    m = {"type": "MyGameManager", "gameState": "None", "whoKilledWho": "None",
         "purpleAIManager": "purple/worker", "yellowAIManager": "yellow/worker",
         "greenAIManager": "green/worker", "blueAIManager": "blue/worker",
         "purpleBaseMat": mat("purple", TEAMS["purple"]["color"]), "yellowBaseMat": mat("yellow", TEAMS["yellow"]["color"]),
         "yellowBase": "yellow/platform", "purpleBase": "purple/platform",
         "greenBase": "green/platform", "playerBase": "blue/platform"}
    for field, _, _ in ROADS:
        m[field + "Road"] = field + "Road"
    for field, _, _ in ROADS:
        m[field + "FP"] = field + "FP"
    m.update({"toCloseObjects": ["youMarker"], "closedObjects": [],
              "HPTower": "hpTower", "AICamera": "loseCam", "PlayerCamera": "winCam"})
    children.append({"name": "Match", "id": "match", "components": [m]})

    return {"root": {"name": L["name"], "note": L["note"],
                     "components": [{"type": "Level", "manager": "match"}], "children": children}}


def dump(v, indent=0):
    """JSON with short values kept on one line, so the file reads like hand-written data."""
    flat = json.dumps(v)
    if len(flat) + indent <= 130 or not isinstance(v, (dict, list)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, list):
        return "[\n" + ",\n".join(pad + dump(x, indent + 2) for x in v) + "\n" + " " * indent + "]"
    return "{\n" + ",\n".join(pad + json.dumps(k) + ": " + dump(x, indent + 2) for k, x in v.items()) + "\n" + " " * indent + "}"


if __name__ == "__main__":
    os.makedirs(ROOT, exist_ok=True)
    for n in LEVELS:
        with open(os.path.join(ROOT, "%d.json" % n), "w") as f:
            f.write(dump(build(n)) + "\n")
