#!/usr/bin/env bash
# Whole-book benchmark: plainleaf-cli speed-first and accuracy-first against plain unzip of the
# same archive into a fresh folder (the floor any unpacking converter has to pay) and, when they
# are installed, pandoc and calibre's ebook-convert.
#
#   bench/run.sh [--rounds N] [--peer-rounds N] [--no-peers] [--chapters N] [--kb K] [--seed S]
#                [--shape mixed|prose|both] [--library DIR | --no-library] [--reference CLI] [--micro]
#                [--build-dir DIR]
#
# Builds in Release and generates the books (400 chapters of 250 KB unless told otherwise) in two
# shapes: "mixed" (headings, pictures, style elements and now and then a script between the
# paragraphs) and "prose" (a novel: nothing but paragraphs of Chinese and Latin prose). It runs
# the tools round-robin over both books and prints for each book and tool the median wall-clock
# and CPU time, the ratio to that book's floor, the peak memory (maximum resident set size from
# /usr/bin/time -v) and how the peers compare. Then the same for a library (the EPUB books of
# ../shared/corpus, or --library DIR): `plainleaf-cli -j 2 -o OUT DIR` in either mode against
# unzipping the same books two at a time (and, for reference, unzipping each and removing its
# folder again, the file-system work that every conversion does at least). --reference CLI times another build's plainleaf-cli
# (the one before a change) in the same rounds, both modes. --micro runs the Google Benchmark micro-benchmarks
# afterwards. Run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=5 peer_rounds=3 peers=1 chapters=400 kb=250 seed=1 micro=0 build=build-bench shape=both library=../shared/corpus reference=
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift ;;
    --peer-rounds) peer_rounds=$2; shift ;;
    --no-peers) peers=0 ;;
    --chapters) chapters=$2; shift ;;
    --kb) kb=$2; shift ;;
    --seed) seed=$2; shift ;;
    --shape) shape=$2; shift ;;
    --micro) micro=1 ;;
    --build-dir) build=$2; shift ;;
    --library) library=$2; shift ;;
    --no-library) library= ;;
    --reference) reference=$(realpath "$2"); shift ;;
    *) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
  shift
done

bash scripts/install-deps.sh
targets=(plainleaf-cli plainleaf-make-book)
[ "$micro" = 1 ] && targets+=(plainleaf_bench)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAINLEAF_BUILD_BENCH=ON -DPLAINLEAF_BUILD_APP=OFF >/dev/null
cmake --build "$build" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target "${targets[@]}" >/dev/null

case "$shape" in
  both) shapes=(mixed prose) ;;
  mixed|prose) shapes=("$shape") ;;
  *) echo "--shape is mixed, prose or both"; exit 2 ;;
esac

work=$(realpath -m "$build/bench-run")
mkdir -p "$work"
declare -A book
for s in "${shapes[@]}"; do
  book[$s]="$work/book-$s-${chapters}x${kb}k-seed${seed}.epub"
  if [ ! -f "${book[$s]}" ]; then
    echo "Generating ${book[$s]} ..."
    extra=(); [ "$s" = prose ] && extra=(--prose)
    "$build/bench/plainleaf-make-book" "${book[$s]}.part" --chapters "$chapters" --kb "$kb" --seed "$seed" "${extra[@]}"
    mv "${book[$s]}.part" "${book[$s]}"
  fi
done
# The converter's work folders go below the run's folder, on the same disk as unzip's output.
export XDG_CACHE_HOME="$work/cache"
cli=$(realpath "$build/plainleaf-cli")

tools=(floor speed accuracy)
declare -A label=([floor]="unzip -qq -o (floor)" [speed]="plainleaf-cli --speed" [accuracy]="plainleaf-cli --accuracy"
                  [pandoc]="pandoc -f epub -t plain" [calibre]="ebook-convert"
                  [ref_speed]="reference --speed" [ref_accuracy]="reference --accuracy")
[ -n "$reference" ] && tools+=(ref_speed ref_accuracy)
if [ "$peers" = 1 ]; then
  command -v pandoc >/dev/null && tools+=(pandoc)
  command -v ebook-convert >/dev/null && tools+=(calibre)
fi

# run_tool SHAPE TOOL
run_tool() {
  local b=${book[$1]} o="$work/$1"
  case "$2" in
    floor) rm -rf "$o-unzipped" && mkdir "$o-unzipped"
           set -- unzip -qq -o "$b" -d "$o-unzipped" ;;
    speed) set -- "$cli" -q --speed "$b" "$o-speed.txt" ;;
    accuracy) set -- "$cli" -q --accuracy "$b" "$o-accuracy.txt" ;;
    ref_speed) set -- "$reference" -q --speed "$b" "$o-ref_speed.txt" ;;
    ref_accuracy) set -- "$reference" -q --accuracy "$b" "$o-ref_accuracy.txt" ;;
    pandoc) set -- pandoc -f epub -t plain "$b" -o "$o-pandoc.txt" ;;
    calibre) set -- ebook-convert "$b" "$o-calibre.txt" ;;
  esac
  timed "$@" >"$work/last.log" 2>&1 || { echo "$* failed:"; tail -5 "$work/last.log"; exit 1; }
}

