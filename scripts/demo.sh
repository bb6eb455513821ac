#!/usr/bin/env bash
# Installs what the demo needs (a compiler, cmake, make), builds the library
# and orvdec without the tests, and decodes the sample stream the project carries.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh cmake g++ make
bash scripts/build.sh build/demo -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF
./build/demo/orvdec info tests/data/sample.m2v
./build/demo/orvdec decode tests/data/sample.m2v --md5 | tail -3
./build/demo/orvdec decode tests/data/sample.m2v
