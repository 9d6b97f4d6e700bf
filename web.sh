#!/usr/bin/env bash
# The browser build. ./web.sh builds it into build/web and serves it on 127.0.0.1 (the
# address is printed; web/serve.py sends the files compressed at build time); ./web.sh test
# builds it and runs the browser tests and the check that the browser's game plays the same
# match as the desktop's. The desktop build is untouched:
# the libraries are compiled from Debian's source packages into build/web-deps, once for as
# long as their versions hold.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
root=$PWD
deps=$root/build/web-deps
tmpsrc=$(mktemp -u /tmp/bricksiege-src.XXXXXX)
out=$root/build/web
# Debian's emscripten needs node's own packages at -O1 and above (its JS optimiser).
export NODE_PATH=/usr/share/nodejs

# A step that fails says which it was and why, in its last line: quietly STEP LOG command...
# keeps the command's output in LOG and shows its end only on a failure.
quietly() {
  local step=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  if ! "$@" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "web.sh: $step failed: $(grep -v '^[[:space:]]*$' "$log" | tail -n 1) (all of it in $log)" >&2
    exit 1
  fi
}
bs_install_deps "${bs_packages[@]}" "${bs_web_packages[@]}" ||
  { echo "web.sh: installing the browser build's packages failed" >&2; exit 1; }
# Configures with emscripten's toolchain (emcmake names the command on stderr).
quiet_configure() {
  local log=$1
  shift
  quietly "configuring with emscripten" "$log" emcmake cmake "$@"
}
command -v npm >/dev/null || bs_install_deps npm || { echo "web.sh: installing npm failed" >&2; exit 1; }

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null ||
    { echo "web.sh: adding the package sources needs root: run it as root, or with sudo allowed without a prompt" >&2; exit 1; }
  sudo=sudo
fi
# apt-get source needs source lists beside the binary ones: made from the machine's own binary
# lists (its mirror, suites, components and keys), for both formats apt reads.
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  python3 - "$tmpsrc" <<'PY'
import glob, re, sys
stanzas, lines = [], []
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(path, encoding="utf-8").read()):
        types = re.search(r"^Types:(.*)$", stanza, re.M)
        if types and "deb" in types.group(1).split():
            stanzas.append(re.sub(r"^Types:.*$", "Types: deb-src", stanza.strip(), count=1, flags=re.M))
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines += ["deb-src" + l[3:] for l in open(path, encoding="utf-8").read().splitlines() if re.match(r"deb\s", l)]
    except OSError:
        pass
out = sys.argv[1]
open(out + ".sources", "w").write("\n\n".join(stanzas) + "\n" if stanzas else "")
open(out + ".list", "w").write("\n".join(lines) + "\n" if lines else "")
PY
  [ -s "$tmpsrc.sources" ] || [ -s "$tmpsrc.list" ] ||
    { echo "web.sh: no Debian package source in /etc/apt to take the source lists from" >&2; exit 1; }
  for kind in sources list; do
    [ -s "$tmpsrc.$kind" ] && $sudo cp "$tmpsrc.$kind" "/etc/apt/sources.list.d/bricksiege-src.$kind"
  done
  quietly "apt-get update (for the source lists)" "$tmpsrc.log" $sudo apt-get update -qq
  rm -f "$tmpsrc".*
fi

# The source packages of exactly the -dev packages the desktop build links.
sources=()
for dev in libsdl2-dev libbullet-dev librecast-dev libimgui-dev; do
  sources+=("$(dpkg-query -W -f='${source:Package}=${source:Version}' "$dev")")
done
versions="emscripten=$(dpkg-query -W -f='${Version}' emscripten) ${sources[*]}"
if [ "$(cat "$deps/versions" 2>/dev/null)" != "$versions" ]; then
  echo "Unpacking the libraries' source packages into build/web-deps (once for these versions)"
  rm -rf "$deps"
  mkdir -p "$deps/src" "$deps/prefix/include/header-only"
  (cd "$deps/src" && quietly "apt-get source (the libraries' source packages)" "$deps/fetch.log" apt-get source -qq "${sources[@]}")
  # Header-only libraries: Debian's own headers.
  ln -sfn /usr/include/glm "$deps/prefix/include/header-only/glm"
  ln -sfn /usr/include/nlohmann "$deps/prefix/include/header-only/nlohmann"
  echo "$versions" >"$deps/versions"
