#!/usr/bin/env bash
# Configures and builds the program and the tests into build/ (or $TABEL_BUILD_DIR).
#   scripts/build.sh            every target: the program, the tests and their support libraries
#   scripts/build.sh tabel      only the targets named (the demo builds the program alone)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TABEL_BUILD_DIR:-$root/build}
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
