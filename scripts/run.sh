#!/usr/bin/env bash
# Installs what is missing, builds Plainleaf and runs it:
#   scripts/run.sh                 the dialog when there is a display, else the sample book converted
#   scripts/run.sh BOOK.epub ...   plainleaf-cli with these arguments
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ $# -gt 0 ]; then
  cd "$here"  # the books and targets are named relative to where the user stands
  exec "$root/build/plainleaf-cli" "$@"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/app/plainleaf ]; then
  exec build/app/plainleaf
fi
bash scripts/make-sample.sh build/sample.epub
build/plainleaf-cli --chapter-titles build/sample.epub build/sample.txt
echo "build/sample.txt (UTF-16LE) reads:"
iconv -f UTF-16 -t UTF-8 build/sample.txt
