#!/usr/bin/env bash
# check_install.sh BUILD_DIR ORVDEC STREAM: installs the built tree into a
# fresh prefix (and once more through DESTDIR staging) and builds a C99 host
# against it, through pkg-config (shared and static) and through
# find_package from a C-only CMake project; every build must decode STREAM
# to the same bytes as `orvdec decode STREAM -o -`.
set -euo pipefail
build="$1"; orvdec="$2"; stream="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cc="${CC:-cc}"

"$orvdec" decode "$stream" -o "$work/expected.yuv" > /dev/null 2>&1

check() {  # name program [environment...]
  local name="$1" program="$2"; shift 2
  env "$@" "$program" "$stream" > "$work/$name.yuv" 2> "$work/$name.log" || { echo "FAIL $name: exit $?"; cat "$work/$name.log"; exit 1; }
  cmp -s "$work/expected.yuv" "$work/$name.yuv" || { echo "FAIL $name: frames differ from orvdec"; exit 1; }
  echo "ok   $name: $(cat "$work/$name.log")"
}

# 1. A prefix chosen at install time, not at configure time.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
libdir="$(dirname "$(find "$prefix" -name orvvid.pc)")/.."
export PKG_CONFIG_PATH="$libdir/pkgconfig"
flags="-std=c99 -pedantic -Wall -Wextra -Werror"

# shellcheck disable=SC2046
"$cc" $flags "$here/decode_file.c" -o "$work/pc_shared" $(pkg-config --cflags --libs orvvid_filesource)
check pkg-config-shared "$work/pc_shared" LD_LIBRARY_PATH="$libdir"
# shellcheck disable=SC2046
"$cc" $flags "$here/decode_file.c" -o "$work/pc_static" $(pkg-config --cflags orvvid_filesource) \
  -static $(pkg-config --static --libs orvvid_filesource)
if ldd "$work/pc_static" > /dev/null 2>&1; then echo "FAIL pkg-config-static: linked dynamically"; exit 1; fi
check pkg-config-static "$work/pc_static"

# The README's example, as written there.
awk '/^## Using it/ {on = 1} on && /^```c$/ {code = 1; next} code && /^```$/ {exit} code {print}' \
  "$here/../../README.md" > "$work/decode.c"
[ -s "$work/decode.c" ] || { echo "FAIL readme: no C example under 'Using it'"; exit 1; }
# shellcheck disable=SC2046
"$cc" -std=c99 "$work/decode.c" -o "$work/readme" $(pkg-config --cflags --libs orvvid_filesource)
readme="$(LD_LIBRARY_PATH="$libdir" "$work/readme" "$stream")"
[ "$readme" = "30 frames of 352x288" ] || { echo "FAIL readme example: '$readme'"; exit 1; }
echo "ok   readme example: $readme"

# 2. find_package from a project that enables C only.
cmake -S "$here" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release > "$work/consumer.log" 2>&1 \
  || { cat "$work/consumer.log"; exit 1; }
cmake --build "$work/consumer" > "$work/consumer-build.log" 2>&1 || { cat "$work/consumer-build.log"; exit 1; }
check cmake-shared "$work/consumer/decode_shared"
check cmake-static "$work/consumer/decode_static"
if ldd "$work/consumer/decode_static" | grep -q liborvvid; then echo "FAIL cmake-static: needs a shared orvvid"; exit 1; fi

# 3. DESTDIR staging: the staged pkg-config file points into the staging tree.
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/orvvid > /dev/null
stagedpc="$(find "$work/stage" -name orvvid_filesource.pc)"
export PKG_CONFIG_PATH="$(dirname "$stagedpc")"
# shellcheck disable=SC2046
"$cc" $flags "$here/decode_file.c" -o "$work/staged" $(pkg-config --cflags --libs orvvid_filesource)
check destdir-staged "$work/staged" LD_LIBRARY_PATH="$(dirname "$stagedpc")/.."

# 4. The shared libraries export the orv... names only.
for so in "$libdir"/liborvvid.so "$libdir"/liborvvid_filesource.so; do
  others="$(nm -D --defined-only "$so" | awk '{print $NF}' | grep -v '^orv' || true)"
  [ -z "$others" ] || { echo "FAIL $(basename "$so") exports: $others"; exit 1; }
done
echo "ok   exports: orv... only ($(nm -D --defined-only "$libdir/liborvvid.so" | grep -c ' orv') in liborvvid.so)"
