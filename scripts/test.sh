#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Tests that need a display run under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build="${SKEINLY_BUILD_DIR:-$root/build}"
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest -j2 --output-on-failure "$@"
