#!/usr/bin/env bash
# Installs what the build needs, builds, and makes the Debian package of the program:
#   scripts/package.sh [OUTDIR]      (default: build/ or $TABEL_BUILD_DIR); prints the package's path
# Install it on a desktop with: apt install ./tabel_<version>_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TABEL_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" >&2
"$root/scripts/build.sh" >&2
out=${1:-$build}
mkdir -p "$out"
(cd "$build" && cpack --config CPackConfig.cmake -B "$out" >&2)
ls -1t "$out"/tabel_*.deb | head -1