# Runs a command under /usr/bin/time -v (CPU time, peak memory) and notes its wall-clock time.
timed() {
  local start=$EPOCHREALTIME status=0
  /usr/bin/time -v -o "$work/time.out" "$@" || status=$?
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", b - a }' >"$work/wall.out"
  return $status
}

# One line "wall cpu rss-kB": the wall-clock time to the microsecond from timed, the rest from
# /usr/bin/time -v's report (whose own wall clock counts hundredths only).
time_line() {
  awk -F': ' -v wall="$(cat "$work/wall.out")" '/User time/ { user = $2 } /System time/ { sys = $2 }
              /Maximum resident set size/ { rss = $2 } END { printf "%.4f %.3f %d\n", wall, user + sys, rss }' "$work/time.out"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for s in "${shapes[@]}"; do
  for t in "${tools[@]}"; do : >"$work/$s-$t.times"; done
  run_tool "$s" floor  # warms the page cache with the archive; not counted
done
for ((r = 1; r <= rounds; r++)); do
  for s in "${shapes[@]}"; do
    for t in "${tools[@]}"; do
      if [ "$t" = pandoc ] || [ "$t" = calibre ]; then [ "$r" -le "$peer_rounds" ] || continue; fi
      run_tool "$s" "$t"
      time_line >>"$work/$s-$t.times"
    done
  done
  echo "round $r of $rounds done"
done

mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }
for s in "${shapes[@]}"; do
  declare -A wall=() cpu=() peak=() count=()
  for t in "${tools[@]}"; do
    wall[$t]=$(cut -d' ' -f1 "$work/$s-$t.times" | median)
    cpu[$t]=$(cut -d' ' -f2 "$work/$s-$t.times" | median)
    peak[$t]=$(cut -d' ' -f3 "$work/$s-$t.times" | sort -n | tail -1)
    count[$t]=$(wc -l <"$work/$s-$t.times")
  done
  archive=$(stat -c %s "${book[$s]}")
  unpacked=$(du -sb "$work/$s-unzipped" | cut -f1)
  output=$(stat -c %s "$work/$s-speed.txt")
  echo
  echo "Book ($s): $(basename "${book[$s]}"): $chapters chapters of $kb KB, archive $(mb "$archive") MB, unpacked $(mb "$unpacked") MB"
  echo "Output of speed-first: $(mb "$output") MB of UTF-16; accuracy-first: $(mb "$(stat -c %s "$work/$s-accuracy.txt")") MB"
  echo
  printf '%-26s %6s %12s %12s %10s %12s %s\n' "tool" "rounds" "wall (med)" "CPU (med)" "peak MB" "wall/floor" "(min-max)"
  for t in "${tools[@]}"; do
    printf '%-26s %6s %11.3fs %11.3fs %10.1f %11.2fx %s\n' "${label[$t]}" "${count[$t]}" "${wall[$t]}" "${cpu[$t]}" \
      "$(awk -v k="${peak[$t]}" 'BEGIN { print k * 1024 / 1e6 }')" "$(awk -v a="${wall[$t]}" -v b="${wall[floor]}" 'BEGIN { print a / b }')" \
      "($(cut -d' ' -f1 "$work/$s-$t.times" | sort -n | sed -n '1p;$p' | paste -sd-))"
  done
  echo
  for mode in speed accuracy; do
    for peer in pandoc calibre; do
      [ -n "${wall[$peer]:-}" ] || continue
      awk -v m="${label[$mode]}" -v p="${label[$peer]}" -v a="${wall[$peer]}" -v b="${wall[$mode]}" \
        'BEGIN { printf "%s is %.1f times as fast as %s (wall clock)\n", m, a / b, p }'
    done
  done
  for mode in speed accuracy; do
    awk -v m="${label[$mode]}" -v rss="${peak[$mode]}" -v out="$(stat -c %s "$work/$s-$mode.txt")" \
      'BEGIN { bound = 2 * out + 64e6; used = rss * 1024
               printf "%s peak memory %.1f MB, bound 2 x output + 64 MB = %.1f MB: %s\n", m, used / 1e6, bound / 1e6,
                      used <= bound ? "within" : "ABOVE" }'
  done
  awk -v s="${wall[speed]}" -v a="${wall[accuracy]}" -v f="${wall[floor]}" -v shape="$s" \
    'BEGIN { printf "targets (%s): speed-first %.2fx the floor (at most 0.5x): %s; accuracy-first %.2fx (at most 0.7x): %s\n",
             shape, s / f, s / f <= 0.5 ? "met" : "MISSED", a / f, a / f <= 0.7 ? "met" : "MISSED" }'
  unset wall cpu peak count
done

