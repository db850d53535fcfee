#!/usr/bin/env bash
# Sets up, builds, starts the simulated device and one program of the suite pointed at it.
# Usage: scripts/demo.sh [PROGRAM]   (default hvconsole)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-hvconsole}
# What the simulator serves for each program, and the first program of examples/ for its console's
# model: examples/demos.txt, which the examples test runs them by too.
demos=$top/examples/demos.txt
line=$(awk -v p="$prog" '$1 == p' "$demos")
if [ -z "$line" ]; then
  known=$(awk '!/^#/ && NF { printf "%s%s", sep, $1; sep = ", " }' "$demos")
  echo "demo: unknown program '$prog' (one of: $known)" >&2
  exit 2
fi
read -r _ example rest <<<"$line"
read -r -a sim_args <<<"$rest"
[ "$example" = - ] && example=
# nwconsole's start window takes its first IP address text from here.
[ "$prog" = nwconsole ] && export ZRN_NW_IP=127.0.0.1

# The demo's folder first: everything it runs keeps its files there.
run=$(mktemp -d)
echo "# demo folder: $run"

# Only what the demo runs: the program, the simulator, and the batch programs the consoles hand jobs to.
case "$prog" in
  tdhconfig|tdconfig) targets="$prog zrnsim" ;;
  *) targets="$prog zrnsim progcompiler progloader" ;;
esac
ZRN_TARGETS=$targets "$top/scripts/build.sh"
bin=${ZRN_BUILD_DIR:-$top/build}/bin
if [ ! -x "$bin/zrnsim" ]; then
  echo "Built so far:"; ls "$bin" "$bin/EXE" 2>/dev/null || true
  exit 0
fi
# Serial ports are paced at their baud rate (the simulator's default), so the demo runs as on a real line.
"$bin/zrnsim" --dir "$run" "${sim_args[@]}" --log "$run/frames.log" >"$run/env" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null' EXIT
for _ in $(seq 50); do grep -q '^# zrnsim' "$run/env" 2>/dev/null && break; sleep 0.1; done
cat "$run/env"
echo "# frame log: $run/frames.log"
# The console's example program beside the run; the program starts in the run folder, so the files it
# keeps in the folder it is started from stay out of the checkout.
if [ -n "$example" ]; then
  cp "$top/examples/$example" "$run/"
  echo "# example program: $run/$example"
fi
cd "$run"
set -a; . "$run/env"; set +a
if [ -x "$bin/$prog" ]; then
  "$bin/$prog"
else
  echo "zrnsim is running; press Ctrl+C to stop it."
  wait $sim
fi
