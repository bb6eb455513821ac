#!/usr/bin/env bash
# run_fuzzers.sh BUILD SEEDS WORK SECONDS [HARNESS...]: runs the harnesses of
# an ORV_FUZZ build (clang, ORV_SANITIZE) side by side, one core each, for
# SECONDS each. Each grows its corpus in WORK/corpus/NAME from SEEDS/NAME
# (see make_seeds.sh), keeps going after a crash or a timeout and leaves the
# failing inputs in WORK/artifacts/NAME; its log is WORK/NAME.log.
set -euo pipefail
build="$1"; seeds="$2"; work="$3"; seconds="$4"; shift 4
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(decode navigate index_file convert)
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for h in "${harnesses[@]}"; do
  mkdir -p "$work/corpus/$h" "$work/artifacts/$h"
  cp -n "$seeds/$h"/* "$work/corpus/$h/" 2>/dev/null || true
  "$build/tests/fuzz/fuzz_$h" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -artifact_prefix="$work/artifacts/$h/" "$work/corpus/$h" > "$work/$h.log" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || true; done
for h in "${harnesses[@]}"; do
  echo "$h: $(grep -E '^#[0-9]+' "$work/$h.log" | tail -1)"
  echo "  artifacts: $(ls "$work/artifacts/$h" | wc -l)"
done
