#!/usr/bin/env bash
# Installs the Debian packages the game builds and runs with; skips what is there already.
# Sourced by run.sh, test.sh and tools/fuzz.sh: the game needs bs_packages, the tests and
# benchmarks add bs_test_packages, the fuzzers bs_fuzz_packages.
bs_packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libimgui-dev libbullet-dev librecast-dev libglm-dev nlohmann-json3-dev libstb-dev
  fonts-dejavu-core
)
# The tests, the benchmarks, the balance report (Debian's Python 3 with matplotlib) and --video
# (Debian's ffmpeg encodes); lld links them faster.
bs_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev python3 python3-matplotlib lld ffmpeg)
# The second compiler CI builds the game with (.ci/clang.sh).
bs_clang_packages=(clang)
# The static checks CI runs on changed sources (.ci/tidy.sh).
bs_tidy_packages=(clang-tidy)
# A one-node cluster for the simulator's array job (.ci/cluster.sh).
bs_cluster_packages=(slurm-wlm munge)
# The fuzz harnesses (tools/fuzz.sh) build with clang and its libFuzzer runtime.
bs_fuzz_packages=(clang libclang-rt-14-dev)
# The browser build (./web.sh): the compiler, the tools that unpack the libraries' source
# packages, the font cutter, the compressor and the icon painter of the page's files, and the
# browser its tests drive. The test driver comes through npm (web.sh installs Debian's npm where
# no node brought its own).
bs_web_packages=(emscripten dpkg-dev fonttools brotli imagemagick chromium)

# Installs the packages named (default: the game's) that are missing.
bs_install_deps() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${bs_packages[@]}")
  local missing=()
  local pkg
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    # Only a sudo that may run without asking: a prompt, or sudo's refusal after one, says less
    # than the line below.
    if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
      echo "Missing packages; as root (or with sudo), run: apt-get install -y ${missing[*]}" >&2
      return 1
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Build jobs: $CMAKE_BUILD_PARALLEL_LEVEL, else every core.
bs_jobs() { echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"; }

# Configures a preset. BS_WARNINGS_AS_ERRORS=ON fails the build on a warning; BS_UNITY_BUILD=ON
# compiles each batch of sources as one file (CI's clean builds take well under half the time;
# a change to one file rebuilds its whole batch, so developers leave it off). A setting not given
# keeps what the build folder has.
bs_configure() {
  local preset=$1
  shift
  local options=()
  [ -n "${BS_WARNINGS_AS_ERRORS:-}" ] && options+=(-DBS_WARNINGS_AS_ERRORS="$BS_WARNINGS_AS_ERRORS")
  [ -n "${BS_UNITY_BUILD:-}" ] && options+=(-DCMAKE_UNITY_BUILD="$BS_UNITY_BUILD")
  cmake --preset "$preset" "${options[@]}" "$@" >/dev/null
}

# Configures (once) and builds a preset: every target, or the ones named after it.
bs_build() {
  local preset=$1
  shift
  if [ ! -f "build/$preset/build.ninja" ]; then
    bs_configure "$preset" || return 1
  fi
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build --preset "$preset" -j "$(bs_jobs)" "${targets[@]}"
}
