#!/usr/bin/env bash
# Sets up, builds, starts the simulated device and the console pointed at it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
bin=${ZRN_BUILD_DIR:-$top/build}/bin
if [ ! -x "$bin/zrnsim" ]; then
  echo "Built so far:"; ls "$bin" "$bin/EXE" 2>/dev/null || true
  exit 0
fi
run=$(mktemp -d)
# A ZRN-HV at address 01, 9600 baud, on COM1 (a pseudo-terminal) and on USB; its frame log in the run folder.
"$bin/zrnsim" --dir "$run" --hv 01:9600:COM1 --hv-usb 01 --log "$run/frames.log" >"$run/env" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null' EXIT
for _ in $(seq 50); do grep -q '^# zrnsim' "$run/env" 2>/dev/null && break; sleep 0.1; done
cat "$run/env"
echo "# frame log: $run/frames.log"
set -a; . "$run/env"; set +a
if [ -x "$bin/hvconsole" ]; then
  "$bin/hvconsole"
else
  echo "zrnsim is running; press Ctrl+C to stop it."
  wait $sim
fi
