#!/usr/bin/env bash
# Sets up, builds, starts the simulated device and one program of the suite pointed at it.
# Usage: scripts/demo.sh [PROGRAM]   (default hvconsole)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-hvconsole}
run=$(mktemp -d)

# What the simulator serves for each program, and the first program of examples/ for its console's model;
# the devices' frame log goes to the run folder.
example=
case "$prog" in
  hvconsole)
    # A ZRN-HV at address 01, 9600 baud, on COM1 (a pseudo-terminal) and on USB.
    sim_args=(--hv 01:9600:COM1 --hv-usb 01)
    example=Move.prg ;;
  tclconsole)
    # A ZRN-TC-L at address 01, 9600 baud, on COM1 (the console's defaults).
    sim_args=(--tcl 01:9600:COM1)
    example=TclHome.prg ;;
  tcsconsole)
    # A ZRN-TC-S at address 01, 9600 baud, on COM1, with the firmware that has every feature.
    sim_args=(--tcs 01:9600:COM1 --firmware 01:322)
    example=TcsCount.prg ;;
  gbconsole)
    # Two ZRN-GB on USB (GBQ01 and GBQ02) behind a ZRN-HV, so the device choice shows an index gap.
    sim_args=(--hv-usb 03 --gb-usb 01 --gb-usb 02)
    example=GbHome.prg ;;
  nwconsole)
    # A ZRN-NW over TCP on 127.0.0.1:5001 (the console's default port); the start window shows its address.
    sim_args=(--nw 5001)
    export ZRN_NW_IP=127.0.0.1
    example=NwCount.prg ;;
  tdhconfig|tdconfig)
    # The CFG9 adapter on HID with the program's microstep driver behind it; it runs no programs.
    sim_args=(--cfg-hid "$prog") ;;
  *)
    echo "demo: unknown program '$prog' (one of: hvconsole, tclconsole, tcsconsole, gbconsole, nwconsole, tdhconfig, tdconfig)" >&2
    exit 2 ;;
esac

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
