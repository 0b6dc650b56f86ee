#!/usr/bin/env bash
# The conversion tests built by clang with ThreadSanitizer: the members of a book unpacked side by
# side, the chapters converted side by side on worker threads while the archive is still being
# unpacked, and everything those threads call (inflation, chapter decoding, both markup paths, the
# hand-off to the text or the file). Any report fails the run.
#
#   scripts/tsan.sh [BUILD-DIR]     (default build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tsan}

export CC=clang CXX=clang++
export TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLAINLEAF_BUILD_APP=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j"$(nproc)" --target plainleaf_tests plainleaf-cli plainleaf_api_tests
# The whole-book tests run every conversion through the worker threads; the corpus test does it
# for real books in both modes; the concurrent-conversion test runs whole books on several threads
# of the process at once, and the chapter walk's tests the walk and its work folder; the archive
# tests unpack hostile archives on several threads. The test that exhausts the memory is left
# out: the sanitizer's allocator ends the process where the program would get its bad_alloc.
"$build/tests/plainleaf_tests" \
  --gtest_filter='ChapterWorkersTest.*:ReaderOptionsTest.*:ChineseConversion.*:ExtractionProgress.*:HostileArchiveTest.*:PrepareBookTest.*:ConvertBookTest.*:ConvertBookToFileTest.*:HostileBookTest.*:ConvertBookCorpus.*:ConcurrentConversion.*:ChapterWalk.*:RunCommandLineTest.*:ConvertCommandTest.*:-HostileBookTest.ABookThatExhaustsTheMemoryIsTheOrdinaryFailure'
# The C interface on several threads at once, through the shared library: the same book on six,
# and the first eight corpus books on four, in both modes (the normal suite takes every book).
PLAINLEAF_THREAD_TEST_BOOKS=8 "$build/plainleaf_api_tests" --gtest_filter='*ApiThreads.*'
