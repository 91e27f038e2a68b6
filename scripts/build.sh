#!/usr/bin/env bash
# Configures and builds everything (engine, tools, data) into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="${SKEINLY_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja ${SKEINLY_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)"
