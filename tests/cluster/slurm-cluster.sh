# A Slurm cluster of two nodes on this machine, for the tests and the benchmark: munge, slurmctld
# and two slurmd, with every file of theirs in one scratch folder and ports of their own.
# Source it, then:
#   cluster_start DIR [CPUS_PER_NODE]   starts it (SLURM_CONF is exported for the clients)
#   cluster_stop                        stops every daemon it started (safe to call twice)
#   cluster_wait_idle SECONDS           until no job is left in the queue; false on timeout
# Call cluster_stop from an EXIT trap, so that the daemons go also when the caller fails.

cluster_dir=""

cluster_free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

cluster_stop() {
    [ -n "$cluster_dir" ] || return 0
    local pidfile pid
    for pidfile in "$cluster_dir"/run/slurmd-*.pid "$cluster_dir"/run/slurmctld.pid "$cluster_dir"/munge/munged.pid; do
        [ -f "$pidfile" ] || continue
        pid=$(cat "$pidfile" 2>/dev/null) || continue
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    # Each daemon is given a few seconds to go, then made to.
    for pidfile in "$cluster_dir"/run/slurmd-*.pid "$cluster_dir"/run/slurmctld.pid "$cluster_dir"/munge/munged.pid; do
        [ -f "$pidfile" ] || continue
        pid=$(cat "$pidfile" 2>/dev/null) || continue
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
    cluster_dir=""
}

cluster_start() {
    cluster_dir=$1
    local cpus=${2:-2} host ctld_port n1_port n2_port
    host=$(hostname -s)
    mkdir -p "$cluster_dir"/{munge,state,spool,run,log}
    chown munge:munge "$cluster_dir/munge"
    chmod 0711 "$cluster_dir/munge"
    runuser -u munge -- /usr/sbin/munged --socket="$cluster_dir/munge/munge.socket" \
        --pid-file="$cluster_dir/munge/munged.pid" --log-file="$cluster_dir/munge/munged.log" \
        --seed-file="$cluster_dir/munge/munged.seed" || return 1
    ctld_port=$(cluster_free_port)
    n1_port=$(cluster_free_port)
    n2_port=$(cluster_free_port)
    export SLURM_CONF=$cluster_dir/slurm.conf
    cat >"$SLURM_CONF" <<CONF
ClusterName=plainleaf-test
SlurmctldHost=$host
SlurmctldPort=$ctld_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$cluster_dir/munge/munge.socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$cluster_dir/state
SlurmdSpoolDir=$cluster_dir/spool/%n
SlurmctldPidFile=$cluster_dir/run/slurmctld.pid
SlurmdPidFile=$cluster_dir/run/slurmd-%n.pid
SlurmctldLogFile=$cluster_dir/log/slurmctld.log
SlurmdLogFile=$cluster_dir/log/slurmd-%n.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
# An administrator's DOWN stays down: a node "failed" by the test must not take its task back.
ReturnToService=1
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
SchedulerParameters=sched_interval=1
MessageTimeout=10
NodeName=n1 NodeHostname=$host Port=$n1_port CPUs=$cpus RealMemory=2000 State=UNKNOWN
NodeName=n2 NodeHostname=$host Port=$n2_port CPUs=$cpus RealMemory=2000 State=UNKNOWN
PartitionName=main Nodes=n1,n2 Default=YES MaxTime=INFINITE State=UP
CONF
    mkdir -p "$cluster_dir"/spool/n1 "$cluster_dir"/spool/n2
    slurmctld -f "$SLURM_CONF" || return 1
    slurmd -f "$SLURM_CONF" -N n1 || return 1
    slurmd -f "$SLURM_CONF" -N n2 || return 1
    local i
    for i in $(seq 60); do
        [ "$(sinfo -h -N -o '%N %t' 2>/dev/null | grep -c ' idle$')" -eq 2 ] && return 0
        sleep 0.5
    done
    echo "the cluster's two nodes are not idle after 30 s:" >&2
    sinfo -N >&2 || true
    tail -5 "$cluster_dir"/log/*.log >&2 || true
    return 1
}

cluster_wait_idle() {
    local seconds=$1 i
    for ((i = 0; i < seconds * 2; i++)); do
        [ -z "$(squeue -h -o %i 2>/dev/null)" ] && return 0
        sleep 0.5
    done
    return 1
}
