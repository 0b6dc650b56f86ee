#!/usr/bin/env bash
# Books per second on three routes, side by side: plainleaf-cli -j 2 on this machine, a job array
# on a two-node Slurm cluster started here (one processor per node, plainleaf-slurm, submission
# to merged report), and plainleaf.dask on a Dask cluster of two worker processes (started before
# the clock runs, as a pipeline's cluster is). Two libraries: the corpus, and 1,000 generated small
# books plus the corpus. Medians of several rounds; a fresh output folder each round.
#   bench/cluster-bench.sh [--rounds N] [--build-dir DIR]   (as root: the cluster's daemons)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3 build=build
while [ $# -gt 0 ]; do
    case $1 in
        --rounds) rounds=$2; shift 2 ;;
        --build-dir) build=$2; shift 2 ;;
        *) echo "usage: $0 [--rounds N] [--build-dir DIR]" >&2; exit 2 ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "run as root: the Slurm daemons are started here" >&2; exit 2; }
cli=$(readlink -f "$build/plainleaf-cli")
[ -x "$cli" ] || { echo "no $build/plainleaf-cli: build first (scripts/test.sh)" >&2; exit 2; }
[ -f "$build/python/plainleaf/dask.py" ] || { echo "no Python module in $build/python" >&2; exit 2; }
corpus=$(readlink -f ../shared/corpus)
here=$(pwd)

scratch=$(mktemp -d /tmp/plainleaf-cluster-bench.XXXXXX)
chmod 0755 "$scratch"
source tests/cluster/slurm-cluster.sh
trap 'cluster_stop; rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME=$scratch/cache PLAINLEAF_WORK_ROOT=$scratch/cache PLAINLEAF_CLI=$cli

mkdir -p "$scratch/corpus" "$scratch/mixed"
cp "$corpus"/*.epub "$scratch/corpus/"
cp "$corpus"/*.epub "$scratch/mixed/"
/usr/bin/python3 tests/cluster/make-books.py "$scratch/mixed/small" 1000 3 4
cluster_start "$scratch/cluster" 1 >/dev/null || { echo "the Slurm cluster did not start" >&2; exit 1; }

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
wait_queue() {
    while [ -n "$(squeue -h -o %i)" ]; do sleep 0.05; done
}
run_local() { "$cli" -q -j 2 -o "$2" "$1"; }
run_slurm() {
    "$here/cli/plainleaf-slurm" -n 2 -c 1 --job-dir "$2.slurm" "$1" "$2" >/dev/null
    wait_queue
    grep -q "清单中有 0 本没有出现在任何报告里" "$2.slurm/summary.txt"
}

# Dask: one cluster for all rounds; its seconds, one line per round, from the Python side.
dask_times() { # LIBRARY ROUNDS
    PYTHONPATH=$here/$build/python /usr/bin/python3 bench/cluster-bench-dask.py "$1" "$2" "$scratch/dask-out"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }

printf '%-28s %7s %10s %10s %10s\n' library books route seconds books/s
for name in corpus mixed; do
    library=$scratch/$name
    books=$(find "$library" -iname '*.epub' | wc -l)
    declare -A seconds=()
    for route in local slurm; do
        times=()
        for ((r = 0; r < rounds; r++)); do
            out=$scratch/out-$route
            rm -rf "$out" "$out.slurm"
            start=$(now)
            "run_$route" "$library" "$out"
            times+=("$(calc "$(now) - $start")")
        done
        seconds[$route]=$(printf '%s\n' "${times[@]}" | median)
    done
    seconds[dask]=$(dask_times "$library" "$rounds" | median)
    for route in local slurm dask; do
        printf '%-28s %7d %10s %10.3f %10.1f\n' "$name" "$books" "$route" "${seconds[$route]}" \
            "$(calc "$books / ${seconds[$route]}")"
    done
    for route in slurm dask; do
        printf '  %s / local -j 2 books per second: %.2f\n' "$route" \
            "$(calc "${seconds[local]} / ${seconds[$route]}")"
    done
    unset seconds
done
