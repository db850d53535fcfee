#!/usr/bin/env bash
# Sets up, builds and runs every test headless. Extra arguments go to cmake's configure step
# (scripts/test.sh -DZRN_SANITIZE=ON in a build folder of its own is the sanitizer pass).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" "$@"
build=${ZRN_BUILD_DIR:-$top/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "${ZRN_JOBS:-$(nproc)}"
