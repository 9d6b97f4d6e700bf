#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
bs_install_deps
preset=${BS_PRESET:-dev}
if [ "${CI:-}" = "true" ]; then
  cmake --preset "$preset" -DBS_WARNINGS_AS_ERRORS=ON >/dev/null
fi
bs_build "$preset"
ctest --test-dir "build/$preset" --output-on-failure -j "$(nproc)"
