#!/usr/bin/env bash
# Installs what is missing, builds everything (also what scripts/run.sh left out) and runs the
# whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# CI treats every compiler warning as an error.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLAINLEAF_BUILD_TESTS=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${PLAINLEAF_WERROR:-OFF}"
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
