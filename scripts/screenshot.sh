#!/usr/bin/env bash
# Takes pictures of the main dialog and the About box as they appear on an X display (a virtual
# one, Xvfb): docs/plainleaf-dialog.png and docs/plainleaf-about.png.
#
# usage: scripts/screenshot.sh [BUILD-DIR] [OUTPUT-DIR]   (defaults: build-app, docs)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build-app}"
out="${2:-docs}"
cd "$root"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DPLAINLEAF_BUILD_APP=ON -DPLAINLEAF_BUILD_TESTS=ON
fi
cmake --build "$build" -j2 --target plainleaf plainleaf_screenshot
mkdir -p "$out"

# 96 DPI, as the dialog's layout was drawn for; the dialog font and its CJK fallback come from
# fontconfig as on any desktop. The pictures show the program in its own language, Chinese.
xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -dpi 96" \
  env -u LANGUAGE LC_ALL=zh_CN.UTF-8 QT_QPA_PLATFORM=xcb "$build/tests/app/plainleaf_screenshot" "$out"

echo "wrote $out/plainleaf-dialog.png and $out/plainleaf-about.png"
