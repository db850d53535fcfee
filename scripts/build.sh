#!/usr/bin/env bash
# Configures and builds into build/ (or $ZRN_BUILD_DIR). Extra arguments go to cmake's configure step.
# ZRN_JOBS sets how many jobs build at once (default: every processor); ZRN_TARGETS, when set, names the
# targets to build (default: everything, tests included).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${ZRN_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
# shellcheck disable=SC2086  # ZRN_TARGETS is a list of target names
cmake --build "$build" -j "${ZRN_JOBS:-$(nproc)}" ${ZRN_TARGETS:+--target $ZRN_TARGETS}
