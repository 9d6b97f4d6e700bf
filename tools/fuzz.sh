#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the fuzz preset: clang with address and undefined-behaviour
# checks) and runs each for SECONDS (default 60). The data-file harness starts from assets/, the
# others from tests/fuzz/seeds/; every harness also replays tests/fuzz/regressions/NAME/. New
# inputs collect in build/fuzz/corpus/NAME. A crash leaves its input in build/fuzz/crashes/: fix
# it, then keep the input under tests/fuzz/regressions/NAME/ (the test suite replays them).
# Ends with one line per harness (executions, executions per second) and exits 1 on any crash.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
bs_install_deps "${bs_packages[@]}" "${bs_fuzz_packages[@]}"
seconds=${1:-60}
[ -f build/fuzz/build.ninja ] || bs_configure fuzz
cmake --build --preset fuzz -j "$(bs_jobs)"
mkdir -p build/fuzz/crashes
failed=0
summary=()
for name in data settings input cli; do
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  if [ "$name" = data ]; then
    seeds=(assets/templates assets/levels assets/scenes assets/animators)
    extra=(-dict=tests/fuzz/json.dict)
  else
    seeds=("tests/fuzz/seeds/$name")
    extra=(-max_len=4096)
  fi
  [ -d "tests/fuzz/regressions/$name" ] && seeds+=("tests/fuzz/regressions/$name")
  log=build/fuzz/$name.log
  echo "fuzz: $name for ${seconds}s"
  rc=0
  ASAN_OPTIONS=detect_leaks=1 "build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/crashes/$name-" "${extra[@]}" "$corpus" "${seeds[@]}" \
    >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ "$rc" -ne 0 ]; then
    failed=1
    summary+=("fuzz $name: FAILED (rc $rc), see $log")
    grep -m1 -E 'ERROR|runtime error|deadly signal' "$log" || true
  else
    summary+=("fuzz $name: ${runs:-?} executions, ${rate:-?} per second, no crash")
  fi
done
printf '%s\n' "${summary[@]}"
exit "$failed"