# The library: every book of the folder, two at a time.
if [ -n "$library" ] && compgen -G "$library/*.epub" >/dev/null; then
  library=$(realpath "$library")
  lib_books=("$library"/*.epub)
  # run_library TOOL
  run_library() {
    local o="$work/library-$1"
    rm -rf "$o" && mkdir "$o"
    case "$1" in
      # unzip makes each book's folder itself.
      floor) for b in "${lib_books[@]}"; do printf '%s\0-d\0%s\0' "$b" "$o/$(basename "$b" .epub)"; done |
               timed xargs -0 -P 2 -n 3 unzip -qq -o >"$work/last.log" 2>&1 ||
               { echo "unzip of the library failed:"; tail -5 "$work/last.log"; exit 1; } ;;
      # What a converter that must unpack every member and remove its work folder again pays at
      # least (one shell more per book than the floor).
      floor_rm) for b in "${lib_books[@]}"; do printf '%s\0%s\0' "$b" "$o/$(basename "$b" .epub)"; done |
               timed xargs -0 -P 2 -n 2 sh -c 'unzip -qq -o "$0" -d "$1" && rm -rf "$1"' \
                 >"$work/last.log" 2>&1 || { echo "unzip and removal of the library failed:"; tail -5 "$work/last.log"; exit 1; } ;;
      speed|accuracy|ref_speed|ref_accuracy)
        local program=$cli mode=$1
        [[ $1 == ref_* ]] && program=$reference mode=${1#ref_}
        # Exit code 3 (some books lost chapters) is no failure of the run.
        timed "$program" -q -j 2 "--$mode" -o "$o" "$library" >"$work/last.log" 2>&1 ||
          [ $? -eq 3 ] || { echo "the library in mode $1 failed:"; tail -5 "$work/last.log"; exit 1; } ;;
    esac
  }
  lib_tools=(floor floor_rm speed accuracy)
  declare -A lib_label=([floor]="unzip -qq -o, 2 at a time" [floor_rm]="unzip + rm -rf, 2 at a time" [speed]="plainleaf-cli -j 2 --speed" [accuracy]="plainleaf-cli -j 2 --accuracy"
                        [ref_speed]="reference -j 2 --speed" [ref_accuracy]="reference -j 2 --accuracy")
  [ -n "$reference" ] && lib_tools+=(ref_speed ref_accuracy)
  for t in "${lib_tools[@]}"; do : >"$work/library-$t.times"; done
  run_library floor  # warms the page cache
  for ((r = 1; r <= rounds; r++)); do
    for t in "${lib_tools[@]}"; do
      run_library "$t"
      time_line >>"$work/library-$t.times"
    done
  done
  declare -A wall=() cpu=() peak=()
  for t in "${lib_tools[@]}"; do
    wall[$t]=$(cut -d' ' -f1 "$work/library-$t.times" | median)
    cpu[$t]=$(cut -d' ' -f2 "$work/library-$t.times" | median)
    peak[$t]=$(cut -d' ' -f3 "$work/library-$t.times" | sort -n | tail -1)
  done
  echo
  echo "Library: ${#lib_books[@]} books of $library, $(mb "$(cat "${lib_books[@]}" | wc -c)") MB of archives"
  echo
  printf '%-30s %6s %12s %12s %10s %12s %s\n' "tool" "rounds" "wall (med)" "CPU (med)" "peak MB" "wall/floor" "(min-max)"
  for t in "${lib_tools[@]}"; do
    printf '%-30s %6s %11.3fs %11.3fs %10.1f %11.2fx %s\n' "${lib_label[$t]}" "$rounds" "${wall[$t]}" "${cpu[$t]}" \
      "$(awk -v k="${peak[$t]}" 'BEGIN { print k * 1024 / 1e6 }')" "$(awk -v a="${wall[$t]}" -v b="${wall[floor]}" 'BEGIN { print a / b }')" \
      "($(cut -d' ' -f1 "$work/library-$t.times" | sort -n | sed -n '1p;$p' | paste -sd-))"
  done
  for mode in speed accuracy; do
    # Each book is converted by a process of its own: the peak is that of the largest book's.
    largest=$(find "$work/library-$mode" -name '*.txt' -printf '%s\n' | sort -n | tail -1)
    awk -v m="${lib_label[$mode]}" -v rss="${peak[$mode]}" -v out="${largest:-0}" \
      'BEGIN { bound = 2 * out + 64e6; used = rss * 1024
               printf "%s peak memory %.1f MB, bound 2 x largest output + 64 MB = %.1f MB: %s\n", m, used / 1e6, bound / 1e6,
                      used <= bound ? "within" : "ABOVE" }'
  done
  awk -v s="${wall[speed]}" -v a="${wall[accuracy]}" -v f="${wall[floor]}" \
    'BEGIN { printf "targets (library): speed-first %.2fx the floor (at most 0.7x): %s; accuracy-first %.2fx (at most 0.9x): %s\n",
             s / f, s / f <= 0.7 ? "met" : "MISSED", a / f, a / f <= 0.9 ? "met" : "MISSED" }'
  unset wall cpu peak
fi

if [ "$micro" = 1 ]; then
  echo
  "$build/bench/plainleaf_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
fi
