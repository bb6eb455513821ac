#!/usr/bin/env bash
# Installs what is needed, then builds a Release tree and an ASan+UBSan tree with
# the default compiler (gcc) and a Release tree with clang, and runs every test in
# each.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
mkdir -p build
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=ON
bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON -DORV_BUILD_TESTS=ON
bash scripts/build.sh build/clang -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== Release tests"
ctest --test-dir build/release --output-on-failure --no-tests=error -j "$(nproc)"
echo "== ASan+UBSan tests"
ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$(nproc)"
echo "== clang Release tests"
ctest --test-dir build/clang --output-on-failure --no-tests=error -j "$(nproc)"
