#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy) on the game's, the engine's and the app's sources that
# changed since a base commit: by default the one in .ci/tidy-base, the last commit whose whole
# tree was checked clean. `.ci/tidy.sh --all` checks every source; `.ci/tidy.sh REV` checks what
# changed since REV. A changed header brings in the source of the same name. Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
bs_install_deps "${bs_packages[@]}" "${bs_test_packages[@]}" "${bs_tidy_packages[@]}"
dirs='^(agents|app|combat|match|pilot|platform|presentation|services)/'
if [ "${1:-}" = "--all" ]; then
  changed=$(git ls-files | grep -E "$dirs" || true)
else
  base=${1:-$(tr -d '[:space:]' <.ci/tidy-base)}
  if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    echo "tidy: base commit $base is not in this clone; checking every source" >&2
    changed=$(git ls-files | grep -E "$dirs" || true)
  else
    changed=$(git diff --name-only --diff-filter=d "$base" HEAD | grep -E "$dirs" || true)
  fi
fi
files=()
for f in $changed; do
  case "$f" in
    *.cpp) files+=("$f") ;;
    *.h) [ -f "${f%.h}.cpp" ] && files+=("${f%.h}.cpp") ;;
  esac
done
mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u | grep -v '^$' || true)
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no changed sources"
  exit 0
fi
# A build folder of its own, configured file by file, gives every source its own command line.
cmake --preset dev -B build/tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_UNITY_BUILD=OFF >/dev/null
echo "tidy: ${#files[@]} sources"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if printf '%s\n' "${files[@]}" | xargs -P "$(bs_jobs)" -n 2 clang-tidy -p build/tidy --quiet >"$log" 2>/dev/null; then
  echo "tidy: no findings"
else
  grep -E -A3 '(warning|error):' "$log" >&2 || cat "$log" >&2
  echo "tidy: findings above (.clang-tidy says which checks run)" >&2
  exit 1
fi
