#!/usr/bin/env bash
# Sets up, builds the game alone (tests and benchmarks are test.sh's) and plays. With no display
# it plays a headless demo match and prints the outcome.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
bs_install_deps
bs_build release bricksiege
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ "${SDL_VIDEODRIVER:-}" = "offscreen" ]; then
  exec build/release/bricksiege "$@"
fi
echo "No display found: playing a headless demo match."
exec build/release/bricksiege --headless --demo "$@"
