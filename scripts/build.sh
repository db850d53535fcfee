#!/usr/bin/env bash
# Configures and builds into build/ (or $ZRN_BUILD_DIR). Extra arguments go to cmake's configure step.
# ZRN_JOBS sets how many jobs build at once (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${ZRN_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "${ZRN_JOBS:-$(nproc)}"
