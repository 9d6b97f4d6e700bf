#!/usr/bin/env bash
# Worlds side by side under ThreadSanitizer: builds only the threads test (the tsan build
# preset names its one target) and runs it. Any report fails the step.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
bs_install_deps "${bs_packages[@]}" "${bs_test_packages[@]}"
bs_configure tsan
cmake --build --preset tsan -j "$(bs_jobs)"
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" build/tsan/test_worlds
