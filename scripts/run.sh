#!/usr/bin/env bash
# Installs what is missing, builds the program it runs (not the tests) and runs it:
#   scripts/run.sh                 the dialog when there is a display, else the sample book converted
#   scripts/run.sh BOOK.epub ...   plainleaf-cli with these arguments
# Package installation and build output go to build/run.log; the screen gets one line per stage
# (on standard error, so that plainleaf-cli's own standard output stays the text alone).
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build
log=$root/build/run.log
: >"$log"

# Stage TEXT COMMAND...: runs the command into the log; on failure shows the log's end and stops.
Stage() {
  local text=$1 start=$SECONDS
  shift
  printf '%s ... ' "$text" >&2
  if "$@" >>"$log" 2>&1; then
    printf 'done (%d s)\n' $((SECONDS - start)) >&2
  else
    printf 'failed; the end of %s:\n' "$log" >&2
    tail -n 25 "$log" >&2
    exit 1
  fi
}

dialog=""
[ $# -eq 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && dialog=1
targets=(plainleaf-cli)
[ -n "$dialog" ] && targets=(plainleaf)

# A first configuration leaves the tests out; scripts/test.sh turns them on in the same build.
configure=(cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ -f build/CMakeCache.txt ] || configure+=(-DPLAINLEAF_BUILD_TESTS=OFF)

Stage "Installing the Debian packages it needs" bash scripts/install-deps.sh run
Stage "Configuring" "${configure[@]}"
Stage "Building ${targets[*]}" cmake --build build -j"$(nproc)" --target "${targets[@]}"

if [ $# -gt 0 ]; then
  cd "$here"  # the books and targets are named relative to where the user stands
  exec "$root/build/plainleaf-cli" "$@"
fi
if [ -n "$dialog" ]; then
  exec build/app/plainleaf
fi
Stage "Converting the sample book" bash -c \
  'bash scripts/make-sample.sh build/sample.epub && build/plainleaf-cli --chapter-titles build/sample.epub build/sample.txt'
echo "build/sample.txt (UTF-16LE) reads:"
iconv -f UTF-16 -t UTF-8 build/sample.txt
