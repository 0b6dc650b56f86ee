#!/usr/bin/env bash
# Runs the fuzz targets of a build made with -DPLAINLEAF_BUILD_FUZZ=ON -DPLAINLEAF_SANITIZE=ON,
# one after another, each for SECONDS on its seed corpus (written afresh by plainleaf_fuzz_seeds).
#   scripts/fuzz.sh BUILD-DIR SECONDS [TARGET...]
# Targets: markup_fast markup_engine xml_cursor chapter_decoding archive chapter_walk (default: all).
# PLAINLEAF_FUZZ_EXTRA_SEEDS may name a folder with more seeds in subfolders named like the targets.
# Crash inputs land in BUILD-DIR/fuzz-crashes; the exit status is non-zero when any target failed.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 BUILD-DIR SECONDS [TARGET...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(markup_fast markup_engine xml_cursor chapter_decoding archive chapter_walk)

# Each input becomes a file (or a whole work folder): on a memory file system that runs many
# times faster than on disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

seeds=$build/fuzz-seeds
rm -rf "$seeds"
"$build/fuzz/plainleaf_fuzz_seeds" "$seeds"
mkdir -p "$build/fuzz-crashes" "$build/fuzz-logs"

failed=0
printf '%-18s %12s %8s %s\n' target executions seconds result
for t in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$t
  mkdir -p "$corpus"
  dirs=("$corpus" "$seeds/$t")
  extra=${PLAINLEAF_FUZZ_EXTRA_SEEDS:-}
  [ -n "$extra" ] && [ -d "$extra/$t" ] && dirs+=("$extra/$t")
  log=$build/fuzz-logs/$t.log
  start=$SECONDS
  result=clean
  # One process on a shared machine: no -jobs, and a low priority.
  nice -n 10 "$build/fuzz/plainleaf_fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$t-" "${dirs[@]}" >"$log" 2>&1 || result=FAILED
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  printf '%-18s %12s %8s %s\n' "$t" "${runs:-?}" "$((SECONDS - start))" "$result"
  if [ "$result" != clean ]; then
    failed=1
    grep -E 'ERROR|SUMMARY|runtime error|left behind|Test unit written' "$log" | head -20 >&2 || true
  fi
done
exit $failed
