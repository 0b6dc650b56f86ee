#!/usr/bin/env bash
# Builds the Windows programs, their installer and portable archive with the MinGW-w64 cross
# compiler and NSIS, and runs the test suite under Wine, headless (the installer's test among it);
# then converts every corpus book with plainleaf-cli.exe under Wine and compares the bytes with
# the Linux build's output in both modes; then drives the dialog end to end on a virtual display.
# Usage: scripts/test-windows.sh [WINDOWS-BUILD-DIR [LINUX-BUILD-DIR]]  (default build-win, build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win}
linux_build=${2:-build}
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2

bash scripts/windows-deps.sh "$build"
build=$(cd "$build" && pwd)

# A Wine of the build's own: no window, no question about Mono or Gecko, nothing of the user's.
# The test suite and the corpus check share this prefix, which stays for the next run and for
# tests run by hand; the installer test and the dialog check each make one that lasts for their
# run only.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi
# Windows without a display: the dialog tests make real windows, which Wine's null graphics
# driver gives them headless. Set before the server below starts the prefix's desktop. A run that
# shows windows (under Xvfb) uses a prefix of its own.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wineserver -w
# One Wine server for the whole run instead of one started and stopped per test program.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# The prefix's services start with the first program and stay with the server. Started here, they
# hold no test's output open; started by a test, they would keep its pipe open and CTest would
# wait for it until the test's timeout.
wine cmd /c exit >/dev/null 2>&1 </dev/null || true

# plainleaf.exe's icon is drawn by the Linux build's icon tool (Qt does not run in the cross build).
# A Linux build folder that does not exist yet is configured as scripts/test.sh configures it, so
# that its later run builds on it rather than starting over.
if [ ! -f "$linux_build/build.ninja" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLAINLEAF_BUILD_TESTS=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="${PLAINLEAF_WERROR:-OFF}"
fi
cmake --build "$linux_build" --target plainleaf_draw_icon -j"$jobs"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DPLAINLEAF_DEPS_PREFIX="$build/deps/prefix" \
  -DPLAINLEAF_BUILD_APP=OFF -DPLAINLEAF_HOST_BUILD_DIR="$(cd "$linux_build" 2>/dev/null && pwd || echo "$linux_build")"
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

bash scripts/windows-corpus-check.sh "$build" "$linux_build"

# The dialog as a user drives it, on a virtual X display of its own.
bash scripts/windows-dialog-check.sh "$build"
