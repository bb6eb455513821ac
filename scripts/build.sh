#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configure and build one tree in DIR
# (created when needed). JOBS=N limits the parallel build jobs (default:
# every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
mkdir -p "$dir"
log="$dir/configure.log"
cmake -S "$root" -B "$dir" "$@" > "$log" 2>&1 || { cat "$log"; exit 1; }
# Configure warnings (a missing test corpus, say) must be seen.
grep -q "CMake Warning" "$log" && sed -n '/CMake Warning/,/^$/p' "$log" >&2
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
