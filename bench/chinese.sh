#!/usr/bin/env bash
# What Simplified <-> Traditional costs on a whole book: plainleaf-cli with --chinese t2s against
# the same conversion without it plus OpenCC's own time for the book's plain text (Debian's
# opencc command), which is the floor of any converter that runs OpenCC over the text.
#   bench/chinese.sh [--rounds N] [--chapters N] [--kb K] [--seed S] [--config C] [--build-dir DIR]
# The book is the "prose" shape of bench/run.sh (a novel: Chinese and Latin paragraphs), 400
# chapters of 250 KB by default: about 100 MB of XHTML. Target: with <= (without + opencc) x 1.1.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=5 chapters=400 kb=250 seed=1 config=t2s build=build-bench
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift ;;
    --chapters) chapters=$2; shift ;;
    --kb) kb=$2; shift ;;
    --seed) seed=$2; shift ;;
    --config) config=$2; shift ;;
    --build-dir) build=$2; shift ;;
    *) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
  shift
done

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAINLEAF_BUILD_BENCH=ON -DPLAINLEAF_BUILD_APP=OFF >/dev/null
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
cmake --build "$build" -j"$jobs" --target plainleaf-cli plainleaf-make-book >/dev/null

work=$(realpath -m "$build/bench-run")
mkdir -p "$work"
book="$work/book-prose-${chapters}x${kb}k-seed${seed}.epub"
if [ ! -f "$book" ]; then
  echo "Generating $book ..."
  "$build/bench/plainleaf-make-book" "$book.part" --chapters "$chapters" --kb "$kb" --seed "$seed" --prose
  mv "$book.part" "$book"
fi
export XDG_CACHE_HOME="$work/cache"
cli=$(realpath "$build/plainleaf-cli")
# OpenCC's input: the book's plain text as UTF-8, the form OpenCC reads.
"$cli" -q --speed --encoding utf-8 --newline lf "$book" "$work/chinese-plain.txt"

seconds() {  # the wall-clock seconds of the command
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "$* failed"; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/chinese-without.times"; : >"$work/chinese-with.times"; : >"$work/chinese-opencc.times"
for ((r = 1; r <= rounds; r++)); do
  seconds "$cli" -q --speed "$book" "$work/chinese-without.txt" >>"$work/chinese-without.times"
  seconds "$cli" -q --speed --chinese "$config" "$book" "$work/chinese-with.txt" >>"$work/chinese-with.times"
  seconds opencc -c "$config" -i "$work/chinese-plain.txt" -o "$work/chinese-opencc.txt" >>"$work/chinese-opencc.times"
  echo "round $r of $rounds done"
done
without=$(median <"$work/chinese-without.times")
with=$(median <"$work/chinese-with.times")
opencc=$(median <"$work/chinese-opencc.times")
echo
echo "Book: $(basename "$book"), plain text $(awk -v b="$(stat -c %s "$work/chinese-plain.txt")" 'BEGIN { printf "%.1f", b / 1e6 }') MB of UTF-8"
printf '%-40s %10.3fs\n' "plainleaf-cli --speed" "$without" "plainleaf-cli --speed --chinese $config" "$with" \
  "opencc -c $config (the plain text)" "$opencc"
awk -v w="$with" -v a="$without" -v o="$opencc" -v c="$config" \
  'BEGIN { r = w / (a + o); printf "with %s / (without + opencc) = %.2f (at most 1.10): %s\n", c, r, r <= 1.10 ? "met" : "MISSED"
           printf "with %s / without = %.2f\n", c, w / a }'
