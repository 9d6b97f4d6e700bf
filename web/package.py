#!/usr/bin/env python3
"""Makes the browser build an installable, offline game, after every link of the page.

Usage: package.py BUILD_DIR. Writes into BUILD_DIR, beside index.html/.js/.wasm/.data:
  icon-192.png, icon-512.png  the home-screen icons, drawn with ImageMagick;
  manifest.webmanifest        what a browser installs;
  sw.js                       the service worker, from web/sw.js with the build's file list and
                              a hash of their contents (its cache's name: a new build is a new
                              cache, and the old one goes once the new worker takes over);
  FILE.br, FILE.gz            each file compressed ahead, for a server to send as it is asked
                              (web/serve.py).
"""
import gzip
import hashlib
import json
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
SKY, GRASS, BRICK, MORTAR, BLUE = "#9fd3ee", "#5fbf55", "#c8553d", "#f2e6d0", "#3a6fd8"


def draw_icon(path, size):
    """A sky-blue square with a brick wall and a blue core in front, all inside the middle 80%
    (what a round or squircle mask keeps of a maskable icon)."""
    s = size / 512
    cmd = ["convert", "-size", f"{size}x{size}", f"xc:{SKY}", "-fill", GRASS,
           "-draw", f"rectangle 0,{int(330 * s)} {size},{size}", "-stroke", MORTAR,
           "-strokewidth", str(max(1, int(6 * s))), "-fill", BRICK]
    rows = [(150, 230, 0), (230, 310, 40)]
    for top, bottom, shift in rows:
        for left in range(96 - shift, 416, 80):
            l, r = max(96, left), min(416, left + 80)
            cmd += ["-draw", f"rectangle {int(l * s)},{int(top * s)} {int(r * s)},{int(bottom * s)}"]
    diamond = [(256, 250), (330, 330), (256, 410), (182, 330)]
    points = " ".join(f"{int(x * s)},{int(y * s)}" for x, y in diamond)
    cmd += ["-stroke", "white", "-fill", BLUE, "-draw", f"polygon {points}", "-strip", str(path)]
    subprocess.run(cmd, check=True)


def main():
    out = pathlib.Path(sys.argv[1])
    icons = []
    for size in (192, 512):
        name = f"icon-{size}.png"
        draw_icon(out / name, size)
        icons.append({"src": name, "sizes": f"{size}x{size}", "type": "image/png", "purpose": "any"})
        icons.append({"src": name, "sizes": f"{size}x{size}", "type": "image/png", "purpose": "maskable"})
    manifest = {
        "name": "Brick Siege", "short_name": "Brick Siege", "id": "./", "start_url": "./", "scope": "./",
        "display": "fullscreen", "orientation": "portrait", "theme_color": SKY, "background_color": "#000000",
        "icons": icons,
    }
    (out / "manifest.webmanifest").write_text(json.dumps(manifest, indent=1) + "\n")

    files = ["index.html", "index.js", "index.wasm", "index.data", "manifest.webmanifest", "icon-192.png", "icon-512.png"]
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (out / name).read_bytes())
    worker = (HERE / "sw.js").read_text()
    worker = worker.replace("@BUILD@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    (out / "sw.js").write_text(worker)

    for name in files + ["sw.js"]:
        path = out / name
        if path.suffix == ".png":
            continue  # compressed already
        data = path.read_bytes()
        (out / (name + ".gz")).write_bytes(gzip.compress(data, 9, mtime=0))
        subprocess.run(["brotli", "-f", "-q", "11", "-o", str(out / (name + ".br")), str(path)], check=True)


if __name__ == "__main__":
    main()
