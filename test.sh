#!/usr/bin/env bash
# Sets up, builds and runs every test. BS_PRESET picks the build (dev, release, asan);
# BS_WARNINGS_AS_ERRORS=ON makes warnings fail the build, as CI does.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
bs_install_deps
preset=${BS_PRESET:-dev}
cmake --preset "$preset" -DBS_WARNINGS_AS_ERRORS="${BS_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
bs_build "$preset"
ctest --test-dir "build/$preset" --output-on-failure -j "$(nproc)"
