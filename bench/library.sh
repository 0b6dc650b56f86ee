#!/usr/bin/env bash
# The library measured on the corpus of real books (../shared/corpus beside the repository), in
# one process: two conversions at once against one at a time (each with one chapter thread), and
# plainleaf_convert_file against the command line's own conversion of each book (RunCommandLine in
# the same process, so that no process start is counted). Prints medians and ratios.
#
#   bench/library.sh [--rounds N] [--build-dir DIR] [--corpus DIR]    (defaults 5, build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=5 build=build-bench corpus=../shared/corpus
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift ;;
    --build-dir) build=$2; shift ;;
    --corpus) corpus=$2; shift ;;
    *) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
  shift
done

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAINLEAF_BUILD_BENCH=ON -DPLAINLEAF_BUILD_APP=OFF >/dev/null
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
cmake --build "$build" -j"$jobs" --target plainleaf-library-bench >/dev/null
work=$build/library-run
rm -rf "$work"
mkdir -p "$work"
"$build/bench/plainleaf-library-bench" "$corpus" "$work" "$rounds"
