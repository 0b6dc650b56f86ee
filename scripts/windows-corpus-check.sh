#!/usr/bin/env bash
# Converts every corpus book with the Windows plainleaf-cli.exe under Wine and with the Linux
# plainleaf-cli, speed first and accuracy first, and fails when any two outputs differ in a byte.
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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$corpus"/*.epub "$work/"
passed=0
failed=0
for book in "$work"/*.epub; do
  name=$(basename "$book" .epub)
  for mode in speed accuracy; do
    # The Linux run leaves no trace in the folder the Windows run reads.
    linux_out=$work/$name.$mode.linux.txt
    windows_out=$work/$name.$mode.windows.txt
    linux_code=0
    windows_code=0
    "$linux_cli" --quiet --chapter-titles "--$mode" "$book" "$linux_out" >/dev/null 2>&1 || linux_code=$?
    wine "$windows_cli" --quiet --chapter-titles "--$mode" "$book" "$windows_out" >/dev/null 2>&1 || windows_code=$?
    if [ "$linux_code" -eq "$windows_code" ] && cmp -s "$linux_out" "$windows_out" 2>/dev/null; then
      passed=$((passed + 1))
    elif [ "$linux_code" -eq "$windows_code" ] && [ ! -e "$linux_out" ] && [ ! -e "$windows_out" ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "DIFFERS: $name --$mode (exit $linux_code on Linux, $windows_code on Windows)"
      [ -e "$linux_out" ] && [ -e "$windows_out" ] && cmp "$linux_out" "$windows_out" | head -n 1 || true
    fi
  done
done
echo "corpus on Windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