fi
# The libraries are compiled from their fixed source lists (web/deps); after the first time
# this only looks for changes.
if [ ! -f "$deps/libs-build/build.ninja" ]; then
  echo "Compiling SDL2, Bullet, Recast/Detour and ImGui for the browser (once)"
  quiet_configure "$deps/configure.log" -S web/deps -B "$deps/libs-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSRC="$deps/src" -DCMAKE_INSTALL_PREFIX="$deps/prefix"
fi
quietly "compiling the libraries for the browser" "$deps/build.log" cmake --build "$deps/libs-build" -j "$(bs_jobs)"
quietly "installing the browser's libraries" "$deps/install.log" cmake --install "$deps/libs-build"

# Configured every time (a second): CI's BS_WARNINGS_AS_ERRORS=ON holds here too.
quiet_configure "$out/configure.log" -S web -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBS_WEB_DEPS="$deps/prefix" -DBS_WARNINGS_AS_ERRORS="${BS_WARNINGS_AS_ERRORS:-OFF}"
cmake --build "$out" -j "$(bs_jobs)" || { echo "web.sh: building the game for the browser failed" >&2; exit 1; }

if [ "${1:-}" != "test" ]; then
  echo "Brick Siege (Ctrl-C stops):"
  exec python3 web/serve.py "$out" "${BS_WEB_PORT:-8080}"
fi

# Every check below prints "ok   ..." or "FAIL ..."; the last line counts them.
log=$(mktemp)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp" "$log"' EXIT

# The same seed and input give the same match in the browser's build (under node, on the real
# file system) as on the desktop.
quietly "building the desktop game for the trace check" "$tmp/release.log" bs_build release bricksiege
for run in "--seed 1 --input tap@1 --seconds 20" "--seed 7 --demo"; do
  # shellcheck disable=SC2086
  build/release/bricksiege --headless $run --trace "$tmp/native.txt" --data-dir "$tmp/n" >/dev/null
  # shellcheck disable=SC2086
  node --no-experimental-fetch "$out/bricksiege-node.js" --headless $run --trace "$tmp/wasm.txt" \
    --data-dir "$tmp/w" >/dev/null
  if cmp -s "$tmp/native.txt" "$tmp/wasm.txt"; then
    echo "ok   same trace as the desktop ($run: $(wc -l <"$tmp/native.txt") events)"
  else
    echo "FAIL the browser's build plays a different match ($run); first difference:"
    diff "$tmp/native.txt" "$tmp/wasm.txt" | head -4
  fi
done | tee -a "$log"

# The test driver, exactly as the lock file has it; npm's cache serves it once fetched.
lock=$(sha256sum web/package-lock.json)
if [ "$(cat web/node_modules/.bricksiege-lock 2>/dev/null)" != "$lock" ]; then
  (cd web && quietly "npm ci (the browser tests' driver, from web/package-lock.json)" "$tmp/npm.log" \
    npm ci --prefer-offline --no-audit --no-fund)
  echo "$lock" >web/node_modules/.bricksiege-lock
fi
# What it sees is kept as build/web/title.png, walk.png, phone-title.png and phone-play.png (the
# README shows them).
browser=0
node web/tests/browser.mjs "$out" "$out" | tee -a "$log" || browser=$?
[ "$browser" -eq 0 ] || grep -q '^FAIL ' "$log" || echo "FAIL the browser tests stopped (exit $browser)" | tee -a "$log"

passed=$(grep -c '^ok ' "$log" || true)
failed=$(grep -c '^FAIL ' "$log" || true)
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$browser" -eq 0 ]
