#!/usr/bin/env bash
# The simulator on a cluster: starts a one-node Slurm on this machine (a munge key, slurm.conf,
# munged, slurmctld and slurmd, all on localhost and in a folder of their own, stopped at the
# end by their own PIDs), plays a run of 4 shards of 100 rounds as an array job through
# tools/cluster/simulate.sh, and checks that the merge is byte for byte the run one machine
# plays (less wall times). One line and exit 1 when Slurm cannot start.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
bs_install_deps "${bs_packages[@]}" "${bs_cluster_packages[@]}"
bs_build release bricksiege >/dev/null
bin=$PWD/build/release/bricksiege

work=$(mktemp -d /tmp/bricksiege-cluster.XXXXXX)
chmod 755 "$work"
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "cluster: $*" >&2
  for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; tail -n 5 "$log" >&2; }; done
  exit 1
}

# munge: a key of our own, its socket in our folder.
mkdir -p "$work/munge"
chmod 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
socket=$work/munge/munge.socket
munged --foreground --force --key-file="$work/munge/munge.key" --socket="$socket" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munge/seed" \
  >"$work/munged.out" 2>&1 &
pids+=($!)

# Slurm: one node with this machine's cores, ports away from a system Slurm's.
cores=$(nproc)
memory=$(($(awk '/MemTotal/ {print $2}' /proc/meminfo) / 1024 / 2))
mkdir -p "$work/state" "$work/spool"
cat >"$work/slurm.conf" <<CONF
ClusterName=bricksiege-ci
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=16817
SlurmdPort=16818
SlurmUser=$(id -un)
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
NodeName=ci-node NodeAddr=127.0.0.1 NodeHostname=$(hostname) CPUs=$cores RealMemory=$memory State=UNKNOWN
PartitionName=ci Nodes=ci-node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
for i in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || fail "munged did not start"
slurmctld -D -i >"$work/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N ci-node >"$work/slurmd.out" 2>&1 &
pids+=($!)
ready=""
for i in $(seq 100); do
  if sinfo -h -N -o '%t' 2>/dev/null | grep -qE '^(idle|mix|alloc)'; then ready=1; break; fi
  sleep 0.2
done
[ -n "$ready" ] || fail "Slurm did not start (slurmctld and slurmd on localhost): $(sinfo -h -N -o '%t %E' 2>&1 | head -n 1)"
echo "cluster: a one-node Slurm is up ($cores cores)"

options=(--matches 400 --level both --seed 1)
start=$(date +%s)
tools/cluster/simulate.sh --shards 4 --out "$work/run" --bin "$bin" -- "${options[@]}" >"$work/merge.out" 2>&1 ||
  fail "the array job or the merge failed: $(tail -n 1 "$work/merge.out")"
took=$(($(date +%s) - start))
"$bin" simulate "${options[@]}" --out "$work/one" >/dev/null
cmp -s "$work/run/summary.json" "$work/one/summary.json" || fail "the merged summary differs from one machine's"
strip() { sed 's/,"wallMs":[^}]*}$/}/' "$1"; }
if ! cmp -s <(strip "$work/run/matches.jsonl") <(strip "$work/one/matches.jsonl"); then
  fail "the merged rounds differ from one machine's"
fi
echo "cluster: 4 shards of 100 rounds on Slurm in ${took}s, merged: the same 400 rounds and summary as one machine's run"
