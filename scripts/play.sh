#!/usr/bin/env bash
# Builds everything, then starts the game; arguments go to the game (developer options, see README).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "${SKEINLY_BUILD_DIR:-$root/build}/bin/skeinly" "$@"
