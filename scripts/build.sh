#!/usr/bin/env bash
# Configures and builds the program and the tests into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
[ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)"
