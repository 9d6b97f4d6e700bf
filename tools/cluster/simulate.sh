#!/usr/bin/env bash
# Plays a simulator run on a Slurm cluster: submits one array task a shard, waits for all of
# them, and merges the shards into OUT (matches.jsonl and summary.json, as one machine's run
# would write them; --report adds the balance report).
#
#   tools/cluster/simulate.sh --shards N --out OUT [--bin BRICKSIEGE] [--cpus C] [--report]
#                             [--sbatch "EXTRA SBATCH OPTIONS"] -- SIMULATE OPTIONS...
#
# e.g. tools/cluster/simulate.sh --shards 100 --out runs/million -- --matches 1000000 --level both
# OUT must be on a file system every node sees; BRICKSIEGE defaults to build/release/bricksiege.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shards="" out="" bin="$here/../../build/release/bricksiege" cpus=1 report="" extra=""
usage() {
  echo "usage: $0 --shards N --out OUT [--bin BRICKSIEGE] [--cpus C] [--report] [--sbatch OPTIONS] -- SIMULATE OPTIONS..." >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --shards) shards=${2:-}; shift 2 || usage ;;
    --out) out=${2:-}; shift 2 || usage ;;
    --bin) bin=${2:-}; shift 2 || usage ;;
    --cpus) cpus=${2:-}; shift 2 || usage ;;
    --sbatch) extra=${2:-}; shift 2 || usage ;;
    --report) report=--report; shift ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
case "$shards" in '' | *[!0-9]* | 0) usage ;; esac
[ -n "$out" ] || usage
command -v sbatch >/dev/null || { echo "$0: sbatch not found: this needs a Slurm cluster (Debian's slurm-client)" >&2; exit 1; }
[ -x "$bin" ] || { echo "$0: $bin is not the game's binary (build it: cmake --build --preset release)" >&2; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
mkdir -p "$out"
out=$(cd "$out" && pwd)
# shellcheck disable=SC2086 # the extra sbatch options are words
sbatch --wait --array="1-$shards" --cpus-per-task="$cpus" --output="$out/shard-%a.log" $extra \
  "$here/simulate.sbatch" "$bin" "$out" "$@" >/dev/null ||
  { echo "$0: the array job failed (see $out/shard-*.log)" >&2; exit 1; }
dirs=()
for k in $(seq 1 "$shards"); do dirs+=("$out/shard-$k"); done
exec "$bin" simulate merge --out "$out" $report "${dirs[@]}"
