#!/usr/bin/env bash
# Checks that a change left the output alone: every book of ../shared/corpus and the two books
# of the benchmark (generated as bench/run.sh generates them), in both modes, with and without
# the table of contents, converted by another build's plainleaf-cli (the one before the change)
# and by this one must give the same bytes.
#
#   bench/same-output.sh REFERENCE-CLI [--build-dir DIR] [--corpus DIR]
#
# Prints one line per difference and the counts; the exit status is 1 when anything differs.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
reference=$(realpath "$1")
shift
build=build-bench corpus=../shared/corpus
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$2; shift ;;
    --corpus) corpus=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAINLEAF_BUILD_BENCH=ON -DPLAINLEAF_BUILD_APP=OFF >/dev/null
cmake --build "$build" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target plainleaf-cli plainleaf-make-book >/dev/null
cli=$(realpath "$build/plainleaf-cli")
work=$(realpath -m "$build/same-output")
rm -rf "$work"
mkdir -p "$work/cache"
export XDG_CACHE_HOME="$work/cache"

books=("$corpus"/*.epub)
for shape in mixed prose; do
  b="$(realpath -m "$build/bench-run")/book-$shape-400x250k-seed1.epub"
  if [ ! -f "$b" ]; then
    mkdir -p "$(dirname "$b")"
    extra=(); [ "$shape" = prose ] && extra=(--prose)
    "$build/bench/plainleaf-make-book" "$b.part" --chapters 400 --kb 250 --seed 1 "${extra[@]}"
    mv "$b.part" "$b"
  fi
  books+=("$b")
done

same=0 differ=0
for b in "${books[@]}"; do
  for options in "--speed" "--accuracy" "--speed --chapter-titles" "--accuracy --chapter-titles"; do
    status=()
    for who in reference new; do
      program=$cli
      [ "$who" = reference ] && program=$reference
      # shellcheck disable=SC2086
      "$program" -q $options "$b" "$work/$who.txt" >"$work/$who.log" 2>&1 && status+=(0) || status+=($?)
    done
    if [ "${status[0]}" = "${status[1]}" ] && cmp -s "$work/reference.txt" "$work/new.txt"; then
      same=$((same + 1))
    else
      differ=$((differ + 1))
      echo "DIFFERS: $(basename "$b") $options (exit codes ${status[*]})"
    fi
    rm -f "$work/reference.txt" "$work/new.txt"
  done
done
echo "${#books[@]} books, $((same + differ)) conversions: $same the same, $differ different"
[ "$differ" -eq 0 ]
