#!/usr/bin/env bash
# The game built with Debian's clang replays seeded, scripted rounds exactly as the GCC build
# does: the same trace, byte for byte. Builds only the game target of each (the GCC one is the
# unoptimised dev build the tests use, the clang one optimised, so optimisation must not change
# a round either).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
bs_install_deps "${bs_packages[@]}" "${bs_clang_packages[@]}"
bs_configure clang
cmake --build --preset clang -j "$(bs_jobs)"
# The dev build is configured as ./test.sh left it, batched or not, so it is not rebuilt.
BS_UNITY_BUILD="" bs_configure dev
cmake --build build/dev -j "$(bs_jobs)" --target bricksiege
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# A seed and a script per round, different enough to reach different outcomes.
rounds=(
  "1|tap@1"
  "7|tap@0.5 drag@3:0,-200:1 stick@5:1,0:3"
  "42|tap@2 hold@6:1:270,300 tap@12:100,800"
)
status=0
for round in "${rounds[@]}"; do
  seed=${round%%|*}
  input=${round#*|}
  for build in dev clang; do
    mkdir -p "$out/$build-$seed"
    "build/$build/bricksiege" --headless --seed "$seed" --input "$input" --seconds 120 \
      --data-dir "$out/$build-$seed" --trace "$out/$build-$seed.trace"
  done
  if cmp -s "$out/dev-$seed.trace" "$out/clang-$seed.trace"; then
    echo "seed $seed: GCC and clang traces match ($(wc -l <"$out/dev-$seed.trace") lines)"
  else
    echo "seed $seed: GCC and clang traces differ:" >&2
    diff "$out/dev-$seed.trace" "$out/clang-$seed.trace" >&2 || true
    status=1
  fi
done
exit $status
