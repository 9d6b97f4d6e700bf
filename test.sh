#!/usr/bin/env bash
# Sets up, builds and runs every test. BS_PRESET picks the build (dev, release, asan);
# BS_WARNINGS_AS_ERRORS=ON makes warnings fail the build, as CI does; BS_UNITY_BUILD=ON builds
# in batches (scripts/deps.sh). Jobs: CMAKE_BUILD_PARALLEL_LEVEL (and CTEST_PARALLEL_LEVEL for
# the tests), else every core.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
bs_install_deps "${bs_packages[@]}" "${bs_test_packages[@]}"
preset=${BS_PRESET:-dev}
bs_configure "$preset"
bs_build "$preset"
ctest --test-dir "build/$preset" --output-on-failure --no-tests=error -j "${CTEST_PARALLEL_LEVEL:-$(bs_jobs)}"
