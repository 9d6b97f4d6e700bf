#!/usr/bin/env bash
# CI: installs the release build to a fresh prefix and plays a headless round with the installed
# game from an unrelated folder; it must use the installed data files, not the source tree's.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
bs_install_deps
bs_build release bricksiege
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install build/release --prefix "$work/prefix" >/dev/null
mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$work/prefix/bin/bricksiege" validate --assets "$work/prefix/share/bricksiege" >/dev/null
# --verbose names the data folder in use; stderr is kept for the checks below.
"$work/prefix/bin/bricksiege" --headless --demo --seconds 40 --data-dir "$work/data" --verbose \
  --trace "$work/trace.jsonl" >"$work/out.txt" 2>"$work/err.txt" ||
  { cat "$work/err.txt"; echo "install: the installed game failed" >&2; exit 1; }
grep -q "^data files: $work/prefix/share/bricksiege\$" "$work/err.txt" ||
  { cat "$work/err.txt"; echo "install: the installed game did not use its installed data files" >&2; exit 1; }
grep -q '"event":"state","gameState":"Start"' "$work/trace.jsonl" ||
  { echo "install: the round did not start" >&2; exit 1; }
# The same with the data files named in the environment, from a copy that lives elsewhere.
cp -r "$work/prefix/share/bricksiege" "$work/copy"
BRICKSIEGE_ASSETS="$work/copy" "$work/prefix/bin/bricksiege" --headless --seconds 2 --data-dir "$work/data" \
  --verbose 2>"$work/err.txt"
grep -q "^data files: $work/copy\$" "$work/err.txt" ||
  { echo "install: \$BRICKSIEGE_ASSETS was not used" >&2; exit 1; }
echo "install: the installed game plays a round from $work/elsewhere on its own data files"
