#!/usr/bin/env bash
# Converts every corpus book with the Windows plainleaf-cli.exe under Wine and with the Linux
# plainleaf-cli, speed first and accuracy first, then with two Simplified <-> Traditional
# conversions and in two legacy encodings, and fails when any two outputs differ in a byte; then
# one book to standard output on both, with either line end.
# Usage: scripts/windows-corpus-check.sh WINDOWS-BUILD-DIR LINUX-BUILD-DIR [CORPUS-DIR]
# Expects WINEPREFIX (and WINEDEBUG) set as scripts/test-windows.sh sets them.
set -euo pipefail
cd "$(dirname "$0")/.."
win_build=$1
linux_build=$2
corpus=${3:-../shared/corpus}

find_program() {  # build-dir name
  find "$1" -name "$2" -type f -perm -u+x -not -path '*/CMakeFiles/*' 2>/dev/null | head -n 1
}
if [ -z "$(find_program "$linux_build" plainleaf-cli)" ]; then
  cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux_build" --target plainleaf-cli -j2
fi
linux_cli=$(find_program "$linux_build" plainleaf-cli)
windows_cli=$(find "$win_build" -name plainleaf-cli.exe -type f -not -path '*/CMakeFiles/*' | head -n 1)
[ -n "$linux_cli" ] && [ -n "$windows_cli" ] || { echo "plainleaf-cli not built" >&2; exit 1; }

# Books whose chapters are in the ANSI code page (GBK ones among them) decode alike only under the
# same one: both programs run in a Chinese locale, where each takes 936.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/books"
cp "$corpus"/*.epub "$work/books/"
passed=0
failed=0
# Each side converts the whole corpus as one library folder per mode (books side by side, each in
# a process of its own), so Wine starts a handful of times instead of twice per book. A book that
# fails leaves no text: it must fail on both sides.
declare -A runs=(
  [speed]="--speed" [accuracy]="--accuracy"
  [s2t]="--speed --chinese s2t" [tw2sp]="--speed --chinese tw2sp --encoding gb18030"
  [big5]="--speed --encoding big5 --chinese s2tw"
)
for mode in speed accuracy s2t tw2sp big5; do
  linux_code=0
  windows_code=0
  # shellcheck disable=SC2086  # the run's options, word by word
  "$linux_cli" --quiet --chapter-titles ${runs[$mode]} -j "$jobs" -o "$work/linux-$mode" "$work/books" \
    >"$work/linux-$mode.log" 2>&1 || linux_code=$?
  # shellcheck disable=SC2086
  wine "$windows_cli" --quiet --chapter-titles ${runs[$mode]} -j "$jobs" -o "$work/windows-$mode" "$work/books" \
    >"$work/windows-$mode.log" 2>&1 || windows_code=$?
  if [ "$linux_code" -ne "$windows_code" ]; then
    failed=$((failed + 1))
    echo "DIFFERS: ${runs[$mode]} exits $linux_code on Linux, $windows_code on Windows"
    # What each side said, for the next reader of this log: the work folder goes at the end.
    tail -n 5 "$work/linux-$mode.log" "$work/windows-$mode.log" || true
  fi
  mkdir -p "$work/linux-$mode" "$work/windows-$mode"
  for book in "$work"/books/*.epub; do
    name=$(basename "$book" .epub)
    name=${name%%.*}  # the text is named after the book up to its first dot
    linux_out=$work/linux-$mode/$name.txt
    windows_out=$work/windows-$mode/$name.txt
    if [ -e "$linux_out" ] && cmp -s "$linux_out" "$windows_out"; then
      passed=$((passed + 1))
    elif [ ! -e "$linux_out" ] && [ ! -e "$windows_out" ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "DIFFERS: $name ${runs[$mode]}"
      [ -e "$linux_out" ] && [ -e "$windows_out" ] && cmp "$linux_out" "$windows_out" | head -n 1 || true
    fi
  done
done

# Standard output takes the bytes as they are: no CR added before an LF, none lost.
first=$(find "$work/books" -name '*.epub' | sort | head -n 1)
for newline in lf crlf; do
  "$linux_cli" --speed --newline "$newline" "$first" - >"$work/stdout.linux" 2>/dev/null || true
  wine "$windows_cli" --speed --newline "$newline" "$first" - >"$work/stdout.windows" 2>/dev/null || true
  if [ -s "$work/stdout.linux" ] && cmp -s "$work/stdout.linux" "$work/stdout.windows"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "DIFFERS: $(basename "$first") to standard output with --newline $newline"
  fi
done
echo "corpus on Windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
