# A Slurm of one machine for the tests: munge, a controller and two node
# daemons (n1, n2, 4 CPUs each) on loopback ports, everything in one folder.
# Sourced; slurm_start FOLDER starts it and exports SLURM_CONF,
# slurm_stop FOLDER cancels every job, waits for them and stops each daemon
# it started, by pid.

# Free loopback ports, as many as asked.
slurm_free_ports() {
  python3 - "$1" <<'PY'
import socket, sys
sockets = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in sockets))
PY
}

slurm_start() {
  local d=$1 host ctld_port n1_port n2_port
  mkdir -p "$d"/munge "$d"/state "$d"/spool "$d"/log "$d"/tmp/n1 "$d"/tmp/n2
  chmod 700 "$d"/munge
  head -c 1024 /dev/urandom >"$d"/munge/key
  chmod 600 "$d"/munge/key
  munged --force --key-file="$d"/munge/key --socket="$d"/munge/socket --pid-file="$d"/munge/pid \
    --log-file="$d"/log/munged.log --seed-file="$d"/munge/seed
  read -r ctld_port n1_port n2_port <<<"$(slurm_free_ports 3)"
  host=$(hostname -s)
  # MpiDefault none (Slurm's default), proctrack/pgid, task/none and a
  # KillWait of 30 s: the settings under which the recipes' faults showed.
  # TmpFS per node: the PMIx plugin's folders of two node daemons on one
  # machine would collide in /tmp.
  cat >"$d"/slurm.conf <<CONF
ClusterName=quorvanttest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
AuthType=auth/munge
AuthInfo=socket=$d/munge/socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$d/state
SlurmdSpoolDir=$d/spool/%n
SlurmctldPidFile=$d/slurmctld.pid
SlurmdPidFile=$d/slurmd.%n.pid
SlurmctldLogFile=$d/log/slurmctld.log
SlurmdLogFile=$d/log/slurmd.%n.log
TmpFS=$d/tmp/%n
ProctrackType=proctrack/pgid
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
MpiDefault=none
ReturnToService=2
KillWait=30
InactiveLimit=0
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=n1 NodeHostname=$host NodeAddr=127.0.0.1 Port=$n1_port CPUs=4 State=UNKNOWN
NodeName=n2 NodeHostname=$host NodeAddr=127.0.0.1 Port=$n2_port CPUs=4 State=UNKNOWN
PartitionName=test Nodes=n1,n2 Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$d/slurm.conf
  slurmctld -D -i -f "$SLURM_CONF" >"$d"/log/slurmctld.out 2>&1 &
  echo $! >"$d"/slurmctld.daemon
  local node
  for node in n1 n2; do
    slurmd -D -N "$node" -f "$SLURM_CONF" >"$d"/log/slurmd.$node.out 2>&1 &
    echo $! >"$d"/slurmd.$node.daemon
  done
  # Ready once both nodes are idle.
  local i
  for i in $(seq 150); do
    [ "$(sinfo -h -N -t idle -o %N 2>/dev/null | sort -u | wc -l)" = 2 ] && return 0
    sleep 0.2
  done
  echo "the test's Slurm did not come up; its logs:" >&2
  tail -n 20 "$d"/log/* >&2
  return 1
}

slurm_stop() {
  local d=$1 i pid daemon
  [ -f "$d"/slurm.conf ] || return 0
  export SLURM_CONF=$d/slurm.conf
  if [ -f "$d"/slurmctld.daemon ] && kill -0 "$(cat "$d"/slurmctld.daemon)" 2>/dev/null; then
    scancel --full --user="$(id -un)" 2>/dev/null || true
    for i in $(seq 300); do
      [ -z "$(squeue -h 2>/dev/null)" ] && break
      sleep 0.2
    done
  fi
  for daemon in "$d"/slurmd.n1.daemon "$d"/slurmd.n2.daemon "$d"/slurmctld.daemon; do
    [ -f "$daemon" ] || continue
    pid=$(cat "$daemon")
    kill "$pid" 2>/dev/null || true
    for i in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -f "$d"/munge/pid ]; then
    pid=$(cat "$d"/munge/pid)
    kill "$pid" 2>/dev/null || true
    for i in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
}
