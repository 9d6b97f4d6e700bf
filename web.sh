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
out=$root/build/web
# Debian's emscripten needs node's own packages at -O1 and above (its JS optimiser).
export NODE_PATH=/usr/share/nodejs

bs_install_deps "${bs_packages[@]}" "${bs_web_packages[@]}"
# Configures with emscripten's toolchain; its output (emcmake names the command on stderr) only
# on a failure. quiet_configure LOG cmake-arguments...
quiet_configure() {
  local log=$1
  shift
  mkdir -p "$(dirname "$log")"
  emcmake cmake "$@" >"$log" 2>&1 || { cat "$log"; return 1; }
}
command -v npm >/dev/null || bs_install_deps npm

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
# apt-get source needs the source lists beside the binary ones.
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  $sudo tee /etc/apt/sources.list.d/bricksiege-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  $sudo apt-get update -qq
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
  (cd "$deps/src" && apt-get source -qq "${sources[@]}") >"$deps/fetch.log" 2>&1 || { cat "$deps/fetch.log"; exit 1; }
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
if ! cmake --build "$deps/libs-build" -j "$(bs_jobs)" >"$deps/build.log" 2>&1; then
  cat "$deps/build.log"
  exit 1
fi
cmake --install "$deps/libs-build" >/dev/null

# Configured every time (a second): CI's BS_WARNINGS_AS_ERRORS=ON holds here too.
quiet_configure "$out/configure.log" -S web -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBS_WEB_DEPS="$deps/prefix" -DBS_WARNINGS_AS_ERRORS="${BS_WARNINGS_AS_ERRORS:-OFF}"
cmake --build "$out" -j "$(bs_jobs)"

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
bs_build release bricksiege >/dev/null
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
  (cd web && npm ci --prefer-offline --no-audit --no-fund --silent)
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
