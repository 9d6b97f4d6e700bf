#!/usr/bin/env bash
# One shard of a simulator run, as one task of a Slurm array job: task K of an array of N plays
# `bricksiege simulate --shard K/N` with the options given after the script's name, into
# OUT/shard-K. Merge the shards afterwards with `bricksiege simulate merge` (tools/cluster/simulate.sh
# submits the array, waits for it and merges).
#
#   sbatch --array=1-N tools/cluster/simulate.sbatch BRICKSIEGE OUT [simulate options...]
#
# BRICKSIEGE is the game's binary and OUT a folder every node sees; the simulate options are
# those of `bricksiege simulate --help` less --shard and --out. Each task plays on the cores
# Slurm gave it (--cpus-per-task).
#SBATCH --job-name=bricksiege-simulate
#SBATCH --cpus-per-task=1
set -euo pipefail
if [ $# -lt 2 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=1-N $0 BRICKSIEGE OUT [simulate options...]" >&2
  exit 2
fi
bin=$1
out=$2
shift 2
shards=${SLURM_ARRAY_TASK_COUNT:-$((SLURM_ARRAY_TASK_MAX - SLURM_ARRAY_TASK_MIN + 1))}
exec "$bin" simulate --shard "$SLURM_ARRAY_TASK_ID/$shards" --jobs "${SLURM_CPUS_PER_TASK:-1}" \
  --out "$out/shard-$SLURM_ARRAY_TASK_ID" "$@"
