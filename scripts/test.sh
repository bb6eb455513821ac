#!/usr/bin/env bash
# Installs what is needed, then builds a Release tree and an ASan+UBSan tree with
# the default compiler (gcc) and a Release tree with clang (with the kernel
# benchmarks, so that they keep building), and runs every test in each, and a
# ThreadSanitizer tree that runs the threaded tests (workers, thread counts,
# damaged input).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
mkdir -p build
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=ON
bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON -DORV_BUILD_TESTS=ON
bash scripts/build.sh build/clang -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== Release tests"
ctest --test-dir build/release --output-on-failure --no-tests=error -j "$(nproc)"
echo "== ASan+UBSan tests"
ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$(nproc)"
echo "== clang Release tests"
ctest --test-dir build/clang --output-on-failure --no-tests=error -j "$(nproc)"

# ThreadSanitizer: only the test programs that decode with several workers are built and run.
# (Workers.ThreadsFollowTheCountAndEndWithTheStream counts the process's threads, and the
# sanitizer adds one of its own; DecodeOrder's thread-count test runs orvdec over the whole
# corpus, which the other thread-count tests cover at a fraction of the time.)
cmake -S "$root" -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TSAN=ON -DORV_BUILD_TESTS=ON > build/tsan.configure.log 2>&1 ||
  { cat build/tsan.configure.log; exit 1; }
cmake --build build/tsan -j "$(nproc)" --target workers_test corrupt_stream_test reduced_decode_test half_decode_test
echo "== ThreadSanitizer tests"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build/tsan --output-on-failure --no-tests=error -j "$(nproc)" \
  -R 'Workers|SlotPool|CorruptStream|DamagedIdentity|DamagedFixtures|OneAndEightThreads|IgnoresTheThreadCount|WhateverTheThreadCount' \
  -E 'ThreadsFollowTheCountAndEndWithTheStream'
