#!/usr/bin/env bash
# A library converted on a two-node Slurm cluster started on this machine:
#  1. the corpus plus copies of it in sub-folders, as a 4-task array through plainleaf-slurm,
#     gives the same files, byte for byte, as `plainleaf-cli -j 2 -o DIR LIBRARY`, and the merged
#     report names every book once;
#  2. a node set down while a task of the array runs there: the task is re-queued, runs again on
#     the other node (a report line with restart count 1) and finishes only what is missing;
#     every book ends with exactly one whole text and nothing half-written is left.
# The daemons are stopped however the test ends.
# usage: slurm-test.sh PLAINLEAF-CLI PLAINLEAF-SLURM CORPUS-FOLDER
set -euo pipefail

cli=$(readlink -f "$1") slurm_script=$(readlink -f "$2") corpus=$(readlink -f "$3")
# The summaries it reads are the program's Chinese ones, whatever the machine's locale.
unset LANGUAGE
export LC_ALL=zh_CN.UTF-8
here=$(dirname "$(readlink -f "$0")")
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the test cluster's daemons run as root (munge as its own user)"
    exit 77
fi
for program in slurmctld slurmd sbatch /usr/sbin/munged; do
    command -v "$program" >/dev/null || { echo "$program is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
done
ls "$corpus"/*.epub >/dev/null || { echo "no books in $corpus" >&2; exit 1; }

scratch=$(mktemp -d /tmp/plainleaf-slurm-test.XXXXXX)
chmod 0755 "$scratch"
# shellcheck source=tests/cluster/slurm-cluster.sh
source "$here/slurm-cluster.sh"
finish() {
    local code=$?
    set +e  # whatever fails here, the daemons must still be stopped
    if [ $code -ne 0 ]; then
        echo "--- logs of the failed run:" >&2
        local log
        for log in "$scratch"/jobs*/task-*.out "$scratch"/jobs*/report-*.jsonl "$scratch"/jobs*/summary.txt; do
            [ -f "$log" ] || continue
            echo "== $log" >&2
            tail -n 12 "$log" | cut -c1-200 >&2
        done
        grep -h -i -E 'requeue|node_fail|n2|error' "$scratch"/cluster/log/slurmctld.log 2>/dev/null | tail -n 25 >&2 || true
    fi
    cluster_stop
    rm -rf "$scratch"
    exit $code
}
trap finish EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
export XDG_CACHE_HOME=$scratch/cache PLAINLEAF_WORK_ROOT=$scratch/cache
export PLAINLEAF_CLI=$cli

# One processor per node: two tasks at once, one on each node.
cluster_start "$scratch/cluster" 1 || fail "the cluster did not start"

# The books of a merged summary and of the reports: each book in exactly one final line.
check_reports() { # JOB-DIR BOOKS
    local job_dir=$1 books=$2
    /usr/bin/python3 - "$job_dir" "$books" <<'PY'
import json, pathlib, sys
job_dir, books = pathlib.Path(sys.argv[1]), int(sys.argv[2])
listed = [p for p in (job_dir / "books.list0").read_bytes().split(b"\0") if p]
final = {}
for report in sorted(job_dir.glob("report-*.jsonl")):
    for line in report.read_text().splitlines():
        entry = json.loads(line)
        if entry["outcome"] in ("converted", "lost-chapters", "failed") or entry["book"] not in final:
            final[entry["book"]] = entry
assert len(listed) == books, (len(listed), books)
assert sorted(final) == sorted(p.decode() for p in listed), "a book is missing from the reports"
bad = [b for b, e in final.items() if e["outcome"] not in ("converted", "lost-chapters")]
assert not bad, bad
PY
}

