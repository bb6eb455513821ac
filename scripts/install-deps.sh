#!/usr/bin/env bash
# install-deps.sh [PACKAGE...]: installs what building, testing and the
# reference checks need (Debian 12, as root), or only the packages named.
set -euo pipefail
PKGS=(cmake g++ clang make pkg-config libgtest-dev libgmock-dev libbenchmark-dev ffmpeg libjpeg-turbo-progs imagemagick python3-pil)
[ $# -gt 0 ] && PKGS=("$@")
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