# 1. The corpus and copies of it in sub-folders, which give same-named texts in other folders.
library=$scratch/library
mkdir -p "$library/copies/one" "$library/copies/two/deeper"
cp "$corpus"/*.epub "$library/"
cp "$corpus"/*.epub "$library/copies/one/"
cp "$corpus"/*.epub "$library/copies/two/deeper/"
books=$(find "$library" -iname '*.epub' | wc -l)
"$cli" -q -j 2 -o "$scratch/local" "$library" || [ $? -eq 3 ] || fail "the local run failed"

"$slurm_script" -n 4 -J corpus --job-dir "$scratch/jobs1" "$library" "$scratch/cluster-out" >"$scratch/submit1.txt" ||
    fail "plainleaf-slurm could not submit: $(cat "$scratch/submit1.txt")"
cluster_wait_idle 120 || fail "the array did not end within 120 s"
diff -r "$scratch/local" "$scratch/cluster-out" || fail "the cluster's texts differ from the local run's"
check_reports "$scratch/jobs1" "$books" || fail "the reports do not name every book once as converted"
grep -q "报告中共 $books 本书：已转换 $books 本" "$scratch/jobs1/summary.txt" ||
    fail "the merged summary does not count $books converted books: $(cat "$scratch/jobs1/summary.txt")"
grep -q "清单中有 0 本没有出现在任何报告里" "$scratch/jobs1/summary.txt" || fail "the summary misses books"
echo "ok: $books books on a 4-task array equal the local run; the merged report names each once"

# 2. A node that fails while its task converts large books.
big=$scratch/big
/usr/bin/python3 "$here/make-books.py" "$big" 40 30 300
"$cli" -q -j 2 --accuracy -o "$scratch/big-local" "$big" || fail "the local run of the large books failed"
"$slurm_script" -n 2 -J failure --job-dir "$scratch/jobs2" "$big" "$scratch/big-out" -- --accuracy \
    >"$scratch/submit2.txt" || fail "plainleaf-slurm could not submit: $(cat "$scratch/submit2.txt")"
array=$(sed -n 's/.*job array \([0-9]*\),.*/\1/p' "$scratch/submit2.txt")

# Wait until a task runs on n2 and has finished some of its books, but not all.
victim=""
for _ in $(seq 600); do
    victim=$(squeue -h -r -j "$array" -o '%i %t %N' | awk '$2 == "R" && $3 == "n2" { print $1 }' | head -1)
    if [ -n "$victim" ]; then
        report=$scratch/jobs2/report-${victim#*_}.jsonl
        [ -s "$report" ] && break
    fi
    sleep 0.05
done
[ -n "$victim" ] && [ -s "$report" ] || fail "no task of the array was seen running on n2"
done_before=$(wc -l <"$report")
[ "$done_before" -lt 20 ] || fail "the task on n2 finished before the node could be set down"
scontrol update nodename=n2 state=down reason=plainleaf-test
for _ in $(seq 200); do
    [ "$(squeue -h -j "$victim" -o %t 2>/dev/null)" = PD ] && break
    sleep 0.1
done
[ "$(squeue -h -j "$victim" -o %t)" = PD ] || fail "task $victim was not re-queued after its node failed"
scontrol update jobid="$victim" StartTime=now
cluster_wait_idle 120 || fail "the re-queued task did not end within 120 s"

grep -q '"restarts":1' "$report" || fail "no line of $report comes from the re-run (restart count 1)"
grep -q 'NODE FAILURE' "$scratch"/jobs2/task-*_"${victim#*_}".out || fail "the task's log does not tell the node failure"
texts=$(find "$scratch/big-out" -type f -name '*.txt' | wc -l)
[ "$texts" -eq 40 ] || fail "$texts texts for 40 books"
leftovers=$(find "$scratch/big-out" -type f ! -name '*.txt')
[ -z "$leftovers" ] || fail "files left beside the texts: $leftovers"
diff -r "$scratch/big-local" "$scratch/big-out" || fail "a text of the re-run differs from the local run's"
check_reports "$scratch/jobs2" 40 || fail "the reports of the re-queued array do not name every book once"
grep -q "报告中共 40 本书：已转换 40 本" "$scratch/jobs2/summary.txt" ||
    fail "the merged summary: $(cat "$scratch/jobs2/summary.txt")"
echo "the re-queued task's report:"; cut -c1-160 "$report" | sed -n "1,4p;\$p"
echo "ok: node n2 set down after $done_before books of task $victim; re-queued, re-run with restart count 1," \
    "every book converted once and whole"
